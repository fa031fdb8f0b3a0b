#pragma once

namespace app {

// The application's windows as the delegate and the popover reach them.
class Windows {
public:
    // Brings every window identified "mainWindow" to the front (restored, shown, raised,
    // active).
    static void bringMainWindowsForward();
};

}  // namespace app
