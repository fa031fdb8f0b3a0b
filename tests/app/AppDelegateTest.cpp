/*
 * Drives an application delegate, with its tray icon, popover and main window, through the signals
 * and calls a desktop would cause, and reads back what became visible. The tray icon's and the
 * application's signals are emitted by hand, so no tray or window manager has to produce them. The
 * second-launch test joins the delegate to a real SingleInstance socket in a temporary folder.
 * What would go on to the desktop is caught on the way: activation by a function set in
 * ui::Windows, opened addresses by a recorder. The popover's placement is tested apart from this,
 * as arithmetic on rectangles.
 */
#include "guisupport/BundleCopy.h"
#include "guisupport/MainWindowHarness.h"
#include "guisupport/UrlRecorder.h"

#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/Popover.h"
#include "app/SingleInstance.h"
#include "app/ToolBarViewController.h"
#include "ui/Windows.h"
#include "graphs/GraphTimers.h"
#include "graphs/StatusViewController.h"
#include "support/TempDir.h"

#include "graphs/EventMonitor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

namespace {

// GoogleTest builds a new fixture object for every test, so a test starts with a delegate of its
// own that has just finished launching, its popover closed.
class Delegate : public ::testing::Test {
protected:
    void SetUp() override { delegate.applicationDidFinishLaunching(); }
    bool popoverShown() const { return delegate.popover()->isShown(); }

    app::AppDelegate delegate;
};

TEST_F(Delegate, TheDockMenuIsTheEmptyMenuTitledMyMenu) {
    ASSERT_NE(delegate.applicationDockMenu(), nullptr);
    EXPECT_EQ(delegate.applicationDockMenu()->title(), "MyMenu");
    EXPECT_TRUE(delegate.applicationDockMenu()->actions().isEmpty());
}

TEST_F(Delegate, TheTrayItemShowsStatusAndOffersOpenAndQuit) {
    EXPECT_FALSE(delegate.statusItem()->icon().isNull());
    ASSERT_NE(delegate.statusItem()->contextMenu(), nullptr);
    QStringList titles;
    // A separator is an action too; it is left out so that the titles can be compared as one
    // ordered list.
    for (QAction* action : delegate.statusItem()->contextMenu()->actions())
        if (!action->isSeparator()) titles << action->text();
    EXPECT_EQ(titles, QStringList({"Open Dustpan", "Quit"}));
}

TEST_F(Delegate, TwoClicksOpenAndCloseThePopoverAndItsTimersFollow) {
    // QSystemTrayIcon reports a plain click as Trigger and a request for the menu as Context, so
    // the reason sent with the signal decides whether the popover toggles.
    emit delegate.statusItem()->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(popoverShown());
    graphs::StatusViewController* status = delegate.statusViewController();
    ASSERT_NE(status, nullptr);
    // The first opening runs four timers as generation 1. Closing brings the active count to 0,
    // and opening again gives four timers as generation 2, so the generation tells a restart from
    // timers that simply ran on.
    EXPECT_EQ(status->timers().activeCount(), 4);
    EXPECT_EQ(status->timers().generation(), 1);
    // Laid out wide enough for the legends.
    EXPECT_GE(delegate.popover()->width(), 565);

    emit delegate.statusItem()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(popoverShown());
    EXPECT_EQ(status->timers().activeCount(), 0);

    delegate.togglePopover();
    EXPECT_TRUE(popoverShown());
    EXPECT_EQ(status->timers().generation(), 2);
    EXPECT_EQ(status->timers().activeCount(), 4);
    QTest::keyClick(delegate.popover(), Qt::Key_Escape);
    EXPECT_FALSE(popoverShown());
    // A right click opens the menu, not the popover.
    emit delegate.statusItem()->activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(popoverShown());
}

TEST_F(Delegate, LosingActivationClosesAnOpenPopoverAndNothingElse) {
    ASSERT_NE(delegate.eventMonitor, nullptr);
    EXPECT_TRUE(delegate.eventMonitor->isStarted());
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);  // closed: nothing changes
    EXPECT_FALSE(popoverShown());

    delegate.showPopover();
    ASSERT_TRUE(popoverShown());
    // Only the signal is emitted; the application's real state stays as it was, so what follows is
    // the delegate's answer to the signal alone.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(popoverShown());
    EXPECT_EQ(delegate.statusViewController()->timers().activeCount(), 0);
    // The tray click that took the activation away arrives next: it must not reopen it.
    delegate.togglePopover();
    EXPECT_FALSE(popoverShown());
    // One toggle after the loss is ignored, not more: the second opens the popover again.
    delegate.togglePopover();
    EXPECT_TRUE(popoverShown());
    delegate.closePopover();
}

TEST_F(Delegate, ShowMainWindowFromThePopoverLeavesItOpen) {
    guitest::MainWindowHarness harness;
    delegate.showPopover();
    delegate.statusViewController()->view()->findChild<QAbstractButton*>("showMainWindowButton")->click();
    EXPECT_TRUE(harness.window()->isVisible());
    EXPECT_TRUE(popoverShown());
    delegate.closePopover();
}

TEST_F(Delegate, ReopenBringsTheMainWindowBackOnlyWhenNoneIsVisible) {
    guitest::MainWindowHarness harness;
    EXPECT_FALSE(app::AppDelegate::hasVisibleWindows());
    // The argument says whether a window is visible, and the answer is true either way. Told true,
    // the delegate leaves the hidden window alone; told the real state, false at this point, it
    // shows the window.
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(true));
    EXPECT_FALSE(harness.window()->isVisible());
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(app::AppDelegate::hasVisibleWindows()));
    EXPECT_TRUE(harness.window()->isVisible());
    EXPECT_TRUE(app::AppDelegate::hasVisibleWindows());
    // The popover alone is no visible window.
    harness.window()->hide();
    delegate.showPopover();
    EXPECT_FALSE(app::AppDelegate::hasVisibleWindows());
    delegate.closePopover();
}

// What the window system was asked, and how the window stood at that moment.
struct Activation {
    QWindow* window;
    QByteArray token;
    // Noted inside the activation call, because afterwards the window is up in either order and
    // the test could no longer tell whether showing came before asking.
    bool visible, minimised;
};

TEST_F(Delegate, ASecondLaunchShowsRestoresRaisesAndActivatesTheWindowWithItsToken) {
    guitest::MainWindowHarness harness;
    app::MainWindow* window = harness.window();
    QList<Activation> asked;
    ui::Windows::setActivation([&](QWindow* handle, const QByteArray& token) {
        asked << Activation{handle, token, window->isVisible(), window->isMinimized()};
    });
    testsupport::TempDir folder;
    app::SingleInstance first(QString::fromStdString(folder.path()));
    ASSERT_EQ(first.claim(), app::SingleInstance::Claim::First);
    // Sender and receiver live on this thread, so the slot runs directly, as soon as the event
    // loop here has read the request.
    QObject::connect(&first, &app::SingleInstance::reopenRequested, &delegate, &app::AppDelegate::launchedAgain);
    QWidget other;  // another program's window in front
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"closed", [&] { window->hide(); }},
        {"minimised", [&] { window->showMinimized(); }},
        {"covered", [&] {
             // The cases share one window and start from what the hand-over before them left, so
             // this one first makes sure that the window is up and not minimised.
             window->showNormal();
             other.show();
             other.raise();
             other.activateWindow();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Lets the arranged hide, minimise or raise take effect before the record is cleared, so
        // that only what the launch asks for is counted.
        QCoreApplication::processEvents();
        asked.clear();
        app::SingleInstance second(QString::fromStdString(folder.path()));
        ASSERT_EQ(second.claim(), app::SingleInstance::Claim::Running);
        // The call blocks until the first instance answers, and that instance answers from this
        // thread's event loop. Called directly it would wait for itself; on a worker it waits
        // while qWaitFor keeps the loop running and polls the future with a zero wait.
        auto handedOver = std::async(std::launch::async, [&] {
            return second.notifyRunningInstance(app::SingleInstance::Request::Reopen, "launch-token-7");
        });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return handedOver.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
        EXPECT_TRUE(handedOver.get());
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].window, window->windowHandle());
        EXPECT_EQ(asked[0].token, "launch-token-7");
        EXPECT_TRUE(asked[0].visible);  // shown and restored before activation is asked
        EXPECT_FALSE(asked[0].minimised);
    }
    // Takes out the recording function, which refers to locals of this test.
    ui::Windows::setActivation({});
    // The platform's own step: with no window manager the offscreen platform activates at once.
    other.activateWindow();
    // The other window has to hold the focus first; otherwise the main window might have it
    // already and the next check would prove nothing about requestActivation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }, 5000));
    ui::Windows::requestActivation(window->windowHandle(), "launch-token-8");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 5000));
    window->hide();
}

// The key names the setting that holds the address. The action is given both objects and uses the
// one its case is about, so the same key can be tested from the delegate, the toolbar and the
// toolbar's button.
struct LinkCase {
    const char* key;
    std::function<void(app::AppDelegate&, app::ToolBarViewController&)> action;
};

TEST_F(Delegate, LinkActionsOpenTheirSettingsAddressOrNothing) {
    const LinkCase cases[] = {
        {"help_link", [](app::AppDelegate& d, app::ToolBarViewController&) { d.helpAction(); }},
        {"help_link", [](app::AppDelegate&, app::ToolBarViewController& t) { t.helpAction(); }},
        {"help_link", [](app::AppDelegate&, app::ToolBarViewController& t) { t.view(); t.helpBTN->click(); }},
        {"feedback_link", [](app::AppDelegate& d, app::ToolBarViewController&) { d.feedbackAction(); }},
        {"checkForUpdate_link", [](app::AppDelegate& d, app::ToolBarViewController&) { d.checkForUpdateAction(); }},
        {"whatsnew_link", [](app::AppDelegate& d, app::ToolBarViewController&) { d.whatsNewAction(); }},
        {"facebook_link", [](app::AppDelegate& d, app::ToolBarViewController&) { d.fackbookAction(); }},
        {"facebook_link", [](app::AppDelegate&, app::ToolBarViewController& t) { t.facebookAction(); }},
    };
    guitest::UrlRecorder catcher;
    app::ToolBarViewController toolbar;
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.key);
        guitest::BundleCopy bundle;
        const std::string address = std::string("dustpan-test://links/") + c.key;
        bundle.setSetting(c.key, address);
        catcher.opened.clear();
        // GoogleTest allows one capture of standard output at a time, so each capture is ended by
        // GetCapturedStdout before the next begins.
        testing::internal::CaptureStdout();
        c.action(delegate, toolbar);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "successfully opened\n");
        ASSERT_EQ(catcher.opened.size(), 1);
        EXPECT_EQ(catcher.opened.first(), QUrl(QString::fromStdString(address)));

        // Texts that are no absolute address open nothing and print nothing.
        for (const char* text : {"", "not an address", "links/help", "http://exa mple.org/"}) {
            // The setting changes while delegate and toolbar live on, so an action that remembered
            // the address from its earlier run would open it again and fail here.
            bundle.setSetting(c.key, text);
            catcher.opened.clear();
            testing::internal::CaptureStdout();
            c.action(delegate, toolbar);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << text;
            EXPECT_TRUE(catcher.opened.isEmpty()) << text;
        }
    }
}

TEST(Popover, OpensBelowTheIconOrAtTheCursorAndStaysOnTheScreen) {
    const QRect screen(0, 0, 1600, 1000);
    const QSize size(600, 480);
    struct Case {
        // An empty rectangle stands for an icon whose place is not known; the cursor counts only
        // then.
        QRect anchor;
        QPoint cursor, expected;
    };
    // Worked through for the 600 by 480 popover: the first icon has its centre at 812, and 812 -
    // 300 gives 512. The second would give 1290 and is held at 1600 - 600 = 1000. The third has no
    // room below 1000, so its top is 976 - 480 = 496. At the cursor a gap of 8 is kept: 500 + 8 =
    // 508, or above it 900 - 8 - 480 = 412.
    const Case cases[] = {
        {QRect(800, 0, 24, 24), {0, 0}, {512, 24}},          // below the icon, centred
        {QRect(1580, 0, 20, 24), {0, 0}, {1000, 24}},        // kept inside on the right
        {QRect(800, 976, 24, 24), {0, 0}, {512, 496}},       // a bottom panel: above the icon
        {QRect(), {300, 500}, {0, 508}},                     // no box: at the cursor, kept inside
        {QRect(), {900, 900}, {600, 412}},                   // near the bottom: above the cursor
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::Popover::placement(c.anchor, c.cursor, size, screen), c.expected)
            << c.anchor.x() << "," << c.cursor.x();
}

}  // namespace

