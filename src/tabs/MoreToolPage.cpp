#include "tabs/MoreToolPage.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QWebEngineNewWindowRequest>

namespace tabs {

namespace {

bool userStarted(QWebEnginePage::NavigationType type) {
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
    case QWebEnginePage::NavigationTypeFormSubmitted:
    case QWebEnginePage::NavigationTypeBackForward:
    case QWebEnginePage::NavigationTypeReload:
        return true;
    default:  // typed (our own load), redirects, other script-driven loads
        return false;
    }
}

}  // namespace

MoreToolPage::MoreToolPage(QObject* parent) : QWebEnginePage(parent) {
    // The page is never replaced by a new window: whatever it asks to open goes outside.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [](QWebEngineNewWindowRequest& request) { QDesktopServices::openUrl(request.requestedUrl()); });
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

bool MoreToolPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame || !userStarted(type)) return true;
    if (canonicalHome_.isValid() && canonicalAddress(url) == canonicalHome_) return true;
    QDesktopServices::openUrl(url);  // a link nothing can open is dropped
    return false;
}

}  // namespace tabs
