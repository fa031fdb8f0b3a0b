/*
 * Checks how the current user's home folder and login name are found. $HOME decides when it is an
 * absolute path; otherwise the password database does, and its entry is read here separately for
 * comparison. On a machine without such an entry, the checks that need it are skipped.
 */
#include "platform/User.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

using platform::User;

namespace {

struct PasswordEntry {
    std::string name;
    std::string home;
};

// Gives nothing when the uid has no entry or no home. Trailing slashes are trimmed, with "/" kept
// whole, so the result compares as text with homeDirectory().
std::optional<PasswordEntry> passwordEntry() {
    struct passwd* pw = ::getpwuid(::getuid());
    if (!pw || !pw->pw_dir) return std::nullopt;
    std::string home = pw->pw_dir;
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return PasswordEntry{pw->pw_name ? pw->pw_name : "", home};
}

struct HomeCase {
    const char* home;
    const char* expected;  // nullptr: the password database's entry
};

TEST(User, HomeDirectoryPrefersAnAbsoluteHome) {
    // "~" is not expanded and counts as relative; an empty $HOME counts as unset.
    const HomeCase cases[] = {
        {"/home/someone", "/home/someone"},
        {"/home/someone/", "/home/someone"},
        {"/home/someone///", "/home/someone"},
        {"/srv/with space/h#me", "/srv/with space/h#me"},
        {"/", "/"},
        {"//", "/"},
        {"relative/home", nullptr},
        {"~", nullptr},
        {"", nullptr},
    };
    auto entry = passwordEntry();
    for (const HomeCase& c : cases) {
        testsupport::ScopedHome home(c.home);
        if (c.expected) {
            EXPECT_EQ(User::homeDirectory(), c.expected) << '"' << c.home << '"';
        } else if (entry) {
            EXPECT_EQ(User::homeDirectory(), entry->home) << '"' << c.home << '"';
        }
    }
}

TEST(User, HomeDirectoryWithoutHomeUsesThePasswordDatabase) {
    auto entry = passwordEntry();
    if (!entry) GTEST_SKIP() << "no password database entry for uid " << ::getuid();
    // Copied, since the text getenv points to may not survive a change to the variable.
    const std::string before = std::getenv("HOME") ? std::getenv("HOME") : "";
    {
        testsupport::ScopedHome home("/placeholder");
        ::unsetenv("HOME");
        EXPECT_EQ(User::homeDirectory(), entry->home);
        EXPECT_FALSE(User::homeDirectory().empty());
    }
    // ScopedHome put the temporary home back.
    ASSERT_NE(std::getenv("HOME"), nullptr);
    EXPECT_EQ(std::getenv("HOME"), before);
}

TEST(User, LoginNameIsThePasswordDatabaseEntry) {
    auto entry = passwordEntry();
    if (!entry) GTEST_SKIP() << "no password database entry for uid " << ::getuid();
    EXPECT_EQ(User::loginName(), entry->name);
}

}  // namespace
