#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace tabs {

// The more-tools tab's page. Only its own address loads in the tab, in any frame and however
// the navigation started; any other web or mail address is handed to the default browser and
// every other address is refused with a console line. A frame inside the page loads nothing
// else, and hands on only the links the user follows in it. The page runs no script and its
// local content reaches no remote address.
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

    enum class Decision { Load, Browser, Refuse };
    // What becomes of a request for `url`: loaded here only when it is the page's own
    // address, otherwise opened outside when its scheme is http, https or mailto.
    Decision decide(const QUrl& url) const;

    // Public so that tests can ask for decisions without a network.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // A request for a new window: the page's own address loads in the tab, any other is
    // decided as a navigation; no window is ever made.
    void newWindowRequest(const QUrl& url);
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    // Opens `url` outside or refuses it, as decide says for an address that is not ours.
    void sendAway(const QUrl& url, Decision decision);

    QUrl home_;
    QUrl canonicalHome_;
};

}  // namespace tabs
