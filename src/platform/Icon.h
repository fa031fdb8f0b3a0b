#pragma once

#include <string>

namespace platform {

// What a view should show for an item; the views turn it into a picture. No GUI type here,
// so nodes stay plain data.
struct Icon {
    enum class Kind { Empty, Folder, File, Named };
    Kind kind = Kind::Empty;
    // For Named: a bundled picture (e.g. "NSFolder", "iTunes"); for File: the MIME type when
    // known, else empty (the view guesses from the name).
    std::string name;

    static Icon folder() { return {Kind::Folder, {}}; }
    static Icon file(std::string mime = {}) { return {Kind::File, std::move(mime)}; }
    static Icon named(std::string n) { return {Kind::Named, std::move(n)}; }
    bool operator==(const Icon&) const = default;
};

}  // namespace platform
