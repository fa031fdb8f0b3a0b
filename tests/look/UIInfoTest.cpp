/*
 * Checks how UIInfo reads theme records from the bundle's UI file and turns them into MyUI values,
 * colours and fonts. Most tests install a FixtureBundle, write one record and compare the lookup
 * with a complete expected MyUI, so a field that should have been left alone counts as much as one
 * that was read. Rewriting the file under a live fixture shows that lookups follow its present
 * content. The last test has no fixture and goes through the theme in the real bundle.
 */
#include "LookFixture.h"
#include "look/NSFontExt.h"
#include "look/UIInfo.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

using look::MyUI;
using look::UIInfo;
using looktest::FixtureBundle;
using platform::PlistDictionary;
using platform::PlistValue;

namespace {

// Wraps the fields as a nested value, the shape a theme entry has inside the file's root
// dictionary.
PlistValue record(PlistDictionary fields) { return PlistValue(std::move(fields)); }

// Each value differs from the others and from the defaults, so a field that is wrongly read,
// skipped or swapped with another changes the result.
const PlistDictionary kFull = {
    {"name", PlistValue("Liberation Sans")}, {"size", PlistValue(15.5)}, {"weight", PlistValue(7)},
    {"red", PlistValue(10)},   {"green", PlistValue(20)},  {"blue", PlistValue(30)},  {"alpha", PlistValue(0.5)},
    {"bred", PlistValue(40)},  {"bgreen", PlistValue(50)}, {"bblue", PlistValue(60)}, {"balpha", PlistValue(0.25)},
};

TEST(MyUI, PlainRecordIsOpaqueBlackArialTwelveWithoutBackground) {
    const MyUI plain;
    EXPECT_EQ(plain.name, "Arial");
    EXPECT_EQ(plain.size, 12);
    EXPECT_EQ(plain.weight, 12);
    EXPECT_EQ(plain.red + plain.green + plain.blue, 0);
    // Text starts opaque while the background starts with alpha 0, which means no background.
    EXPECT_EQ(plain.alpha, 1);
    EXPECT_EQ(plain.bred + plain.bgreen + plain.bblue + plain.balpha, 0);
}

// Which fields a record yields depends on the words in its key.
TEST(UIInfo, KeyWordsChooseTheFieldsRead) {
    struct Case {
        const char* key;
        PlistDictionary fields;
        // The arguments run face, size, weight, then red, green, blue and alpha of the text, then
        // the same four for the background.
        MyUI expected;
    };
    // Two sets of defaults meet here: a "font" key whose record has no usable name falls back to
    // "Times-Roman", while a key without that word keeps the plain record's "Arial".
    const Case cases[] = {
        // "font": face, size, weight and colour; no background.
        {"table_title_font", kFull, MyUI("Liberation Sans", 15.5, 7, 10, 20, 30, 0.5, 0, 0, 0, 0)},
        // "font" and "button": everything.
        {"scan_button_font", kFull, MyUI("Liberation Sans", 15.5, 7, 10, 20, 30, 0.5, 40, 50, 60, 0.25)},
        // "color": the colour only; face and size stay the plain record's.
        {"main_view_color", kFull, MyUI("Arial", 12, 12, 10, 20, 30, 0.5, 0, 0, 0, 0)},
        // "button" alone: the background only.
        {"plain_button", kFull, MyUI("Arial", 12, 12, 0, 0, 0, 1, 40, 50, 60, 0.25)},
        // None of the words, or the words in capitals: the plain record.
        {"something_else", kFull, MyUI()},
        {"MAIN_VIEW_COLOR", kFull, MyUI()},
        // An empty font record: "Times-Roman", 12, opaque black.
        {"module_title_font", {}, MyUI("Times-Roman", 12, 12, 0, 0, 0, 1, 0, 0, 0, 0)},
        // A button's background without "balpha" stays off.
        {"scan_button_font", {{"bred", PlistValue(255)}}, MyUI("Times-Roman", 12, 12, 0, 0, 0, 1, 255, 0, 0, 0)},
        // Integers where reals are read, reals where integers are read, and values of
        // another kind, which count as absent.
        {"x_font",
         {{"size", PlistValue(14)}, {"alpha", PlistValue(0)}, {"red", PlistValue(127.5)}, {"weight", PlistValue(3.0)},
          {"name", PlistValue(5)}, {"green", PlistValue("12")}},
         MyUI("Times-Roman", 14, 3, 127.5, 0, 0, 0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FixtureBundle bundle;
        bundle.writePlist("UI", PlistDictionary{{c.key, record(c.fields)}});
        // In the "x_font" case the integer 14 is taken as the size and the real 3.0 as weight 3,
        // red keeps its fraction at 127.5, and the stored alpha 0 wins over the default 1. The
        // number given as name and the text given as green count as absent, leaving "Times-Roman"
        // and 0.
        EXPECT_EQ(UIInfo::nsMyUI(c.key), c.expected);
    }
}

TEST(UIInfo, RecordThatIsNoDictionaryGetsTheDefaultsOfItsKey) {
    FixtureBundle bundle;
    // The key exists but holds a text, which is treated like an empty record: the word "font"
    // still picks "Times-Roman", not the plain record's "Arial".
    bundle.writePlist("UI", PlistDictionary{{"odd_font", PlistValue("not a record")}});
    EXPECT_EQ(UIInfo::nsMyUI("odd_font"), MyUI("Times-Roman", 12, 12, 0, 0, 0, 1, 0, 0, 0, 0));
}

TEST(UIInfo, ColourFromComponentsOver255) {
    FixtureBundle bundle;
    bundle.writePlist("UI", PlistDictionary{{"orange_color", record({{"red", PlistValue(255)},
                                                                      {"green", PlistValue(128)},
                                                                      {"blue", PlistValue(0)}})}});
    const QColor color = UIInfo::nsColor("orange_color");
    EXPECT_DOUBLE_EQ(color.redF(), 1.0);
    // About 0.502. The tolerance allows for rounding when the channel is read back; 0 and 1
    // convert exactly.
    EXPECT_NEAR(color.greenF(), 128.0 / 255.0, 1e-6);
    EXPECT_DOUBLE_EQ(color.blueF(), 0.0);
    // The record has no "alpha", so the default of 1 applies.
    EXPECT_DOUBLE_EQ(color.alphaF(), 1.0);
    EXPECT_EQ(color.spec(), QColor::Rgb);
    EXPECT_EQ(UIInfo::nsFontColor("orange_color"), color);
}

TEST(UIInfo, ComponentsOutOfRangeAreClamped) {
    const QColor color = UIInfo::textColor(MyUI("Arial", 12, 12, 300, -5, 255, 2, 0, 0, 0, 0));
    // QColor also has an extended form that can carry components beyond the normal range. The
    // plain Rgb spec shows that 300 became 255, -5 became 0 and alpha 2 became fully opaque
    // instead of being carried along.
    EXPECT_EQ(color.spec(), QColor::Rgb);
    EXPECT_EQ(color, QColor(255, 0, 255, 255));
}

TEST(UIInfo, MissingFileOrKeyGivesThePlainRecord) {
    FixtureBundle bundle;
    EXPECT_TRUE(UIInfo::AllUIs().empty());
    // An absent font key gives the plain record with "Arial", unlike a key that is present with an
    // unusable record.
    EXPECT_EQ(UIInfo::nsMyUI("scan_button_font"), MyUI());
    EXPECT_EQ(UIInfo::nsColor("main_view_color"), QColor(Qt::black));

    bundle.writeRaw("UI", "garbage");
    EXPECT_TRUE(UIInfo::AllUIs().empty());
    // Now the file is good but lacks the key asked for; the "color" word in that key must not
    // matter, nor may the neighbouring record leak in.
    bundle.writePlist("UI", PlistDictionary{{"main_view_color", record({{"red", PlistValue(9)}})}});
    EXPECT_EQ(UIInfo::nsMyUI("main_view_missing_color"), MyUI());
}

TEST(UIInfo, EveryLookupReadsTheFileAgain) {
    FixtureBundle bundle;
    bundle.writePlist("UI", PlistDictionary{{"a_color", record({{"red", PlistValue(255)}})}});
    EXPECT_EQ(UIInfo::nsColor("a_color"), QColor(255, 0, 0));
    // The new record has no "red", so a result of pure blue also shows that nothing is merged in
    // from the earlier read.
    bundle.writePlist("UI", PlistDictionary{{"a_color", record({{"blue", PlistValue(255)}})}});
    EXPECT_EQ(UIInfo::nsColor("a_color"), QColor(0, 0, 255));
}

// The file is parsed again only when its bytes change, but a file that went away or broke
// is never answered from the last good read, and one of the same length but other bytes is
// read anew.
TEST(UIInfo, ALookupNeverAnswersFromAnOlderFile) {
    FixtureBundle bundle;
    bundle.writePlist("UI", PlistDictionary{{"a_color", record({{"red", PlistValue(200)}})}});
    EXPECT_EQ(UIInfo::nsColor("a_color"), QColor(200, 0, 0));
    // Asked again with the file unchanged, where an earlier parse may be reused, the answer must
    // be the same.
    EXPECT_EQ(UIInfo::nsColor("a_color"), QColor(200, 0, 0));
    // 200 and 100 have the same number of digits, so the file keeps its length and only its bytes
    // tell the two versions apart.
    bundle.writePlist("UI", PlistDictionary{{"a_color", record({{"red", PlistValue(100)}})}});
    EXPECT_EQ(UIInfo::nsColor("a_color"), QColor(100, 0, 0));
    // From here on the last good read held red 100; neither a broken file nor a missing one may
    // bring it back.
    bundle.writeRaw("UI", "garbage");
    EXPECT_TRUE(UIInfo::AllUIs().empty());
    bundle.remove("UI");
    EXPECT_EQ(UIInfo::nsMyUI("a_color"), MyUI());
}

TEST(UIInfo, FontOfARecordHasItsFaceAndPixelSize) {
    FixtureBundle bundle;
    // No "name" is given, so the face comes from the default for font keys.
    bundle.writePlist("UI", PlistDictionary{{"serif_font", record({{"size", PlistValue(17)}})}});
    const QFont font = UIInfo::nsFont("serif_font");
    EXPECT_EQ(font.family(), "Liberation Serif");  // for "Times-Roman"
    EXPECT_EQ(font.pixelSize(), 17);
}

// The bundled theme has every key the system looks up, in faces that are installed.
TEST(UIInfo, BundledThemeHasEveryKeyInInstalledFaces) {
    // No fixture is installed, so this is the theme of the real bundle.
    const auto table = UIInfo::AllUIs();
    std::vector<std::string> keys = {"main_view_color",          "main_toolbar_color",
                                     "main_container_light_color", "main_container_dark_color",
                                     "main_module_select_color", "main_table_select_color",
                                     "main_category_select_color"};
    const std::vector<std::pair<std::string, std::vector<std::string>>> graphs = {
        {"cpu", {"system", "user", "idle", "nice"}},
        {"memory", {"free", "wired", "active", "inactive", "compressed"}},
        {"disk", {"apps", "other", "backup", "document", "available"}},
        {"battery", {"charged", "empty"}}};
    // Builds names such as "cpu_system_stroke_color" and "cpu_system_fill_color". The graphs have
    // 4 + 5 + 5 + 2 = 16 items, and two parts for each make 32 keys.
    for (const auto& [graph, items] : graphs)
        for (const std::string& item : items)
            for (const char* part : {"_stroke_color", "_fill_color"}) keys.push_back(graph + "_" + item + part);
    const std::vector<std::string> fonts = {
        "logo_text_font",          "module_name_font",        "dashboard_macInfo_font", "dashboard_macDesc_font",
        "scanning_path_font",      "scan_button_font",        "review_button_font",     "dashboard_graphic_font",
        "module_title_font",       "module_description_font", "rescan_button_font",     "module_feature_font",
        "back_button_font",        "sortby_button_font",      "clean_button_font",      "cleanning_progress_font",
        "table_title_font",        "table_size_font",         "table_path_font",        "table_date_font",
        "category_title_font",     "category_description_font", "category_size_font"};
    // The 7 keys listed outright plus the 32 built ones; a change to either list has to be matched
    // here.
    EXPECT_EQ(keys.size(), 7u + 32u);
    EXPECT_EQ(fonts.size(), 23u);
    for (const std::string& key : keys) EXPECT_EQ(table.count(key), 1u) << key;
    for (const std::string& key : fonts) {
        // Must stop the test on a missing key, because table.at below would throw.
        ASSERT_EQ(table.count(key), 1u) << key;
        const MyUI& ui = table.at(key);
        // The theme's face is mapped first, since a name such as "Times-Roman" need not be
        // installed itself; its substitute must be.
        EXPECT_TRUE(QFontDatabase::hasFamily(look::NSFontExt::installedFamily(ui.name))) << key << ": " << ui.name;
        // With alpha 0 the text would be invisible.
        EXPECT_GT(ui.alpha, 0) << key;
    }
}

}  // namespace
