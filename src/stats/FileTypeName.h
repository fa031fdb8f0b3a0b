#pragma once

#include <string_view>

namespace stats {

// The kinds of volume content, in display order of the legend.
enum class FileTypeName {
    Apps,
    Music,
    Movie,
    Picture,
    Mail,
    IOS,
    iCloud,
    iTunes,
    Document,
    Other,
    Available,
    Calculating,
};

// The legend text of a kind ("IOS Backup" for IOS, the case's own name otherwise).
std::string_view name(FileTypeName type);

}  // namespace stats
