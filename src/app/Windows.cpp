/*
 * Restores the main windows, found by object name, and raises them.
 */
#include "app/Windows.h"

#include <QApplication>
#include <QWidget>

namespace app {

void Windows::bringMainWindowsForward() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String("mainWindow")) continue;
        // Clears just the minimized bit, so a maximized window stays maximized.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    }
}

}  // namespace app
