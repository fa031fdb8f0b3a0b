/*
 * Checks how ticks spread between a category, its files and their children. One table tests the
 * parent rule on loose nodes; the fixture then puts a small tree into the list behind
 * ModuleInfo::modules(), and its tests pass positions to updateState and read the states back from
 * that same list. The list is shared by the whole program, so SetUp replaces it before each test,
 * and the big table calls SetUp again for each row.
 */
#include "EngineRecorder.h"
#include "engine/ModuleInfo.h"

#include <gtest/gtest.h>

#include <optional>

using engine::CheckState;
using engine::FolderInfo;
using engine::FolderInfoPtr;
using engine::ModuleInfo;

namespace {

// The index is read before the push, so nodes({0, 0}) numbers its entries 0 and 1, matching their
// positions in the list.
std::vector<FolderInfoPtr> nodes(std::initializer_list<CheckState> states) {
    std::vector<FolderInfoPtr> out;
    for (CheckState s : states) out.push_back(FolderInfo::make({.findex = std::int64_t(out.size()), .checked = s}));
    return out;
}

std::vector<CheckState> states(const std::vector<FolderInfoPtr>& list) {
    std::vector<CheckState> out;
    for (const auto& n : list) out.push_back(n->checked);
    return out;
}

TEST(TickState, ParentRule) {
    // All ticked gives 1 and all clear gives 0; a mix, or a single -1 anywhere, gives -1, as {1,
    // -1, 1} shows. An empty list counts as clear, not as ticked.
    const std::pair<std::vector<CheckState>, CheckState> cases[] = {
        {{1, 1}, 1}, {{0, 0}, 0}, {{1, 0}, -1}, {{0, -1}, -1}, {{1, -1, 1}, -1}, {{}, 0}, {{-1, 1, 1}, -1}, {{1}, 1},
    };
    for (const auto& [list, expected] : cases) {
        std::vector<FolderInfoPtr> files;
        for (CheckState s : list) files.push_back(FolderInfo::make({.checked = s}));
        EXPECT_EQ(ModuleInfo::calculateParentState(files), expected);
    }
}

// Category 0: file 0 with two children, file 1 without; category 1 has no files.
class TickTree : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Category c0 = folderCategory("");
        c0.files = nodes({0, 0});
        c0.files[0]->children = nodes({0, 0});
        ModuleInfo::modules() = testCatalogue({c0, folderCategory("")});
    }
    engine::Category& cat(int i) { return ModuleInfo::modules()[1].categories[i]; }
    // The pointer still names the node in the tree, so a test can change a state through it.
    FolderInfoPtr file(int i) { return cat(0).files[i]; }
};

TEST_F(TickTree, ChildTicksDeriveFileAndCategory) {
    cat(0).files.pop_back();  // the folder is the only file
    // One ticked child of two makes the folder -1, and that folder alone makes the category -1.
    // The second tick completes both levels.
    ModuleInfo::updateState(1, 1, 0, 0, 0);
    EXPECT_EQ(file(0)->checked, -1);
    EXPECT_EQ(cat(0).state, -1);
    ModuleInfo::updateState(1, 1, 0, 0, 1);
    EXPECT_EQ(file(0)->checked, 1);
    EXPECT_EQ(cat(0).state, 1);
}

TEST_F(TickTree, TheWholeTable) {
    struct Case {
        const char* what;
        CheckState state;
        // nullopt leaves a level out of the call, while -1 means every entry on it: file -1
        // without a child ticks both files but leaves the children at 0.
        std::optional<std::int64_t> file, child;
        std::vector<CheckState> files, children;  // after: files, children of file 0
        CheckState category;
    };
    const Case cases[] = {
        {"category only, even mixed", -1, std::nullopt, std::nullopt, {0, 0}, {0, 0}, -1},
        {"every file, children left", 1, -1, std::nullopt, {1, 1}, {0, 0}, 1},
        {"every file and child", 1, -1, -1, {1, 1}, {1, 1}, 1},
        {"-1 with another child index", 1, -1, 3, {0, 0}, {0, 0}, 0},
        {"one file, children left", 1, 1, std::nullopt, {0, 1}, {0, 0}, -1},
        {"one folder's children", 1, 0, -1, {1, 0}, {1, 1}, -1},
        {"childless file with -1 keeps its state", 1, 1, -1, {0, 0}, {0, 0}, 0},
        {"one child", 1, 0, 1, {-1, 0}, {0, 1}, -1},
    };
    for (const Case& c : cases) {
        // Each row expects an untouched tree, so the changes of the row before must go.
        SetUp();
        ModuleInfo::updateState(c.state, 1, 0, c.file, c.child);
        EXPECT_EQ(states(cat(0).files), c.files) << c.what;
        EXPECT_EQ(states(file(0)->children), c.children) << c.what;
        EXPECT_EQ(cat(0).state, c.category) << c.what;
    }
}

TEST_F(TickTree, MixedFilesTickAndUntickWithTheCategory) {
    file(0)->checked = -1;
    file(0)->children[0]->checked = 1;
    ModuleInfo::updateState(1, 1, 0, -1, -1);
    EXPECT_EQ(states(cat(0).files), (std::vector<CheckState>{1, 1}));
    EXPECT_EQ(states(file(0)->children), (std::vector<CheckState>{1, 1}));
    EXPECT_EQ(cat(0).state, 1);
    ModuleInfo::updateState(0, 1, 0, -1, -1);
    EXPECT_EQ(states(cat(0).files), (std::vector<CheckState>{0, 0}));
    EXPECT_EQ(cat(0).state, 0);

    ModuleInfo::updateState(1, 1, 1, -1, -1);  // no files: stays 0
    EXPECT_EQ(cat(1).state, 0);
}

TEST_F(TickTree, AChildlessFileWithChildIndexMinusOneStillRederivesTheCategory) {
    // The category starts at 1 although both files are 0. The call leaves file 1 alone but derives
    // the category again from {0, 0}, so the 1 has to disappear.
    cat(0).state = 1;
    ModuleInfo::updateState(1, 1, 0, 1, -1);
    EXPECT_EQ(file(1)->checked, 0);
    EXPECT_EQ(cat(0).state, 0);
}

TEST_F(TickTree, PositionsOutsideTheListsChangeNothing) {
    // The columns are module, category, file and child. Only -1 means "every", so -2 is out of
    // range; {1, 0, 1, 0} fails because file 1 has no child 0.
    const std::tuple<std::int64_t, std::int64_t, std::optional<std::int64_t>, std::optional<std::int64_t>> bad[] = {
        {9, 0, std::nullopt, std::nullopt}, {-1, 0, 0, 0}, {1, 7, std::nullopt, std::nullopt},
        {1, -1, 0, std::nullopt}, {1, 0, 2, std::nullopt}, {1, 0, -2, 0}, {1, 0, 0, 2}, {1, 0, 1, 0},
    };
    for (const auto& [m, c, f, k] : bad) {
        ModuleInfo::updateState(1, m, c, f, k);
        EXPECT_EQ(states(cat(0).files), (std::vector<CheckState>{0, 0}));
        EXPECT_EQ(states(file(0)->children), (std::vector<CheckState>{0, 0}));
        EXPECT_EQ(cat(0).state, 0);
    }
}

}  // namespace
