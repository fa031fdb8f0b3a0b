#include "platform/Bundle.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Every test process runs with a temporary home and the build tree's bundle folder, so no
// test reads or changes the real home.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int result;
    {
        testsupport::TempDir home;
        ::setenv("HOME", home.path().c_str(), 1);
        platform::Bundle::setRoot(DUSTPAN_TEST_BUNDLE);
        result = RUN_ALL_TESTS();
    }
    return result;
}
