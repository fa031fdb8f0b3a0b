/*
 * Turns the theme's property list into MyUI records, and those into Qt colours and fonts. Lookups
 * go through withTable, which compares the file with the last one parsed, rebuilds the shared
 * table when it differs and runs the caller's function on it under one mutex. Results leave as
 * copies, so no caller holds a reference into a table that another thread may rebuild.
 */
#include "look/UIInfo.h"

#include "engine/ModuleInfo.h"
#include "look/NSFontExt.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace look {

namespace {

bool contains(const std::string& key, const char* word) { return key.find(word) != std::string::npos; }

// A number of either kind is taken; anything else gives the fallback.
double number(const platform::PlistValue& record, const char* field, double fallback) {
    return record[field].real().value_or(fallback);
}

std::int64_t wholeNumber(const platform::PlistValue& record, const char* field, std::int64_t fallback) {
    const platform::PlistValue& value = record[field];
    if (auto i = value.integer()) return *i;
    // Casting a double outside the int64 range is undefined, so a huge or non-finite number takes
    // the fallback. The cast drops the fraction: 12.9 gives 12.
    if (auto r = value.real(); r && std::isfinite(*r) && std::fabs(*r) < 1e15) return static_cast<std::int64_t>(*r);
    return fallback;
}

MyUI recordFor(const std::string& key, const platform::PlistValue& record) {
    MyUI ui;
    // The words are looked for anywhere in the key, case matters, and several may match:
    // "buttonfont" gets text colour, face and background, while "Title" keeps MyUI's defaults.
    if (contains(key, "color") || contains(key, "font")) {
        ui.red = number(record, "red", 0);
        ui.green = number(record, "green", 0);
        ui.blue = number(record, "blue", 0);
        ui.alpha = number(record, "alpha", 1);
    }
    if (contains(key, "font")) {
        const std::string* name = record["name"].text();
        // Only a font record without a name ends up with this face; a record whose key lacks
        // "font" keeps MyUI's "Arial".
        ui.name = name ? *name : "Times-Roman";
        ui.size = number(record, "size", 12);
        ui.weight = wholeNumber(record, "weight", 12);
    }
    if (contains(key, "button")) {
        ui.bred = number(record, "bred", 0);
        ui.bgreen = number(record, "bgreen", 0);
        ui.bblue = number(record, "bblue", 0);
        ui.balpha = number(record, "balpha", 0);
    }
    return ui;
}

// clamp would let NaN through, so non-finite values are caught first; infinity thus gives 0, not
// 1.
double component(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

}  // namespace

namespace {

// The theme file is read on every lookup, but parsed again only when its bytes differ from
// the last ones parsed: one paint of a graph asks for a dozen records, and parsing the
// whole file each time kept the window from input for tens of milliseconds.
struct ParsedTheme {
    // Guards the fields below.
    std::mutex mutex;
    std::string path;
    std::string bytes;
    bool parsed = false;
    std::map<std::string, MyUI> table;
};

ParsedTheme& parsedTheme() {
    static ParsedTheme* theme = new ParsedTheme;
    return *theme;
}

// Runs `use` on the current table, under the lock.
template <typename Use>
auto withTable(Use use) {
    static const std::map<std::string, MyUI> none;
    ParsedTheme& theme = parsedTheme();
    std::string bytes;
    std::string error;
    auto path = platform::Bundle::pathForResource(engine::ModuleInfo::bundlename() + "UI", "plist");
    // Held while `use` runs, so `use` must not start another theme lookup: std::mutex is not
    // recursive. Reading the file under the lock also keeps a slower thread from storing older
    // bytes over newer ones.
    std::lock_guard lock(theme.mutex);
    // A file that is missing for a while gives an empty table but leaves the last parse in place,
    // ready if the same bytes come back.
    if (!path || !platform::PropertyList::readBytes(*path, bytes, error)) return use(none);
    if (!theme.parsed || theme.path != *path || theme.bytes != bytes) {
        // The table is emptied and `parsed` set even when parsing fails, so a malformed file gives
        // no records and is not parsed again until its path or bytes change.
        theme.table.clear();
        platform::PlistResult file = platform::PropertyList::parse(bytes);
        const platform::PlistDictionary* entries = file.ok() ? file.value.dictionary() : nullptr;
        if (entries)
            for (const auto& [key, record] : *entries) theme.table[key] = recordFor(key, record);
        theme.path = *path;
        theme.bytes = std::move(bytes);
        theme.parsed = true;
    }
    return use(theme.table);
}

}  // namespace

std::map<std::string, MyUI> UIInfo::AllUIs() {
    return withTable([](const std::map<std::string, MyUI>& table) { return table; });
}

MyUI UIInfo::nsMyUI(const std::string& key) {
    return withTable([&key](const std::map<std::string, MyUI>& table) {
        auto found = table.find(key);
        return found == table.end() ? MyUI() : found->second;
    });
}

QColor UIInfo::nsColor(const std::string& key) { return textColor(nsMyUI(key)); }

QColor UIInfo::nsFontColor(const std::string& key) { return nsColor(key); }

QFont UIInfo::nsFont(const std::string& key) {
    MyUI ui = nsMyUI(key);
    return NSFontExt::fontWithName(ui.name, ui.size);
}

QColor UIInfo::colorWithRed(double red, double green, double blue, double alpha) {
    return QColor::fromRgbF(static_cast<float>(component(red)), static_cast<float>(component(green)),
                            static_cast<float>(component(blue)), static_cast<float>(component(alpha)));
}

QColor UIInfo::textColor(const MyUI& ui) {
    // Alpha is already 0 to 1 and is not divided. A red of 51 becomes 0.2; one of 300 becomes
    // about 1.18 and is clamped to 1.
    return colorWithRed(ui.red / 255.0, ui.green / 255.0, ui.blue / 255.0, ui.alpha);
}

QColor UIInfo::backgroundColor(const MyUI& ui) {
    return colorWithRed(ui.bred / 255.0, ui.bgreen / 255.0, ui.bblue / 255.0, ui.balpha);
}

}  // namespace look
