#include "engine/FolderInfo.h"
#include <gtest/gtest.h>
TEST(FolderInfo, Placeholder) { EXPECT_EQ(engine::FolderInfo::make()->name, "None"); }
