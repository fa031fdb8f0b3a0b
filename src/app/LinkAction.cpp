/*
 * Reads an address from the settings and passes it to the desktop only if it is absolute.
 */
#include "app/LinkAction.h"

#include "look/SettingInfo.h"
#include "platform/Console.h"

#include <QDesktopServices>
#include <QUrl>

namespace app {

bool LinkAction::open(const std::string& settingsKey) {
    const QString text = QString::fromStdString(look::SettingInfo::valueOf(settingsKey)).trimmed();
    if (text.isEmpty()) return false;
    // Strict parsing rejects malformed text instead of repairing it; "help/page" parses but is
    // relative, so it returns false.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.scheme().isEmpty()) return false;
    if (!QDesktopServices::openUrl(url)) return false;
    platform::Console::line("successfully opened");
    return true;
}

}  // namespace app
