/*
 * Checks how SettingInfo turns the bundle's settings file into a table of texts. Most tests
 * install a FixtureBundle, write a file and look at both AllSettings and valueOf; the last one
 * reads the real bundle, which it finds again because each fixture restores the root when it goes.
 */
#include "LookFixture.h"
#include "look/SettingInfo.h"

#include <gtest/gtest.h>

using look::SettingInfo;
using looktest::FixtureBundle;
using platform::PlistDictionary;
using platform::PlistValue;

namespace {

TEST(SettingInfo, TextEntriesOnlyNumbersAndNestedValuesLeftOut) {
    FixtureBundle bundle;
    // Of five entries two survive: the number, the nested dictionary and the boolean are dropped,
    // while the empty text stays as an entry.
    bundle.writePlist("Setting", PlistDictionary{
                                     {"product_name", PlistValue("Dustpan")},
                                     {"help_link", PlistValue(42)},
                                     {"feedback_link", PlistValue("")},
                                     {"whatsnew_link", PlistValue(PlistDictionary{{"a", PlistValue("b")}})},
                                     {"facebook_link", PlistValue(true)},
                                 });
    const SettingInfo::Table table = SettingInfo::AllSettings();
    EXPECT_EQ(table, (SettingInfo::Table{{"product_name", "Dustpan"}, {"feedback_link", ""}}));
    EXPECT_EQ(SettingInfo::valueOf("product_name"), "Dustpan");
    // valueOf gives an empty text both for a dropped entry and for one stored empty; only the
    // table tells them apart.
    EXPECT_EQ(SettingInfo::valueOf("help_link"), "");
    EXPECT_EQ(SettingInfo::valueOf("feedback_link"), "");
}

TEST(SettingInfo, EveryLookupReadsTheFileAgain) {
    FixtureBundle bundle;
    bundle.writePlist("Setting", PlistDictionary{{"help_link", PlistValue("https://old.example/")}});
    EXPECT_EQ(SettingInfo::valueOf("help_link"), "https://old.example/");
    // The same fixture stays alive, so an answer kept from the first read would show up as the old
    // link.
    bundle.writePlist("Setting", PlistDictionary{{"help_link", PlistValue("https://new.example/")}});
    EXPECT_EQ(SettingInfo::valueOf("help_link"), "https://new.example/");
}

TEST(SettingInfo, MissingOrUnusableFileGivesEmptyTexts) {
    struct Case {
        const char* what;
        const char* bytes;  // nullptr: no file at all
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"not a property list", "this is not a plist"},
        {"root is an array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so no file is left over from the case before.
        FixtureBundle bundle;
        if (c.bytes) bundle.writeRaw("Setting", c.bytes);
        EXPECT_TRUE(SettingInfo::AllSettings().empty());
        EXPECT_EQ(SettingInfo::valueOf("product_name"), "");
    }
}

TEST(SettingInfo, BundledFileNamesTheProductAndHasEveryLink) {
    const SettingInfo::Table table = SettingInfo::AllSettings();
    EXPECT_EQ(SettingInfo::valueOf("product_name"), "Dustpan");
    // Asks the table, since valueOf could not tell an absent link from an empty one.
    for (const char* key : {"help_link", "feedback_link", "checkForUpdate_link", "whatsnew_link", "facebook_link"})
        EXPECT_EQ(table.count(key), 1u) << key;
}

}  // namespace
