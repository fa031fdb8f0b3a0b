#pragma once

#include <QObject>
#include <QPointer>

#include <utility>

namespace ui {

// Engine callbacks that capture a view must not outlive it: they arrive later on the main
// queue, when the tab or window may be gone. guard() wraps a callback so that it runs only
// while its owner still exists (checked on the main thread, where the queue delivers).
class Liveness {
public:
    template <typename Owner, typename Callback>
    static auto guard(Owner* owner, Callback callback) {
        return [owner = QPointer<Owner>(owner), callback = std::move(callback)](auto&&... args) {
            if (!owner) return;
            callback(std::forward<decltype(args)>(args)...);
        };
    }
};

}  // namespace ui
