/*
 * Resolves a theme key into a font and colour, then paints single lines with them. An unknown key
 * gives of() the plain record, while colorOr() searches the table itself to tell a missing entry
 * from a present one.
 */
#include "look/CellLook.h"

#include "look/NSFontExt.h"
#include "look/UIInfo.h"

#include <QFontMetrics>
#include <QPainter>

namespace look {

CellLook CellLook::of(const char* key) {
    const look::MyUI ui = look::UIInfo::nsMyUI(key);
    return {look::NSFontExt::fontWithName(ui.name, ui.size), look::UIInfo::textColor(ui)};
}

QColor CellLook::colorOr(const char* key, const QColor& fallback) {
    const auto all = look::UIInfo::AllUIs();
    auto it = all.find(key);
    return it == all.end() ? fallback : look::UIInfo::textColor(it->second);
}

void CellLook::draw(QPainter* painter, const QRect& rect, const QString& text, Qt::Alignment align,
                    Qt::TextElideMode elide) const {
    // The painter keeps this font and pen after the call.
    painter->setFont(font);
    painter->setPen(color);
    const QString shown = QFontMetrics(font).elidedText(text, elide, rect.width());
    painter->drawText(rect, static_cast<int>(align | Qt::TextSingleLine), shown);
}

}  // namespace look
