#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// A locale identifier ("fr", "en_GB", "zh_Hant_TW") and what the ICU locale database knows
// of it. The identifier is taken as written: the codes are parsed without canonicalisation.
class Locale {
public:
    explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}

    // The user's locale, from the first non-empty of LC_ALL, LC_MESSAGES and LANG, without
    // its ".codeset" and "@modifier"; "C", "POSIX" or nothing set mean "en_US_POSIX".
    // Read anew on each call.
    static Locale current();

    // The user's languages as tags ("en-US"), most preferred first: the entries of LANGUAGE
    // (colon-separated), then the current locale's variable, each without codeset and
    // modifier and with "-" for "_". Empty entries and repeats are dropped.
    static std::vector<std::string> preferredLanguages();

    // Every locale identifier that ICU has data for.
    static std::vector<std::string> availableIdentifiers();

    const std::string& identifier() const { return identifier_; }

    // Each absent when the identifier has no such part.
    std::optional<std::string> languageCode() const;
    std::optional<std::string> regionCode() const;
    std::optional<std::string> variantCode() const;
    std::optional<std::string> scriptCode() const;

    // The name of another identifier in this locale's language ("French" in "en_US_POSIX");
    // absent when ICU has no name for it and would only hand back a default.
    std::optional<std::string> localizedString(const std::string& forIdentifier) const;

    // How a locale variable's value becomes an identifier: codeset and modifier dropped,
    // C and POSIX mapped to "en_US_POSIX". Empty for an empty value.
    static std::string identifierFromPosix(const std::string& value);

private:
    std::string identifier_;
};

}  // namespace platform
