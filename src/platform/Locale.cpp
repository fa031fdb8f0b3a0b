/*
 * Turns the process's locale variables into ICU-style identifiers and asks ICU about them.
 * Environment text passes through identifierFromPosix first, so the identifiers and language tags
 * built from it carry no codeset or modifier. The code getters share one helper that sizes the
 * buffer and turns ICU failures and empty results into nullopt, while display names come back as
 * UTF-16 and are converted to UTF-8 last. Nothing is cached here.
 */
#include "platform/Locale.h"

#include <algorithm>
#include <cstdlib>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

namespace platform {

namespace {

// Treats a variable set to "" like an unset one, so the search moves on to the next name. The
// pointer belongs to the environment; both callers copy it into a string at once.
const char* nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The value of the first locale variable that applies to messages.
std::string localeVariable() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = nonEmptyEnv(name)) return value;
    }
    return {};
}

std::string tagFromIdentifier(std::string identifier) {
    std::replace(identifier.begin(), identifier.end(), '_', '-');
    return identifier;
}

// One of ICU's code getters; absent when the part is missing or cannot be read.
using CodeGetter = int32_t (*)(const char*, char*, int32_t, UErrorCode*);

// The getter reports the length without the terminator, so the final resize leaves just the code.
// A missing part is a success of length 0, which becomes nullopt.
std::optional<std::string> code(CodeGetter getter, const std::string& identifier) {
    std::string buffer(ULOC_FULLNAME_CAPACITY, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = getter(identifier.c_str(), buffer.data(), static_cast<int32_t>(buffer.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        buffer.assign(static_cast<std::size_t>(length) + 1, '\0');
        // ICU functions return at once when handed a failed status, so the retry needs it reset.
        status = U_ZERO_ERROR;
        length = getter(identifier.c_str(), buffer.data(), static_cast<int32_t>(buffer.size()), &status);
    }
    if (U_FAILURE(status) || length <= 0) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

std::optional<std::string> toUtf8(const UChar* text, int32_t length) {
    int32_t needed = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &needed, text, length, &status);
    // This first call only measures: overflow is its normal outcome, and other failures end the
    // conversion.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::string out(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), needed, &needed, text, length, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

}  // namespace

std::string Locale::identifierFromPosix(const std::string& value) {
    // With neither character present, the whole value is kept. "de_DE.UTF-8@euro" gives "de_DE",
    // and "C.UTF-8" gives "C", which is then mapped below.
    std::string identifier = value.substr(0, value.find_first_of(".@"));
    if (identifier == "C" || identifier == "POSIX") return "en_US_POSIX";
    return identifier;
}

Locale Locale::current() {
    std::string identifier = identifierFromPosix(localeVariable());
    // A value such as ".UTF-8" is set but leaves nothing after the cut, so it also ends here.
    return Locale(identifier.empty() ? "en_US_POSIX" : identifier);
}

std::vector<std::string> Locale::preferredLanguages() {
    std::vector<std::string> tags;
    auto add = [&tags](const std::string& value) {
        std::string identifier = identifierFromPosix(value);
        if (identifier.empty()) return;
        std::string tag = tagFromIdentifier(identifier);
        // Compared after conversion, so "en_US.UTF-8" and "en_US" count as one; the earlier
        // position wins.
        if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(std::move(tag));
    };
    if (const char* list = nonEmptyEnv("LANGUAGE")) {
        std::string value = list;
        std::size_t start = 0;
        // For "fr:de" start goes 0, 3, 6 and stops past size 5. A trailing colon yields one empty
        // entry, which add drops.
        while (start <= value.size()) {
            std::size_t end = value.find(':', start);
            if (end == std::string::npos) end = value.size();
            add(value.substr(start, end - start));
            start = end + 1;
        }
    }
    add(localeVariable());
    return tags;
}

std::vector<std::string> Locale::availableIdentifiers() {
    std::vector<std::string> identifiers;
    int32_t count = uloc_countAvailable();
    identifiers.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        if (const char* identifier = uloc_getAvailable(i)) identifiers.emplace_back(identifier);
    }
    return identifiers;
}

std::optional<std::string> Locale::languageCode() const { return code(uloc_getLanguage, identifier_); }
std::optional<std::string> Locale::regionCode() const { return code(uloc_getCountry, identifier_); }
std::optional<std::string> Locale::variantCode() const { return code(uloc_getVariant, identifier_); }
std::optional<std::string> Locale::scriptCode() const { return code(uloc_getScript, identifier_); }

std::optional<std::string> Locale::localizedString(const std::string& forIdentifier) const {
    std::u16string buffer(256, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uloc_getDisplayName(forIdentifier.c_str(), identifier_.c_str(), buffer.data(),
                                         static_cast<int32_t>(buffer.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        buffer.assign(static_cast<std::size_t>(length) + 1, u'\0');
        status = U_ZERO_ERROR;
        length = uloc_getDisplayName(forIdentifier.c_str(), identifier_.c_str(), buffer.data(),
                                     static_cast<int32_t>(buffer.size()), &status);
    }
    // A default warning means ICU knows no name and made one up from the codes.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0) return std::nullopt;
    std::optional<std::string> name = toUtf8(buffer.data(), length);
    // A name equal to the identifier itself tells the caller nothing new, so it counts as absent.
    if (!name || name->empty() || *name == forIdentifier) return std::nullopt;
    return name;
}

}  // namespace platform
