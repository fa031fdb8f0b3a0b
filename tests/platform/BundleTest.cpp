/*
 * Checks how Bundle resolves resource names to paths below its root and how it reads Info.plist.
 * The root is process-wide, so the fixture points it at a temporary folder before each test and
 * back at the build tree's bundle afterwards. Besides proper resources the folder holds decoys
 * that exist on disk but must not be found, so a refusal can't be explained by a missing file.
 */
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::Bundle;
using platform::PlistDictionary;
using platform::PlistValue;

namespace {

// Points the bundle at a fixture folder and back at the build tree's afterwards.
class BundleTest : public testing::Test {
protected:
    void SetUp() override {
        dir.write("bundle/Info.plist",
                  platform::PropertyList::toXml(PlistValue(PlistDictionary{
                      {"CFBundleName", PlistValue("Fixture")},
                      {"CFBundleShortVersionString", PlistValue("1.2")},
                  })));
        dir.write("bundle/X.plist", platform::PropertyList::toBinary(PlistValue(PlistDictionary{})));
        dir.write("bundle/Picture.svg", "<svg/>");
        dir.write("bundle/NoType", "plain");
        dir.write("bundle/sub/Inner.plist", "<plist/>");
        // A folder with the name of a resource, so that checking for mere existence would not be
        // enough.
        dir.mkdir("bundle/Folder.plist");
        // Lies beside the bundle folder, where "../Outside" would reach it if names could climb
        // out.
        dir.write("Outside.plist", "<plist/>");
        // The link sits inside the bundle and its target outside, and it is still to be found.
        dir.symlink(dir / "Outside.plist", "bundle/Linked.plist");
        Bundle::setRoot(dir / "bundle");
    }
    // Runs before the folder is deleted, so the root doesn't stay on a path that is gone.
    void TearDown() override { Bundle::setRoot(DUSTPAN_TEST_BUNDLE); }

    testsupport::TempDir dir;
};

TEST_F(BundleTest, RootIsTheFixture) { EXPECT_EQ(Bundle::root(), dir / "bundle"); }

TEST_F(BundleTest, PathForResource) {
    struct Case {
        const char* name;
        const char* type;
        std::optional<std::string> relative;  // below the fixture's bundle folder
    };
    // An empty type asks for the bare name, without a dot. Names that contain a slash are refused
    // even when the file exists, as "sub/Inner" does.
    const Case cases[] = {
        {"X", "plist", "X.plist"},
        {"Picture", "svg", "Picture.svg"},
        {"NoType", "", "NoType"},
        {"Linked", "plist", "Linked.plist"},  // a link to a file is still that file
        {"X", "svg", std::nullopt},
        {"Missing", "plist", std::nullopt},
        {"Folder", "plist", std::nullopt},  // a folder is no resource
        {"", "plist", std::nullopt},
        {"sub/Inner", "plist", std::nullopt},
        {"../Outside", "plist", std::nullopt},
        {"/etc/passwd", "", std::nullopt},
        {"sub", "", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<std::string> expected;
        // The expected path is the one inside the bundle, so for "Linked" it is the link itself,
        // not its target.
        if (c.relative) expected = dir / ("bundle/" + *c.relative);
        EXPECT_EQ(Bundle::pathForResource(c.name, c.type), expected) << c.name << " . " << c.type;
    }
}

TEST_F(BundleTest, InfoDictionary) {
    PlistValue info = Bundle::infoDictionary();
    ASSERT_TRUE(info.isDictionary());
    EXPECT_EQ(info.textOr("CFBundleName"), "Fixture");
    EXPECT_EQ(info.textOr("CFBundleShortVersionString"), "1.2");
}

TEST_F(BundleTest, InfoDictionaryIsNoneWhenMissingMalformedOrNoDictionary) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: no Info.plist at all
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"malformed", std::string("<plist><dict><key>CFBundleName</key>")},
        {"empty", std::string()},
        {"array root", platform::PropertyList::toXml(PlistValue(platform::PlistArray{PlistValue("Dustpan")}))},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no Info.plist is carried over. It is deleted at the end
        // of each turn with the root still pointing there, until the next turn or TearDown moves
        // it.
        testsupport::TempDir other;
        other.mkdir("bundle");
        if (c.content) other.write("bundle/Info.plist", *c.content);
        Bundle::setRoot(other / "bundle");
        EXPECT_TRUE(Bundle::infoDictionary().isNone()) << c.name;
    }
}

TEST(Bundle, BuildTreeBundleIsDustpan) {
    // A plain TEST without the fixture, so it sets the root itself instead of relying on the tests
    // before it.
    Bundle::setRoot(DUSTPAN_TEST_BUNDLE);
    EXPECT_EQ(Bundle::root(), DUSTPAN_TEST_BUNDLE);
    // Stops here with the folder's path in the message, which says more than an empty name would.
    ASSERT_TRUE(Bundle::pathForResource("Info", "plist")) << "no Info.plist in " << DUSTPAN_TEST_BUNDLE;
    EXPECT_EQ(Bundle::infoDictionary().textOr("CFBundleName"), "Dustpan");
}

}  // namespace
