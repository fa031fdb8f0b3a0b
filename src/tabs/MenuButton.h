#pragma once

#include <QToolButton>

namespace tabs {

// A tool button whose whole face opens its menu. For a screen reader the menu is the
// button's child, so the menu and its items are in the window's accessibility tree.
class MenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit MenuButton(QWidget* parent = nullptr);
};

}  // namespace tabs
