#pragma once

namespace app {

class MainWindow;

// Registers the "Main" storyboard's controllers: the window content ("ViewController") with
// its frame ("ContainerViewController") and toolbar, the tab view controller with the
// dashboard, the module-1 overview and detail and the more-tools tab, and the
// "OverviewViewController" and "DetailViewController" the tab framework makes on demand.
void registerMainStoryboard();

// The main window, identified "mainWindow", with its whole controller hierarchy.
MainWindow* instantiateMainWindow();

}  // namespace app
