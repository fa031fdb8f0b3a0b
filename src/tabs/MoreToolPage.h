#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace tabs {

// The more-tools tab's page. Its own address, sub-frames and the loads the user did not start
// (redirects, the tab's own load) stay in the tab; any other address the user goes to, and
// every request for a new window, is handed to the desktop (the default browser) and the page
// stays where it is.
class MoreToolPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit MoreToolPage(QObject* parent = nullptr);

    // The page's own address.
    void setHomeUrl(const QUrl& url);
    QUrl homeUrl() const { return home_; }

    // The form two addresses are compared in: without the fragment, so the page's anchors
    // count as the page; a local file's path canonical (links, "." and ".." resolved), other
    // addresses with their path segments normalised.
    static QUrl canonicalAddress(const QUrl& url);

    // Public so that tests can ask for decisions without a network.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QUrl home_;
    QUrl canonicalHome_;
};

}  // namespace tabs
