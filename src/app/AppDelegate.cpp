/*
 * Starts the application and ties its long-lived parts together: run checks the catalogue, settles
 * with an instance that already runs, registers the controllers, then builds the delegate and the
 * main window and enters the event loop. The delegate joins the tray icon, the popover and the
 * click monitor; the monitor's callback and togglePopover share a timer, so that the click which
 * closes the popover does not open it again. Requests from later launches arrive as signals and
 * end in launchedAgain or showPopover. The storyboard must be registered before a controller is
 * asked of it by name.
 */
#include "app/AppDelegate.h"

#include "app/CommandLine.h"
#include "app/LinkAction.h"
#include "ui/MainQueuePump.h"
#include "app/MainStoryboard.h"
#include "app/MainWindow.h"
#include "app/Popover.h"
#include "app/SingleInstance.h"
#include "ui/Storyboard.h"
#include "app/TerminationSignals.h"
#include "ui/Windows.h"
#include "engine/ModuleInfo.h"
#include "graphs/EventMonitor.h"
#include "graphs/StatusViewController.h"
#include "look/NamedImage.h"
#include "platform/Console.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QThread>

#include <cstdio>

namespace app {

namespace {

// A click on the tray icon first takes activation away from the popover; a toggle that
// follows this closely is that same click.
constexpr qint64 kSameClickMs = 400;
// How long a second launch waits for the first to answer, in all and between tries.
constexpr qint64 kHandOverMs = 20000;
constexpr unsigned long kHandOverPauseMs = 100;

// Takes the instance lock or gives the request to its holder. Answers the exit status when
// this launch ends here, or -1 when it goes on as the one instance (or without the check).
int handOverOrClaim(SingleInstance& instance, SingleInstance::Request request, const QByteArray& token,
                    const QString& folderProblem) {
    // The lock's holder may still be starting: wait for its socket for a while.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kHandOverMs) {
        // quit() has no effect before the event loop runs, so a termination signal during the wait
        // is noticed here instead and ends the launch with status 0.
        if (TerminationSignals::received()) return 0;
        switch (instance.claim()) {
        case SingleInstance::Claim::First:
            return -1;
        case SingleInstance::Claim::Unavailable:
            std::fprintf(stderr, "Dustpan runs without a check for another instance: %s\n",
                         platform::Console::escaped((folderProblem.isEmpty() ? QStringLiteral("cannot lock ") + instance.lockPath()
                                                                             : folderProblem)
                                                        .toLocal8Bit()
                                                        .toStdString())
                             .c_str());
            return -1;
        case SingleInstance::Claim::Running:
            // The break leaves only the switch: after a failed notification the loop pauses and
            // claims again, so this launch can still become the first if the holder has ended
            // meanwhile.
            if (instance.notifyRunningInstance(request, token)) return 0;
            break;
        }
        QThread::msleep(kHandOverPauseMs);
    }
    std::fprintf(stderr, "Dustpan is running already but does not answer on %s\n",
                 platform::Console::escaped(instance.socketPath().toLocal8Bit().toStdString()).c_str());
    return 1;
}

}  // namespace

// The popover is made without a parent, so the destructor has to delete it; the pump and the tray
// icon are children that QObject frees.
AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent),
      pump_(new ui::MainQueuePump(platform::MainQueue::shared(), std::chrono::milliseconds(4), this)),
      statusItem_(new QSystemTrayIcon(this)),
      popover_(new Popover),
      dockMenu_(std::make_unique<QMenu>(QStringLiteral("MyMenu"))) {
    dockMenu_->setTitle(QStringLiteral("MyMenu"));
}

AppDelegate::~AppDelegate() {
    // The monitor goes first because its callback uses popover_. The guarded pointers make the
    // deletes harmless when a widget is gone already.
    eventMonitor.reset();
    delete popover_.data();
    delete window_.data();
}

// Null when the popover is gone, and also when its controller is missing or of another type.
graphs::StatusViewController* AppDelegate::statusViewController() const {
    return popover_ ? qobject_cast<graphs::StatusViewController*>(popover_->contentViewController()) : nullptr;
}

void AppDelegate::setMainWindow(MainWindow* window) { window_ = window; }
MainWindow* AppDelegate::mainWindow() const { return window_; }
Popover* AppDelegate::popover() const { return popover_; }

void AppDelegate::applicationDidFinishLaunching() {
    statusItem_->setIcon(look::NamedImage::icon("Status"));
    statusItem_->setToolTip(QStringLiteral("Dustpan"));
    connect(statusItem_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) togglePopover();
    });
    buildTrayMenu();

    auto* status = qobject_cast<graphs::StatusViewController*>(
        ui::Storyboard::main().instantiateController(QStringLiteral("StatusViewController")));
    if (!status) status = new graphs::StatusViewController;
    popover_->setContentViewController(status);

    // The callback is handed to the monitor, so it holds a guarded pointer and does nothing once
    // the delegate is destroyed.
    QPointer<AppDelegate> self(this);
    eventMonitor = std::make_unique<graphs::EventMonitor>(graphs::EventMonitor::LeftMouseDown, [self](const QEvent*) {
        if (!self || !self->popover_ || !self->popover_->isShown()) return;
        self->closePopover();
        // Started only when the monitor closed a shown popover, so other clicks do not hold back a
        // later toggle.
        self->closedByMonitor_.start();
    });
    eventMonitor->start();
    if (QSystemTrayIcon::isSystemTrayAvailable()) statusItem_->show();
}

void AppDelegate::buildTrayMenu() {
    trayMenu_ = std::make_unique<QMenu>();
    QAction* open = trayMenu_->addAction(QStringLiteral("Open Dustpan"));
    connect(open, &QAction::triggered, this, [] { ui::Windows::bringMainWindowsForward(); });
    trayMenu_->addSeparator();
    QAction* quit = trayMenu_->addAction(QStringLiteral("Quit"));
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
    // The tray icon does not take ownership of its menu, so trayMenu_ has to keep it alive.
    statusItem_->setContextMenu(trayMenu_.get());
}

// A press on the icon closes the popover through the monitor and then arrives here as a trigger.
// If that comes 120 ms later, 120 < 400 leaves the popover closed and clears the timer, so the
// next click opens it. A trigger after 500 ms counts as a new click and opens it at once.
void AppDelegate::togglePopover() {
    if (popover_->isShown()) {
        closePopover();
    } else if (closedByMonitor_.isValid() && closedByMonitor_.elapsed() < kSameClickMs) {
        closedByMonitor_.invalidate();
    } else {
        showPopover();
    }
}

void AppDelegate::showPopover() { popover_->showRelativeTo(statusItem_->geometry()); }

void AppDelegate::closePopover() { popover_->performClose(); }

bool AppDelegate::hasVisibleWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The type is compared exactly, so dialogs, popups and tool windows do not count.
        if (window->isVisible() && window->windowType() == Qt::Window && !window->isMinimized()) return true;
    }
    return false;
}

bool AppDelegate::applicationShouldHandleReopen(bool visibleWindows) {
    if (!visibleWindows) ui::Windows::bringMainWindowsForward();
    return true;
}

// These slots drop the result of open, so an entry without a usable address makes the action do
// nothing.
void AppDelegate::helpAction() { LinkAction::open("help_link"); }
void AppDelegate::feedbackAction() { LinkAction::open("feedback_link"); }
void AppDelegate::checkForUpdateAction() { LinkAction::open("checkForUpdate_link"); }
void AppDelegate::whatsNewAction() { LinkAction::open("whatsnew_link"); }
void AppDelegate::fackbookAction() { LinkAction::open("facebook_link"); }

void AppDelegate::launchedAgain(const QByteArray& activationToken) {
    // The reopen, and more: no desktop raises a running program for a new launch, so a
    // covered window comes forward too, not only a hidden or minimised one.
    ui::Windows::bringMainWindowsForward(activationToken);
}

int AppDelegate::run(QApplication& application, const QByteArray& launchToken) {
    TerminationSignals terminations;
    connect(&terminations, &TerminationSignals::terminationRequested, qApp, &QCoreApplication::quit);
    QApplication::setApplicationName(QStringLiteral("Dustpan"));
    QGuiApplication::setDesktopFileName(QStringLiteral("dustpan"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(look::NamedImage::icon("dustpan"));

    // Checked before the instance is claimed, so a launch that cannot load its catalogue ends with
    // status 1 and sends no request to a running one.
    const engine::CatalogueResult catalogue = engine::ModuleInfo::loadBundleCatalogue();
    if (!catalogue.ok()) {
        std::fprintf(stderr, "%s\n", platform::Console::escaped(catalogue.error).c_str());
        // The message holds paths: plain text, never markup.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Dustpan"), QString::fromStdString(catalogue.error),
                        QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 1;
    }

    // "--popover" opens the statistics popover, also where the desktop shows no tray.
    const bool popover = CommandLine::parse(QApplication::arguments()).popover();
    const SingleInstance::Request request = popover ? SingleInstance::Request::Popover : SingleInstance::Request::Reopen;
    QString problem;
    // Declared before the delegate and therefore destroyed after it, so the sender of the signals
    // connected below outlives their receiver.
    SingleInstance instance(SingleInstance::privateFolder(&problem));
    if (const int ended = handOverOrClaim(instance, request, launchToken, problem); ended >= 0) return ended;

    registerMainStoryboard();
    AppDelegate delegate;
    connect(&instance, &SingleInstance::reopenRequested, &delegate, &AppDelegate::launchedAgain);
    connect(&instance, &SingleInstance::popoverRequested, &delegate, &AppDelegate::showPopover);
    delegate.setMainWindow(instantiateMainWindow());
    delegate.applicationDidFinishLaunching();
    // Without a tray nothing would be left to quit from once the window is closed.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) QApplication::setQuitOnLastWindowClosed(true);
    // The window is null when the storyboard gives no window content; the tray and the popover
    // still work then.
    if (delegate.mainWindow()) delegate.mainWindow()->show();
    if (popover) delegate.showPopover();
    const int status = application.exec();
    delegate.applicationWillTerminate();
    return status;
}

}  // namespace app
