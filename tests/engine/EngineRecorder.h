/*
 * Collects the progress, percent and done callbacks of an engine run into one event list, so a
 * test can check their order as well as their values. The callback makers return lambdas that
 * append to the list, waitDone pumps the queues until the run has finished, and the const queries
 * then filter what arrived. The lambdas hold the recorder's address, so it has to stay in place
 * and alive until the run's last callback. Two free functions build catalogue data for such runs.
 */
#pragma once

#include "engine/EngineCallbacks.h"
#include "engine/ModuleInfo.h"
#include "platform/Dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records the callbacks of one scan or clean in the order the main queue delivers them.
struct EngineRecorder {
    struct Event {
        enum Kind { Progress, Percent, Done } kind;
        std::string path;
        std::int64_t bytes = 0;
        float fraction = 0;
    };
    std::vector<Event> events;
    int dones = 0;

    engine::Progress progress() {
        return [this](const std::string& p, std::int64_t b) { events.push_back({Event::Progress, p, b, 0}); };
    }
    engine::ShowPercent percent() {
        return [this](float f) { events.push_back({Event::Percent, {}, 0, f}); };
    }
    engine::Done done() {
        return [this] {
            ++dones;
            events.push_back({Event::Done, {}, 0, 0});
        };
    }
    bool waitDone(int count = 1) {
        bool ok = platform::MainQueue::shared().runUntil([&] { return dones >= count; });
        // Whatever was still queued would show a report after done.
        platform::GlobalQueue::waitIdle();
        // The global queue goes idle first because its work may still post here; draining earlier
        // could miss those posts.
        platform::MainQueue::shared().drain();
        return ok;
    }
    std::vector<float> fractions() const {
        std::vector<float> out;
        for (const Event& e : events)
            if (e.kind == Event::Percent) out.push_back(e.fraction);
        return out;
    }
    std::vector<std::pair<std::string, std::int64_t>> reports() const {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const Event& e : events)
            if (e.kind == Event::Progress) out.emplace_back(e.path, e.bytes);
        return out;
    }
    // Requiring exactly one done makes a repeated finish fail even when the last event is a Done.
    // The empty check has to come before back().
    bool doneIsLast() const { return !events.empty() && events.back().kind == Event::Done && dones == 1; }
};

// A catalogue of five modules for tests: module 1 gets the given categories, module 3 the
// four large-and-old-files categories.
inline std::vector<engine::Module> testCatalogue(std::vector<engine::Category> first) {
    std::vector<engine::Module> modules(5);
    const char* tabs[] = {"dashboard", "systemJunkOverview", "applicationJunkOverview", "largeAndOldFileOverview",
                          "moreTool"};
    for (int i = 0; i < 5; ++i) modules[i].tab = tabs[i];
    modules[1].categories = std::move(first);
    modules[3].categories.resize(4);
    return modules;
}

inline engine::Category folderCategory(const std::string& url, engine::CheckState state = 0) {
    engine::Category c;
    c.title = "C";
    c.url = engine::FolderUrl(url);
    c.state = state;
    return c;
}
