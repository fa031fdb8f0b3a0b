#pragma once

#include "InternedName.h"

#include <cstdint>
#include <string>

namespace platform {

// What a view should show for an item; the views turn it into a picture. No GUI type here,
// so nodes stay plain data. Two bytes: every node carries one.
struct Icon {
    enum class Kind : std::uint8_t { Empty, Folder, File, Named };
    Kind kind = Kind::Empty;
    // For Named: a bundled picture (e.g. "NSFolder", "iTunes"); for File: the MIME type when
    // known, else empty (the view guesses from the name).
    InternedName name;

    static Icon folder() { return {Kind::Folder, {}}; }
    static Icon file(const std::string& mime = {}) { return {Kind::File, InternedName(mime)}; }
    static Icon named(const std::string& n) { return {Kind::Named, InternedName(n)}; }
    bool operator==(const Icon&) const = default;
};

}  // namespace platform
