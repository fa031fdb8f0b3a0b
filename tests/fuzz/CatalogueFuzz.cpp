// Any file as the module catalogue: it loads whole and passes the check, or it gives one
// message and no modules.
#include "FuzzFiles.h"
#include "engine/ModuleInfo.h"
#include "platform/FileUrl.h"

#include <cstddef>
#include <cstdint>
#include <string>

using engine::ModuleInfo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The page that the shipped catalogue's entry 4 names, beside the file as in the bundle.
    static const bool page = (fuzzsupport::writeFile("moretools/index.html", "<html></html>"), true);
    (void)page;
    fuzzsupport::writeFile("Modules.plist", std::string_view(reinterpret_cast<const char*>(data), size));
    engine::CatalogueResult result = ModuleInfo::loadCatalogue(fuzzsupport::scratchFolder() + "/Modules.plist");
    if (!result.ok()) {
        if (!result.modules.empty()) fuzzsupport::fail("a refused catalogue kept modules");
        return 0;
    }
    if (!ModuleInfo::checkCatalogue(result.modules, fuzzsupport::scratchFolder()).empty())
        fuzzsupport::fail("a loaded catalogue fails its check");
    if (result.modules.size() < 5 || result.modules[3].categories.size() < 4)
        fuzzsupport::fail("a loaded catalogue lacks the fixed entries");
    // What the scanners do with each place first.
    for (const engine::Module& module : result.modules)
        for (const engine::Category& category : module.categories) {
            (void)platform::FileUrl::toPath(category.url.url);
            for (const engine::FolderUrl& place : category.urls) (void)platform::FileUrl::toPath(place.url);
        }
    return 0;
}
