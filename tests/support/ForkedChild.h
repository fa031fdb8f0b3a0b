#pragma once

#include <functional>
#include <string>

namespace testsupport {

// Runs a body in a forked child, for cases that change the process (root folder, mount
// table, user) or need an ordinary user while the tests run as root. The child's text
// comes back: by custom empty for success, "SKIP ..." when the machine does not allow the
// case, else what went wrong; " (child failed)" is added when the child did not end cleanly.
class ForkedChild {
public:
    static std::string run(const std::function<std::string()>& body);
    // The same in a child that first gives up root for uid and gid 65534 and no other
    // groups ("SKIP cannot drop privileges" where it cannot).
    static std::string runUnprivileged(const std::function<std::string()>& body);
};

}  // namespace testsupport

// Skips the test on a "SKIP ..." text and expects an empty one otherwise.
#define EXPECT_CHILD_OK(message)                                      \
    do {                                                              \
        std::string m = (message);                                    \
        if (m.rfind("SKIP", 0) == 0) GTEST_SKIP() << m;               \
        EXPECT_EQ(m, "");                                             \
    } while (false)
