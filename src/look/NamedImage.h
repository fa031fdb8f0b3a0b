#pragma once

#include <QIcon>
#include <optional>
#include <string>

namespace look {

// The bundle's named pictures: "<bundle>/images/<name>.svg" (or ".png"). Names are single
// file names; one with a slash or a leading dot names nothing.
class NamedImage {
public:
    static std::optional<std::string> path(const std::string& name);
    // A null icon when the bundle has no such picture.
    static QIcon icon(const std::string& name);
};

}  // namespace look
