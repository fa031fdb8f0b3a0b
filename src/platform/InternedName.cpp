#include "platform/InternedName.h"

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace platform {

namespace {

// Never destroyed: values may be read by threads still running at exit.
struct Table {
    std::shared_mutex mutex;
    std::deque<std::string> texts{std::string()};  // a deque keeps references stable
    std::unordered_map<std::string_view, std::uint8_t> ids;
};

Table& table() {
    static Table* t = new Table;
    return *t;
}

}  // namespace

InternedName::InternedName(std::string_view text) {
    if (text.empty()) return;
    Table& t = table();
    {
        std::shared_lock lock(t.mutex);
        if (auto it = t.ids.find(text); it != t.ids.end()) {
            id_ = it->second;
            return;
        }
    }
    std::unique_lock lock(t.mutex);
    if (auto it = t.ids.find(text); it != t.ids.end()) {
        id_ = it->second;
        return;
    }
    // A full table gives the empty name: a view then guesses from the item's name.
    if (t.texts.size() > UINT8_MAX) return;
    t.texts.emplace_back(text);
    id_ = static_cast<std::uint8_t>(t.texts.size() - 1);
    t.ids.emplace(t.texts.back(), id_);
}

const std::string& InternedName::str() const {
    Table& t = table();
    std::shared_lock lock(t.mutex);
    return t.texts[id_];
}

}  // namespace platform
