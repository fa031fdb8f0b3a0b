/*
 * Watches the application's key events through one filter and turns a plain Return or Enter on a
 * push or tool button into a click. press() makes the whole decision, and a true result from it
 * ends the event's delivery, so the button never sees that key.
 */
#include "look/ButtonKeys.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace look {

namespace {

const char* const kFilterName = "buttonKeys";

}  // namespace

void ButtonKeys::install() {
    QCoreApplication* app = QCoreApplication::instance();
    // The filter is a named child of the application, so a second call finds it and adds none; two
    // filters would be two chances to click.
    if (!app || app->findChild<ButtonKeys*>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly)) return;
    auto* filter = new ButtonKeys(app);
    filter->setObjectName(QLatin1String(kFilterName));
    app->installEventFilter(filter);
}

bool ButtonKeys::press(QObject* target, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Key_Enter is the keypad's key and comes with KeypadModifier, hence the one bit masked out of
    // the modifier test below.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // A held key presses once; with a modifier it is some other command's.
    if (key->isAutoRepeat() || (key->modifiers() & ~Qt::KeypadModifier)) return false;
    auto* button = qobject_cast<QAbstractButton*>(target);
    if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))) return false;
    // A dialog's buttons keep Qt's own default-button rule.
    if (qobject_cast<QDialog*>(button->window())) return false;
    if (!button->isEnabled()) return false;
    button->click();
    return true;
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event) {
    return press(watched, event) || QObject::eventFilter(watched, event);
}

}  // namespace look
