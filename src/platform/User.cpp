/*
 * Finds the login name and home folder of the current user. loginName() asks the password database
 * first and falls back to $USER, while homeDirectory() prefers an absolute $HOME and falls back to
 * the database.
 */
#include "platform/User.h"

#include "platform/PathName.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

struct PasswordEntry {
    std::string name;
    std::string home;
};

PasswordEntry passwordEntry() {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, hence the fallback size. The strings in pwd point
    // into this buffer, so they are copied before it goes.
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    struct passwd pwd {};
    struct passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &pwd, buffer.data(), buffer.size(), &result) != 0 || !result) return {};
    return {result->pw_name ? result->pw_name : "", result->pw_dir ? result->pw_dir : ""};
}

}  // namespace

std::string User::loginName() {
    std::string name = passwordEntry().name;
    if (!name.empty()) return name;
    const char* env = std::getenv("USER");
    return env ? env : "";
}

std::string User::homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return withoutTrailingSlashes(home);
    return withoutTrailingSlashes(passwordEntry().home);
}

std::string User::databaseHomeDirectory() { return withoutTrailingSlashes(passwordEntry().home); }

}  // namespace platform
