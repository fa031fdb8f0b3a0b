// Scan dispatch: one background task per category, the module's running fraction and the
// write-back of each scanned category, all on the main queue.
#include "engine/LanguageInfo.h"
#include "engine/ModuleInfo.h"
#include "platform/Console.h"
#include "platform/Dispatch.h"

#include <memory>

namespace engine {

namespace {

// What one scan call keeps; touched on the main thread only.
struct ScanRun {
    float total = 0;
    std::size_t finished = 0;
    std::size_t count = 0;
};

void runScanner(Category& category, const Progress& progress, const ShowPercent& myShowPercent) {
    if (category.type == "iTunes") {
        ModuleInfo::scaniTunes(category, progress, myShowPercent);
    } else if (category.type == "Mail") {
        ModuleInfo::scanMailAttachments(category, progress, myShowPercent);
    } else if (category.type == "Photo") {
        platform::dispatchMain([myShowPercent] { myShowPercent(1); });
        platform::Console::line("Photo Junk");
    } else if (category.type == "Localization") {
        ModuleInfo::scanLanguage(category, progress, myShowPercent);
    } else {
        ModuleInfo::scanFolder(category, progress, myShowPercent);
    }
}

}  // namespace

void ModuleInfo::scan(std::int64_t moduleIndex, Progress progress, ShowPercent showPercent, Done done) {
    std::vector<Module>& catalogue = modules();
    if (moduleIndex < 0 || moduleIndex >= static_cast<std::int64_t>(catalogue.size())) {
        // Nothing to scan, but the caller still hears that the call is over.
        platform::dispatchMain([done] {
            if (done) done();
        });
        return;
    }
    std::vector<Category> categories = catalogue[static_cast<std::size_t>(moduleIndex)].categories;
    auto run = std::make_shared<ScanRun>();
    run->count = categories.size();

    if (moduleIndex == 3 && categories.size() >= 4) {
        ShowPercent wholeWalk = [run, showPercent](float increment) {
            run->total += increment;
            if (showPercent) showPercent(run->total);
        };
        platform::dispatchGlobal([categories = std::move(categories), progress, wholeWalk, done]() mutable {
            std::vector<Category> scanned = scanLargeAndOldFile(std::move(categories), progress, wholeWalk);
            platform::dispatchMain([scanned = std::move(scanned), done]() mutable {
                std::vector<Module>& current = modules();
                if (current.size() > 3) current[3].categories = std::move(scanned);
                if (done) done();
            });
        });
        return;
    }

    if (categories.empty()) {
        platform::dispatchMain([done] {
            if (done) done();
        });
        return;
    }

    ShowPercent myShowPercent = [run, showPercent](float increment) {
        run->total += increment / static_cast<float>(run->count);
        if (showPercent) showPercent(run->total);
    };
    for (std::size_t i = 0; i < categories.size(); ++i) {
        platform::dispatchGlobal([i, category = categories[i], moduleIndex, run, progress, myShowPercent, done]() mutable {
            runScanner(category, progress, myShowPercent);
            platform::dispatchMain([i, category = std::move(category), moduleIndex, run, done]() mutable {
                ++run->finished;
                std::vector<Module>& current = modules();
                auto m = static_cast<std::size_t>(moduleIndex);
                if (m < current.size() && i < current[m].categories.size())
                    current[m].categories[i] = std::move(category);
                if (run->finished == run->count && done) done();
            });
        });
    }
}

void ModuleInfo::scanFolder(Category& category, const Progress& progress, const ShowPercent& showPercent) {
    if (category.state == -1) category.state = 0;
    if (category.url.url.empty()) {
        if (category.urls.empty()) {
            platform::dispatchMain([showPercent] {
                if (showPercent) showPercent(1);
            });
            return;
        }
        for (FolderUrl& entry : category.urls) entry.checked = category.state;
        ChildrenInfo list = FolderInfo::folderInfoList(category.urls, progress, showPercent);
        category.files = std::move(list.children);
        category.size = list.totalSize;
        return;
    }
    category.url.checked = category.state;
    FolderInfoPtr node = FolderInfo::folderInfo(category.url, true, progress);
    category.size = node ? node->size : 0;
    category.files = node ? node->children : std::vector<FolderInfoPtr>{};
    platform::dispatchMain([showPercent] {
        if (showPercent) showPercent(1);
    });
}

void ModuleInfo::scanLanguage(Category& category, const Progress& progress, const ShowPercent& showPercent) {
    LanguageInfo scanner(category.url.url);
    category.files = scanner.scanApplicationLanguage(progress, showPercent);
    category.size = 0;
    for (const FolderInfoPtr& node : category.files) category.size += node->size;
}

}  // namespace engine
