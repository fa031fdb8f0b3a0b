/*
 * Turns a kind of volume content into the text shown for it in the legend.
 */
#include "FileTypeName.h"

namespace stats {

std::string_view name(FileTypeName type) {
    switch (type) {
    case FileTypeName::Apps: return "Apps";
    case FileTypeName::Music: return "Music";
    case FileTypeName::Movie: return "Movie";
    case FileTypeName::Picture: return "Picture";
    case FileTypeName::Mail: return "Mail";
    case FileTypeName::IOS: return "IOS Backup";
    case FileTypeName::iCloud: return "iCloud";
    case FileTypeName::iTunes: return "iTunes";
    case FileTypeName::Document: return "Document";
    case FileTypeName::Other: return "Other";
    case FileTypeName::Available: return "Available";
    case FileTypeName::Calculating: return "Calculating";
    }
    // Reached only by a value outside the enumerators, for example after an integer cast; the
    // switch returns for each named kind.
    return "Other";
}

}  // namespace stats
