/*
 * Brings the main windows to the front and passes the launch token along, unchanged, to the step
 * that activates each one. That step is the function kept by setActivation() or, while none is
 * set, requestActivation().
 */
#include "app/Windows.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace app {

namespace {

Windows::Activation& activation() {
    static Windows::Activation current;
    return current;
}

}  // namespace

void Windows::setActivation(Activation replacement) { activation() = std::move(replacement); }

void Windows::requestActivation(QWindow* window, const QByteArray& token) {
    if (!token.isEmpty()) {
        const QString platform = QGuiApplication::platformName();
        // The token has to be in the environment before requestActivate() is called below.
        if (platform == QLatin1String("wayland")) qputenv("XDG_ACTIVATION_TOKEN", token);
        if (platform == QLatin1String("xcb")) qputenv("DESKTOP_STARTUP_ID", token);
    }
    window->requestActivate();
}

void Windows::bringMainWindowsForward(const QByteArray& activationToken) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String("mainWindow")) continue;
        // Clears only the minimized bit, so a maximized window comes back maximized.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        // Asked after show(), since a widget has no window handle until its native window is
        // created.
        if (QWindow* handle = window->windowHandle()) {
            if (activation())
                activation()(handle, activationToken);
            else
                requestActivation(handle, activationToken);
        }
    }
}

}  // namespace app
