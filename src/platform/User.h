#pragma once

#include <string>

namespace platform {

class User {
public:
    // Login name of the current user (the password database's entry for the real uid).
    static std::string loginName();
    // The real home folder: $HOME when set and absolute, else the password database's
    // entry; never with a trailing "/" (except for "/" itself).
    static std::string homeDirectory();
    // The password database's home folder for the real uid, whatever $HOME says; empty when
    // there is no entry.
    static std::string databaseHomeDirectory();
};

}  // namespace platform
