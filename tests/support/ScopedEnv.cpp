/*
 * Changes environment variables and keeps a list of earlier values for undoing it.
 */
#include "support/ScopedEnv.h"

#include <cstdlib>

namespace testsupport {

namespace {

void apply(const std::string& name, const ScopedEnv::Value& value) {
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

}  // namespace

ScopedEnv::~ScopedEnv() {
    // Backwards, so a name set twice ends with its oldest value.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
}

void ScopedEnv::set(const std::string& name, const Value& value) {
    const char* old = std::getenv(name.c_str());
    // Copied before apply(), which may invalidate the pointer from getenv.
    saved_.emplace_back(name, old ? Value(old) : std::nullopt);
    apply(name, value);
}

}  // namespace testsupport
