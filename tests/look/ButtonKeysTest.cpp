/*
 * Sends real key events to real widgets and counts the clicked signals that follow. The first test
 * expects the filter to be on the application already, the second runs a table of button kinds,
 * keys and modifiers, and the last checks that a dialog's own handling of Return still wins.
 */
#include "look/ButtonKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ButtonKeys, TheFilterIsOnTheApplicationFromItsStart) {
    // Direct children only: the filter has to belong to the application itself, and the count
    // below uses the same search.
    EXPECT_NE(QCoreApplication::instance()->findChild<look::ButtonKeys*>(QString(), Qt::FindDirectChildrenOnly),
              nullptr);
    look::ButtonKeys::install();  // a second install adds no second filter
    EXPECT_EQ(QCoreApplication::instance()->findChildren<look::ButtonKeys*>(QString(), Qt::FindDirectChildrenOnly).size(),
              1);
}

TEST(ButtonKeys, EnterAndReturnPressAButtonAsSpaceDoes) {
    enum Kind { Push, Tool, Check };
    struct Case {
        const char* what;
        Kind kind;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool enabled;
        // An exact count, so a key handled twice, by the filter and by the button itself, would
        // give 2 and fail.
        int clicks;
    };
    const Case cases[] = {
        {"Return on a push button", Push, Qt::Key_Return, Qt::NoModifier, true, 1},
        {"Enter on a push button", Push, Qt::Key_Enter, Qt::KeypadModifier, true, 1},
        {"Space on a push button", Push, Qt::Key_Space, Qt::NoModifier, true, 1},
        {"Return on a tool button", Tool, Qt::Key_Return, Qt::NoModifier, true, 1},
        {"Enter on a tool button", Tool, Qt::Key_Enter, Qt::KeypadModifier, true, 1},
        {"Return on a disabled button", Push, Qt::Key_Return, Qt::NoModifier, false, 0},
        {"Ctrl+Return is another command", Push, Qt::Key_Return, Qt::ControlModifier, true, 0},
        {"Return on a tick box is no press", Check, Qt::Key_Return, Qt::NoModifier, true, 0},
        {"another key", Push, Qt::Key_A, Qt::NoModifier, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        // Declared after the window so that it is destroyed first and leaves its parent; in the
        // other order the window would delete the button and this pointer would delete it again.
        std::unique_ptr<QAbstractButton> button;
        if (c.kind == Push)
            button = std::make_unique<QPushButton>("Scan", &window);
        else if (c.kind == Tool)
            button = std::make_unique<QToolButton>(&window);
        else
            button = std::make_unique<QCheckBox>("Tick", &window);
        button->setEnabled(c.enabled);
        window.show();
        button->setFocus();
        QSignalSpy clicked(button.get(), &QAbstractButton::clicked);
        // Sends a press and a release. Qt buttons click on the release of Space, so a press alone
        // would give 0 for that row.
        QTest::keyClick(button.get(), c.key, c.modifiers);
        EXPECT_EQ(clicked.count(), c.clicks);
    }
}

TEST(ButtonKeys, ADialogKeepsItsDefaultButton) {
    QDialog dialog;
    auto* other = new QPushButton("Other", &dialog);
    // Push buttons in a dialog are auto-default unless told otherwise, and Return would then press
    // this one instead of the default.
    other->setAutoDefault(false);
    auto* chosen = new QPushButton("Default", &dialog);
    chosen->setDefault(true);
    dialog.show();
    QSignalSpy otherClicks(other, &QAbstractButton::clicked);
    QSignalSpy chosenClicks(chosen, &QAbstractButton::clicked);
    // Qt's rule: Return on a button that is not auto-default presses the default one.
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(otherClicks.count(), 0);
    EXPECT_EQ(chosenClicks.count(), 1);
}

}  // namespace
