#pragma once

#include "Dispatch.h"

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace platform {

// Callbacks that background work hands to the main queue. Every entry point that takes a
// caller's callback and runs on the global queue passes it through keep() first, and every
// report goes out through post(): so a callback runs on the main queue only, and whatever it
// captured (objects of the main thread, say) is released there too, whichever thread lets go
// of the last copy.
class MainCallback {
public:
    // The same callback; its copies share one target, released on the main queue. An empty
    // callback stays empty.
    template <class R, class... Args>
    static std::function<R(Args...)> keep(std::function<R(Args...)> fn) {
        if (!fn) return {};
        using Target = std::function<R(Args...)>;
        std::shared_ptr<Target> shared(new Target(std::move(fn)), [](Target* target) {
            MainQueue::shared().post([target] { delete target; });
        });
        return [shared = std::move(shared)](Args... args) -> R { return (*shared)(std::forward<Args>(args)...); };
    }

    // Posts one call of fn with these arguments to the main queue; nothing when fn is empty.
    // The arguments are copied (or moved) into the posted block.
    template <class R, class... Args, class... Values>
    static void post(const std::function<R(Args...)>& fn, Values&&... values) {
        if (!fn) return;
        MainQueue::shared().post([fn, ... values = std::decay_t<Values>(std::forward<Values>(values))]() mutable {
            fn(std::move(values)...);
        });
    }
};

}  // namespace platform
