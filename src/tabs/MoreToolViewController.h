#pragma once

#include "ui/TabViewSwitchController.h"

#include <QLabel>
#include <QPointer>
#include <QUrl>

#include <optional>

class QProgressBar;
class QWebEngineView;

namespace Ui {
class MoreToolViewController;
}

namespace tabs {

class MoreToolPage;

// The more-tools tab: the page named by catalogue entry 4, shown in a web view that keeps
// the user on it (see MoreToolPage), with a busy indicator while the page loads.
class MoreToolViewController : public ui::TabViewSwitchController {
    Q_OBJECT
public:
    explicit MoreToolViewController(QObject* parent = nullptr);
    ~MoreToolViewController() override;

    QPointer<QWebEngineView> webview;
    // The page's address, set when the view loads.
    std::optional<QUrl> url;
    QPointer<QProgressBar> progressIndicator;

    void viewDidLoad() override;

    // The web view's page (null when the web engine cannot run, see below).
    MoreToolPage* page() const;
    // Shown in place of the page when the web engine would refuse to start.
    QLabel* unavailableNote() const { return unavailableNote_; }
    bool isIndicatorAnimating() const;

    // The web view's load callbacks: a start turns the indicator (without showing it again),
    // an end, good or failed, stops and hides it.
    void loadStarted();
    void loadFinished(bool ok);

protected:
    QWidget* loadView() override;

private:
    Ui::MoreToolViewController* ui = nullptr;
    QPointer<QLabel> unavailableNote_;
};

}  // namespace tabs
