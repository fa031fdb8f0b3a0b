#include "tabs/MoreToolPage.h"

#include "platform/Console.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>

namespace tabs {

namespace {

// Addresses longer than this are cut in the console line (a data: address can be megabytes).
constexpr qsizetype kShownAddress = 200;

bool goesOutside(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

}  // namespace

MoreToolPage::MoreToolPage(QObject* parent) : QWebEnginePage(parent) {
    QWebEngineSettings* s = settings();
    // Ours is a plain document: nothing on it needs a script, and a local page fetches
    // nothing from a remote address (pictures, styles and frames alike).
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { newWindowRequest(request.requestedUrl()); });
}

void MoreToolPage::setHomeUrl(const QUrl& url) {
    home_ = url;
    canonicalHome_ = canonicalAddress(url);
}

QUrl MoreToolPage::canonicalAddress(const QUrl& url) {
    if (!url.isLocalFile()) {
        // Qt's own segment normalisation leaves "/a/./b/../c" as "/a//c"; cleanPath does not.
        QUrl out = url.adjusted(QUrl::RemoveFragment);
        const QString path = out.path(QUrl::FullyEncoded);
        if (path.isEmpty()) return out;
        QString clean = QDir::cleanPath(path);
        if (path.endsWith('/') && !clean.endsWith('/')) clean += '/';
        out.setPath(clean, QUrl::StrictMode);
        return out;
    }
    const QString path = url.toLocalFile();
    QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) canonical = QDir::cleanPath(path);
    QUrl out = QUrl::fromLocalFile(canonical);
    if (url.hasQuery()) out.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return out;
}

MoreToolPage::Decision MoreToolPage::decide(const QUrl& url) const {
    if (canonicalHome_.isValid() && url.isValid() && canonicalAddress(url) == canonicalHome_) return Decision::Load;
    return goesOutside(url) ? Decision::Browser : Decision::Refuse;
}

void MoreToolPage::sendAway(const QUrl& url, Decision decision) {
    if (decision == Decision::Browser) {
        QDesktopServices::openUrl(url);  // a link nothing can open is dropped
        return;
    }
    QString shown = url.toString(QUrl::FullyEncoded);
    if (shown.size() > kShownAddress) shown = shown.left(kShownAddress) + QLatin1String("...");
    platform::Console::line("More tools page: not opening " + shown.toStdString());
}

bool MoreToolPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    Decision decision = decide(url);
    if (decision == Decision::Load) return true;
    // A frame inside the page never loads another address, and opens the browser only for
    // a link the user followed in it, not for the frame's own loads.
    if (!isMainFrame && type != NavigationTypeLinkClicked && type != NavigationTypeFormSubmitted)
        decision = Decision::Refuse;
    sendAway(url, decision);
    return false;
}

void MoreToolPage::newWindowRequest(const QUrl& url) {
    const Decision decision = decide(url);
    if (decision == Decision::Load) {
        load(url);
        return;
    }
    sendAway(url, decision);
}

QWebEnginePage* MoreToolPage::createWindow(WebWindowType) { return nullptr; }

}  // namespace tabs
