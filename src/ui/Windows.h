#pragma once

#include <QByteArray>

#include <functional>

class QWindow;

namespace ui {

// The application's windows as the delegate and the popover reach them.
class Windows {
public:
    // Brings every window identified "mainWindow" to the front: shown, restored, raised and
    // asked to become active, with the desktop's token for that when a launch brought one.
    static void bringMainWindowsForward(const QByteArray& activationToken = {});

    // The last step, asking the window system to make a window active. Tests that run
    // without a window manager replace it; an empty one puts the platform's back.
    using Activation = std::function<void(QWindow* window, const QByteArray& token)>;
    static void setActivation(Activation activation);
    // The platform's: on Wayland the token goes through XDG_ACTIVATION_TOKEN, which Qt reads
    // when it asks the compositor; on X11 it is the startup id that ends the launch feedback.
    static void requestActivation(QWindow* window, const QByteArray& token);
};

}  // namespace ui
