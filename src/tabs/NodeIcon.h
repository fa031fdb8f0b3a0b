#pragma once

#include "platform/Icon.h"

#include <QIcon>
#include <QString>

#include <string>

namespace tabs {

// Turns a node's icon value into a picture, on the main thread: folders and files through
// the desktop's icon theme (a file by its MIME type, from the name when the scan left it
// open), our bundled pictures when the theme has none, and the bundle's named pictures.
// Every answer is cached per kind, so painting a row does no lookup after the first.
class NodeIcon {
public:
    // `fileName` is the node's name (raw bytes), used to guess a file's type.
    static QIcon icon(const platform::Icon& value, const std::string& fileName);
    // A bundled picture by name, cached; a null icon when the bundle has none.
    static QIcon named(const std::string& name);
    // Forgets the cache (a test that changes the bundle or the theme).
    static void clearCache();
};

}  // namespace tabs
