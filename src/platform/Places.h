#pragma once

#include <string>

namespace platform {

// Well-known folders of this system that scanners and readers look at. Tests point them at
// fixture folders.
class Places {
public:
    // Where self-contained applications are installed ("/opt").
    static std::string applicationsFolder();
    static void setApplicationsFolder(std::string folder);
};

}  // namespace platform
