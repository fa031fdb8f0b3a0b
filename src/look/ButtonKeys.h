#pragma once

#include <QObject>

namespace look {

// Enter and Return press a focused push or tool button, as Space does. Qt does it only for a
// dialog's default buttons; a desktop user expects it of every button. One filter on the
// application covers every button of every window.
class ButtonKeys : public QObject {
    Q_OBJECT
public:
    // Puts the filter on the running application, once; done at every application's start.
    static void install();

    // A key event that reaches a button (the focused widget) and presses it: clicks it and
    // returns true.
    static bool press(QObject* target, QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace look
