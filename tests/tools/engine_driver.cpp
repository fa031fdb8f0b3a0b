// Drives the engine the way the window does, on a real main queue, and prints what it sees.
//
//   dustpan_engine_driver --bundle DIR --module N [--tick STATE,CATEGORY[,FILE[,CHILD]]]... [--clean]
//
// Prints one line per callback ("progress <bytes> <path>", "percent <fraction>", "done"),
// scan first, then the clean when asked for, and last the module's catalogue as JSON.
// FILE and CHILD may be "-1"; leave them out for an absent index.
#include "engine/ModuleInfo.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using engine::ModuleInfo;

namespace {

// One --tick argument. An index left out stays empty, which is distinct from an explicit -1:
// "1,0,-1" gives file -1 and no child.
struct Tick {
    engine::CheckState state;
    std::int64_t category;
    std::optional<std::int64_t> file, child;
};

std::string json(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            // Six characters and the terminator, so seven of the eight bytes are used.
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Prints a node and, by recursion, its children, each level two spaces deeper. The comma goes
// before every child but the first, so none trails.
void printNode(const engine::FolderInfoPtr& node, const std::string& indent) {
    std::printf("%s{\"findex\": %lld, \"path\": %s, \"size\": %lld, \"checked\": %lld, \"children\": [", indent.c_str(),
                static_cast<long long>(node->findex), json(node->url).c_str(), static_cast<long long>(node->size),
                static_cast<long long>(node->checked));
    for (std::size_t i = 0; i < node->children.size(); ++i) {
        std::printf("%s\n", i ? "," : "");
        printNode(node->children[i], indent + "  ");
    }
    // The temporary string lives until the end of the full expression, so its pointer is still
    // valid while printf reads it.
    std::printf("%s]}", node->children.empty() ? "" : ("\n" + indent).c_str());
}

void printModule(const engine::Module& module) {
    std::printf("{\"title\": %s, \"categories\": [", json(module.title).c_str());
    for (std::size_t c = 0; c < module.categories.size(); ++c) {
        const engine::Category& cat = module.categories[c];
        std::printf("%s\n  {\"title\": %s, \"state\": %lld, \"size\": %lld, \"files\": [", c ? "," : "",
                    json(cat.title).c_str(), static_cast<long long>(cat.state), static_cast<long long>(cat.size));
        for (std::size_t i = 0; i < cat.files.size(); ++i) {
            std::printf("%s\n", i ? "," : "");
            printNode(cat.files[i], "    ");
        }
        std::printf("%s]}", cat.files.empty() ? "" : "\n  ");
    }
    std::printf("\n]}\n");
}

// Runs one engine call to its done, delivering the main queue in short batches like the window.
template <typename Start>
void runToDone(Start start) {
    // The done callback holds a reference to this local, so the function must not return before
    // done has run.
    bool finished = false;
    engine::EngineCallbacks callbacks{
        [](const std::string& path, std::int64_t bytes) { std::printf("progress %lld %s\n", static_cast<long long>(bytes), path.c_str()); },
        [](float fraction) { std::printf("percent %.6f\n", fraction); },
        [&finished] {
            std::printf("done\n");
            finished = true;
        }};
    start(callbacks);
    platform::MainQueue& main = platform::MainQueue::shared();
    while (!finished) {
        // A wait that times out just goes round again; only done ends the loop, and it has to be
        // delivered through this queue or during `start` itself.
        if (main.waitForWork(std::chrono::milliseconds(100))) main.drainFor(std::chrono::milliseconds(4));
    }
    std::fflush(stdout);
}

// Callers rely on this not returning: the --tick branch reads parts[0] and parts[1] right after
// its length check.
[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: dustpan_engine_driver --bundle DIR --module N [--tick STATE,CATEGORY[,FILE[,CHILD]]]... [--clean]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::string bundle;
    std::int64_t module = -1;
    std::vector<Tick> ticks;
    bool clean = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last without its value fails this test and ends in usage().
        if (arg == "--bundle" && i + 1 < argc) {
            bundle = argv[++i];
        } else if (arg == "--module" && i + 1 < argc) {
            module = std::atoll(argv[++i]);
        } else if (arg == "--tick" && i + 1 < argc) {
            std::vector<long long> parts;
            // strtok cuts the argument in place and skips empty fields, so "1,,2" reads as state
            // 1, category 2; a gap can't stand for an absent index.
            for (char* p = std::strtok(argv[++i], ","); p; p = std::strtok(nullptr, ",")) parts.push_back(std::atoll(p));
            if (parts.size() < 2) usage();
            Tick t{parts[0], parts[1], {}, {}};
            if (parts.size() > 2) t.file = parts[2];
            if (parts.size() > 3) t.child = parts[3];
            ticks.push_back(t);
        } else if (arg == "--clean") {
            clean = true;
        } else {
            usage();
        }
    }
    if (bundle.empty() || module < 0) usage();
    // Set before the module list is first asked for, since the catalogue is read from the bundle.
    platform::Bundle::setRoot(bundle);
    // Held by reference, so the listing printed at the end shows what the scan, ticks and clean
    // did to the engine's own list.
    std::vector<engine::Module>& modules = ModuleInfo::modules();
    if (module >= static_cast<std::int64_t>(modules.size())) usage();

    runToDone([&](const engine::EngineCallbacks& cb) { ModuleInfo::scan(module, cb.progress, cb.showPercent, cb.done); });
    // Ticks follow the scan because their file and child indexes refer to what it found, and they
    // are applied in command-line order.
    for (const Tick& t : ticks) ModuleInfo::updateState(t.state, module, t.category, t.file, t.child);
    if (clean) {
        // Both phases print the same kinds of line, so this marker is what lets a reader split
        // them.
        std::printf("clean\n");
        runToDone([&](const engine::EngineCallbacks& cb) { ModuleInfo::cleanModule(module, cb.progress, cb.showPercent, cb.done); });
    }
    printModule(modules[static_cast<std::size_t>(module)]);
    return 0;
}
