#pragma once

#include <QList>

namespace app {
class MainWindow;
class ViewController;
}  // namespace app

namespace ui {
class BaseViewController;
class TabViewController;
}  // namespace ui

namespace guitest {

// The whole main window as the application builds it, from the registered "Main"
// storyboard, with a fresh tab registry, no running scans and slides of length 0.
class MainWindowHarness {
public:
    MainWindowHarness();
    ~MainWindowHarness();
    MainWindowHarness(const MainWindowHarness&) = delete;
    MainWindowHarness& operator=(const MainWindowHarness&) = delete;

    app::MainWindow* window() const { return window_; }
    app::ViewController* content() const;
    ui::TabViewController* tabs() const;
    // The tab view controller's children in order.
    const QList<ui::BaseViewController*>& tabChildren() const;
    // The child at a position, as T (null when it is none or of another kind).
    template <typename T>
    T* tab(int position) const {
        const auto& children = tabChildren();
        return position >= 0 && position < children.size() ? qobject_cast<T*>(children.at(position)) : nullptr;
    }

    // Shows the window and waits until it is exposed.
    void show() const;

private:
    app::MainWindow* window_ = nullptr;
};

}  // namespace guitest
