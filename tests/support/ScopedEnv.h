#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Sets environment variables for the life of the object (nullopt unsets one) and puts the
// previous values back afterwards, the last one set first.
class ScopedEnv {
public:
    using Value = std::optional<std::string>;

    ScopedEnv() = default;
    ScopedEnv(const std::string& name, const Value& value) { set(name, value); }
    ScopedEnv(std::initializer_list<std::pair<std::string, Value>> values) {
        for (const auto& [name, value] : values) set(name, value);
    }
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& name, const Value& value);

private:
    std::vector<std::pair<std::string, Value>> saved_;
};

}  // namespace testsupport
