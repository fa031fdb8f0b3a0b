#include "app/LinkAction.h"

#include "engine/ModuleInfo.h"
#include "look/SettingInfo.h"
#include "platform/Bundle.h"
#include "platform/Console.h"
#include "platform/ResourceValues.h"

#include <QDesktopServices>

namespace app {

std::optional<QUrl> LinkAction::address(const std::string& settingsKey) {
    const std::string text = QString::fromStdString(look::SettingInfo::valueOf(settingsKey)).trimmed().toStdString();
    std::optional<std::string> resolved = engine::ModuleInfo::pageAddress(text, platform::Bundle::root());
    if (!resolved) return std::nullopt;
    const QUrl url(QString::fromStdString(*resolved), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.scheme().isEmpty()) return std::nullopt;
    // A page of ours that the resources folder lacks would open a browser on an error; as
    // for the more-tools page, it must be a regular file there, not a link.
    if (*resolved != text) {
        const std::optional<platform::ResourceValues> page =
            platform::ResourceValues::read(url.toLocalFile().toLocal8Bit().toStdString());
        if (!page || !page->isRegularFile) return std::nullopt;
    }
    return url;
}

bool LinkAction::open(const std::string& settingsKey) {
    std::optional<QUrl> url = address(settingsKey);
    if (!url || !QDesktopServices::openUrl(*url)) return false;
    platform::Console::line("successfully opened");
    return true;
}

}  // namespace app
