#pragma once

#include "look/MyUI.h"

#include <QColor>
#include <QFont>
#include <map>
#include <string>

namespace look {

// Theme lookups over "<bundlename>UI.plist", read afresh on every lookup. Which fields of a
// record are read depends on its key: "color" or "font" give the text colour, "font" also
// the face, size and weight, "button" the background. A missing file, key or field gives
// the plain values.
class UIInfo {
public:
    static std::map<std::string, MyUI> AllUIs();

    static QColor nsColor(const std::string& key);
    static MyUI nsMyUI(const std::string& key);
    static QFont nsFont(const std::string& key);
    static QColor nsFontColor(const std::string& key);

    // Colour from components 0 to 1 (clamped, so a stray value can't make an extended colour).
    static QColor colorWithRed(double red, double green, double blue, double alpha);
    // A record's text colour and button background (components over 255).
    static QColor textColor(const MyUI& ui);
    static QColor backgroundColor(const MyUI& ui);
};

}  // namespace look
