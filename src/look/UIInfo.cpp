#include "look/UIInfo.h"

#include "engine/ModuleInfo.h"
#include "look/NSFontExt.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include <algorithm>
#include <cmath>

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
    if (auto r = value.real(); r && std::isfinite(*r) && std::fabs(*r) < 1e15) return static_cast<std::int64_t>(*r);
    return fallback;
}

MyUI recordFor(const std::string& key, const platform::PlistValue& record) {
    MyUI ui;
    if (contains(key, "color") || contains(key, "font")) {
        ui.red = number(record, "red", 0);
        ui.green = number(record, "green", 0);
        ui.blue = number(record, "blue", 0);
        ui.alpha = number(record, "alpha", 1);
    }
    if (contains(key, "font")) {
        const std::string* name = record["name"].text();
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

double component(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

}  // namespace

std::map<std::string, MyUI> UIInfo::AllUIs() {
    std::map<std::string, MyUI> table;
    auto path = platform::Bundle::pathForResource(engine::ModuleInfo::bundlename() + "UI", "plist");
    if (!path) return table;
    platform::PlistResult file = platform::PropertyList::readFile(*path);
    const platform::PlistDictionary* entries = file.ok() ? file.value.dictionary() : nullptr;
    if (!entries) return table;
    for (const auto& [key, record] : *entries) table[key] = recordFor(key, record);
    return table;
}

MyUI UIInfo::nsMyUI(const std::string& key) {
    auto table = AllUIs();
    auto found = table.find(key);
    return found == table.end() ? MyUI() : found->second;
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
    return colorWithRed(ui.red / 255.0, ui.green / 255.0, ui.blue / 255.0, ui.alpha);
}

QColor UIInfo::backgroundColor(const MyUI& ui) {
    return colorWithRed(ui.bred / 255.0, ui.bgreen / 255.0, ui.bblue / 255.0, ui.balpha);
}

}  // namespace look
