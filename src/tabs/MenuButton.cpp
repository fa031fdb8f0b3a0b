/*
 * Gives MenuButton an accessible interface in which its menu is the single child. Constructing the
 * first button registers a factory with QAccessible, and Qt calls that factory when a client asks
 * about a widget. The interface keeps no state of its own: menu, text and enabled state are read
 * from the button on each call, so a menu set or removed later is picked up.
 */
#include "tabs/MenuButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>

namespace tabs {

namespace {

// Qt's own tool button lists a menu as its child only when the button is split in two.
class MenuButtonAccessible : public QAccessibleWidget {
public:
    explicit MenuButtonAccessible(MenuButton* button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    MenuButton* button() const { return static_cast<MenuButton*>(object()); }
    QMenu* menu() const { return button()->menu(); }

    int childCount() const override { return menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && menu() ? QAccessible::queryAccessibleInterface(menu()) : nullptr;
    }
    // Must agree with childCount and child: the menu is index 0, and anything else, or a button
    // without a menu, gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && menu() && child->object() == menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) text = button()->text();
        return text;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = menu() != nullptr;
        state.pressed = button()->isDown();
        return state;
    }

    // Offers one of the two actions, by whether there is a menu, and neither while disabled;
    // doAction tests the same conditions, so the two must change together.
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (button()->isEnabled()) names.prepend(menu() ? showMenuAction() : pressAction());
        return names;
    }
    void doAction(const QString& action) override {
        if (!button()->isEnabled()) return;
        // The menu runs its own loop; the caller on the bus is answered first.
        if (action == showMenuAction() && menu())
            QMetaObject::invokeMethod(button(), &QToolButton::showMenu, Qt::QueuedConnection);
        else if (action == pressAction() && !menu())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Null tells Qt to go on looking elsewhere, so other widgets keep their usual interfaces. The name
// check comes before the cast and is what makes it valid.
QAccessibleInterface* menuButtonFactory(const QString& className, QObject* object) {
    if (className != QLatin1String(MenuButton::staticMetaObject.className()) || !object ||
        !object->isWidgetType())
        return nullptr;
    return new MenuButtonAccessible(static_cast<MenuButton*>(object));
}

}  // namespace

// The static's initialiser runs once per process, so further buttons do not register the factory
// again.
MenuButton::MenuButton(QWidget* parent) : QToolButton(parent) {
    // Before anything asks for this button's interface.
    static const bool installed = (QAccessible::installFactory(&menuButtonFactory), true);
    (void)installed;
}

}  // namespace tabs
