/*
 * Checks how Locale reads the user's languages from environment variables, splits identifiers into
 * codes and names languages through ICU. The environment test sets all four variables for each
 * case, so the machine's own settings do not affect it. The remaining tests construct a Locale
 * from a given identifier or ask for the available ones.
 */
#include "platform/Locale.h"
#include "support/ScopedEnv.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using platform::Locale;
using testsupport::ScopedEnv;

namespace {

struct EnvCase {
    const char* label;
    // No value means that the variable is not set, which differs from an empty string only in how
    // the case is written: both must be passed over.
    std::optional<std::string> language, lcAll, lcMessages, lang;
    std::vector<std::string> preferred;
    // Comes from the first non-empty one of LC_ALL, LC_MESSAGES and LANG. LANGUAGE has no say
    // here: with "pt_BR:pt" and a German LANG the result is "de_DE".
    std::string current;
};

const std::optional<std::string> unset = std::nullopt;

}  // namespace

TEST(Locale, PreferencesAndCurrentLocaleFromTheEnvironment) {
    // Preferred languages use hyphens, the current identifier underscores. In
    // "::de:de_AT.UTF-8:de:" the empty entries, the codeset and the second "de" drop out, and LANG
    // adds nothing new, which leaves "de" and "de-AT".
    const std::vector<EnvCase> cases = {
        {"LANGUAGE entries come first, then LANG", "pt_BR:pt", unset, unset, "de_DE.UTF-8",
         {"pt-BR", "pt", "de-DE"}, "de_DE"},
        {"LC_ALL wins over LC_MESSAGES and LANG", unset, "fr_CA.UTF-8", "it_IT", "en_US", {"fr-CA"}, "fr_CA"},
        {"empty LC_ALL counts as unset", unset, "", "sr_RS.UTF-8@latin", "en_US", {"sr-RS"}, "sr_RS"},
        {"C means en_US_POSIX", unset, "C", unset, unset, {"en-US-POSIX"}, "en_US_POSIX"},
        {"POSIX with a codeset", unset, unset, unset, "POSIX.UTF-8", {"en-US-POSIX"}, "en_US_POSIX"},
        {"nothing set", unset, unset, unset, unset, {}, "en_US_POSIX"},
        {"empty and repeated LANGUAGE entries are dropped", "::de:de_AT.UTF-8:de:", unset, unset, "de_AT.UTF-8",
         {"de", "de-AT"}, "de_AT"},
        {"script in an identifier", "zh_Hans_CN", unset, unset, "zh_Hans_CN.UTF-8", {"zh-Hans-CN"},
         "zh_Hans_CN"},
    };
    for (const EnvCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Lives for one pass of the loop, and both expectations must run while it does.
        ScopedEnv env{{"LANGUAGE", c.language}, {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
        EXPECT_EQ(Locale::preferredLanguages(), c.preferred);
        EXPECT_EQ(Locale::current().identifier(), c.current);
    }
}

TEST(Locale, CodesAreParsedAsWritten) {
    struct Case {
        const char* identifier;
        std::optional<std::string> language, region, variant, script;
    };
    // A part that is absent gives no value, not an empty string. Parts are told apart by form, not
    // position: "Hant" is a script although it stands where "GB" is a region.
    const std::vector<Case> cases = {
        {"fr", "fr", unset, unset, unset},
        {"en_GB", "en", "GB", unset, unset},
        {"zh_Hant_TW", "zh", "TW", unset, "Hant"},
        {"tk_Cyrl", "tk", unset, unset, "Cyrl"},
        {"ca_ES_VALENCIA", "ca", "ES", "VALENCIA", unset},
        {"en_US_POSIX", "en", "US", "POSIX", unset},
        // No canonicalisation: the old code stays itself.
        {"no", "no", unset, unset, unset},
        {"", unset, unset, unset, unset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        Locale locale(c.identifier);
        EXPECT_EQ(locale.languageCode(), c.language);
        EXPECT_EQ(locale.regionCode(), c.region);
        EXPECT_EQ(locale.variantCode(), c.variant);
        EXPECT_EQ(locale.scriptCode(), c.script);
    }
}

TEST(Locale, DisplayNamesInAnotherLanguage) {
    struct Case {
        const char* displayLocale;
        const char* identifier;
        std::optional<std::string> name;
    };
    const std::vector<Case> cases = {
        {"en_US_POSIX", "fr", "French"},
        {"en_US_POSIX", "en_GB", "English (United Kingdom)"},
        {"fr_FR", "de", "allemand"},
        // ICU has no name for these and would only hand back the codes.
        {"en_US_POSIX", "md", unset},
        {"en_US_POSIX", "xx", unset},
        {"fr_FR", "md", unset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.displayLocale) + " " + c.identifier);
        // The object supplies the language of the answer, the argument what is to be named: a
        // French locale calls "de" "allemand".
        EXPECT_EQ(Locale(c.displayLocale).localizedString(c.identifier), c.name);
    }
}

TEST(Locale, AvailableIdentifiersComeFromIcu) {
    std::vector<std::string> ids = Locale::availableIdentifiers();
    for (const char* expected : {"fr", "en_GB", "zh_Hant_TW"}) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), expected), ids.end()) << expected;
    }
    // adjacent_find only compares neighbours, so equal identifiers must first be brought together.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an identifier is listed twice";
}
