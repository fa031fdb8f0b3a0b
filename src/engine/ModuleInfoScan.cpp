// Scan dispatch: one background task per category, the module's running fraction and the
// write-back of each scanned category, all on the main queue.
#include "engine/LanguageInfo.h"
#include "engine/ModuleInfo.h"
#include "platform/Console.h"
#include "platform/MainCallback.h"

#include <memory>

namespace engine {

namespace {

using platform::MainCallback;

// What one scan call keeps; touched on the main thread only.
struct ScanRun {
    float total = 0;
    std::size_t finished = 0;
    std::size_t count = 0;
};

// Stands for the files that a working copy does not carry. A scanner that leaves a
// category's files as they were leaves it in place, and the write-back keeps the
// catalogue's own files then.
const FolderInfoPtr& notCarried() {
    static const FolderInfoPtr* node = new FolderInfoPtr(FolderInfo::make({.name = "", .url = ""}));
    return *node;
}

// A working copy: everything but the files, so a scan never copies the previous scan's nodes.
Category workingCopy(const Category& category) {
    Category copy;
    copy.title = category.title;
    copy.image = category.image;
    copy.size = category.size;
    copy.description = category.description;
    copy.url = category.url;
    copy.urls = category.urls;
    copy.type = category.type;
    copy.files = {notCarried()};
    copy.state = category.state;
    return copy;
}

// Writes a scanned category into the catalogue. The nodes of the previous scan are freed on a
// background task: a large scan's nodes take far too long to free on the main thread.
void store(Category& slot, Category scanned) {
    std::vector<FolderInfoPtr> previous;
    if (scanned.files.size() == 1 && scanned.files.front() == notCarried()) {
        scanned.files = std::move(slot.files);
        scanned.size = slot.size;
    } else {
        previous = std::move(slot.files);
    }
    slot = std::move(scanned);
    if (!previous.empty()) platform::releaseInBackground(std::move(previous));
}

void runScanner(Category& category, const Progress& progress, const ShowPercent& myShowPercent) {
    if (category.type == "iTunes") {
        ModuleInfo::scaniTunes(category, progress, myShowPercent);
    } else if (category.type == "Mail") {
        ModuleInfo::scanMailAttachments(category, progress, myShowPercent);
    } else if (category.type == "Photo") {
        MainCallback::post(myShowPercent, 1.0f);
        platform::Console::line("Photo Junk");
    } else if (category.type == "Localization") {
        ModuleInfo::scanLanguage(category, progress, myShowPercent);
    } else if (category.type == "Trash") {
        ModuleInfo::scanTrash(category, progress, myShowPercent);
    } else {
        ModuleInfo::scanFolder(category, progress, myShowPercent);
    }
}

}  // namespace

void ModuleInfo::scan(std::int64_t moduleIndex, Progress progress, ShowPercent showPercent, Done done) {
    progress = MainCallback::keep(std::move(progress));
    showPercent = MainCallback::keep(std::move(showPercent));
    done = MainCallback::keep(std::move(done));
    std::vector<Module>& catalogue = modules();
    if (moduleIndex < 0 || moduleIndex >= static_cast<std::int64_t>(catalogue.size())) {
        // Nothing to scan, but the caller still hears that the call is over.
        MainCallback::post(done);
        return;
    }
    std::vector<Category> categories;
    for (const Category& category : catalogue[static_cast<std::size_t>(moduleIndex)].categories)
        categories.push_back(workingCopy(category));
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
                if (current.size() > 3) {
                    std::vector<Category>& slots = current[3].categories;
                    if (slots.size() < scanned.size()) slots.resize(scanned.size());
                    for (std::size_t i = 0; i < scanned.size(); ++i) store(slots[i], std::move(scanned[i]));
                }
                if (done) done();
            });
        });
        return;
    }

    if (categories.empty()) {
        MainCallback::post(done);
        return;
    }

    ShowPercent myShowPercent = [run, showPercent](float increment) {
        run->total += increment / static_cast<float>(run->count);
        if (showPercent) showPercent(run->total);
    };
    for (std::size_t i = 0; i < categories.size(); ++i) {
        platform::dispatchGlobal([i, category = std::move(categories[i]), moduleIndex, run, progress, myShowPercent,
                                  done]() mutable {
            runScanner(category, progress, myShowPercent);
            platform::dispatchMain([i, category = std::move(category), moduleIndex, run, done]() mutable {
                ++run->finished;
                std::vector<Module>& current = modules();
                auto m = static_cast<std::size_t>(moduleIndex);
                if (m < current.size() && i < current[m].categories.size())
                    store(current[m].categories[i], std::move(category));
                if (run->finished == run->count && done) done();
            });
        });
    }
}

void ModuleInfo::scanFolder(Category& category, const Progress& progress, const ShowPercent& showPercent) {
    if (category.state == -1) category.state = 0;
    if (category.url.url.empty()) {
        if (category.urls.empty()) {
            MainCallback::post(showPercent, 1.0f);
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
    MainCallback::post(showPercent, 1.0f);
}

void ModuleInfo::scanLanguage(Category& category, const Progress& progress, const ShowPercent& showPercent) {
    LanguageInfo scanner(category.url.url);
    category.files = scanner.scanApplicationLanguage(progress, showPercent);
    category.size = 0;
    for (const FolderInfoPtr& node : category.files) category.size += node->size;
}

}  // namespace engine
