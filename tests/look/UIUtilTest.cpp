/*
 * Checks the helpers that put a title, font and colours from a style record on buttons, menus and
 * labels, then the confirmation dialog and the font lookup. The styling tests build a record,
 * apply it to a fresh widget and read back its palette, font and text. The dialog tests either
 * inspect a box that is never run, or run it modally while a queued callback plays the user.
 */
#include "look/NSFontExt.h"
#include "look/UIUtil.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using look::MyUI;
using look::UIUtil;

namespace {

// Fixes the font (14 pixels) and an opaque orange text colour, and leaves the background open:
// balpha is its opacity and bred its red part, with green and blue at 0.
MyUI record(double balpha, double bred = 0) { return MyUI("Arial", 14, 12, 255, 128, 0, 1, bred, 0, 0, balpha); }

TEST(UIUtilButton, TitleFontAndTextColour) {
    QPushButton button;
    UIUtil::setBtnAttribute(&button, "Scan", record(0));
    EXPECT_EQ(button.text(), "Scan");
    // The record asks for Arial; the font lookup gives the installed face that stands in for it.
    EXPECT_EQ(button.font().family(), "Liberation Sans");
    EXPECT_EQ(button.font().pixelSize(), 14);
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(255, 128, 0));
}

// A background is applied only when balpha > 0; otherwise the one before stays.
TEST(UIUtilButton, BackgroundOnlyWhenOpaqueEnoughAndKeptOtherwise) {
    QPushButton button;
    const QColor original = button.palette().color(QPalette::Button);

    // Red is 255 here but the opacity is 0, so the colour must be ignored and the widget must not
    // start filling its background.
    UIUtil::setBtnAttribute(&button, "Clean", record(0, 255));
    EXPECT_EQ(button.palette().color(QPalette::Button), original);
    EXPECT_FALSE(button.autoFillBackground());

    UIUtil::setBtnAttribute(&button, "Clean", record(0.5, 255));
    const QColor half = button.palette().color(QPalette::Button);
    EXPECT_EQ(half.red(), 255);
    // QColor stores alpha as a 16-bit integer, so 0.5 comes back as about 0.500008 and an exact
    // comparison would fail.
    EXPECT_NEAR(half.alphaF(), 0.5, 1e-4);
    EXPECT_TRUE(button.autoFillBackground());

    // Opacity 0 means leave alone, not clear: the half-transparent red from the step before has to
    // survive.
    UIUtil::setBtnAttribute(&button, "Clean", record(0, 0));
    EXPECT_EQ(button.palette().color(QPalette::Button), half);
    EXPECT_TRUE(button.autoFillBackground());
}

// A name that is empty or equal to the old title follows the new title, so "Scan" turns into
// "42%". A name that says something else, such as "Review system junk", was set on purpose and
// stays.
TEST(UIUtilButton, AccessibleNameFollowsTheTitleUnlessItIsItsOwn) {
    QPushButton scan("Scan");
    scan.setAccessibleName("Scan");
    UIUtil::setBtnAttribute(&scan, "42%", record(0));
    EXPECT_EQ(scan.accessibleName(), "42%");
    QPushButton unnamed;
    UIUtil::setBtnAttribute(&unnamed, "Review", record(0));
    EXPECT_EQ(unnamed.accessibleName(), "Review");
    QPushButton review("Review");
    review.setAccessibleName("Review system junk");
    UIUtil::setBtnAttribute(&review, "Review", record(0));
    EXPECT_EQ(review.accessibleName(), "Review system junk");
}

TEST(UIUtilMenu, ActionAndPullDownTitles) {
    QAction action;
    // An opaque red background is passed on purpose: the last check of this test shows that a menu
    // button does not take it.
    UIUtil::setMenuAttribute(&action, "Sort By", record(1, 255));
    EXPECT_EQ(action.text(), "Sort By");
    EXPECT_EQ(action.font().pixelSize(), 14);

    QToolButton pullDown;
    const QColor background = pullDown.palette().color(QPalette::Button);
    UIUtil::setMenuAttribute(&pullDown, "Sort By", record(1, 255));
    EXPECT_EQ(pullDown.text(), "Sort By");
    EXPECT_EQ(pullDown.palette().color(QPalette::ButtonText), QColor(255, 128, 0));
    EXPECT_EQ(pullDown.palette().color(QPalette::Button), background);  // menus get no background
}

TEST(UIUtilText, AScreenReaderReadsTheTextTheLabelShows) {
    QLabel label;
    label.setAccessibleName("Scan status");  // a fixed name would hide what the label says
    // One label is used for all rounds, so each text replaces the one before; the last round shows
    // that an empty text leaves nothing of the earlier path to be read out.
    for (const char* text : {"Scanning Completed! 3 KB File Found", "/home/Tom & Jerry/<b>x</b>", ""}) {
        UIUtil::setTextAttribute(&label, text, record(0));
        // With no name of its own, the label's accessible interface falls back to the displayed
        // text, which the query below confirms.
        EXPECT_TRUE(label.accessibleName().isEmpty()) << text;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&label);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(text));
    }
}

TEST(UIUtilText, SetsTitleOrRestylesTheCurrentText) {
    QLabel label;
    label.setAlignment(Qt::AlignRight);
    UIUtil::setTextAttribute(&label, "System Junk", record(0));
    EXPECT_EQ(label.text(), "System Junk");
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 128, 0));
    EXPECT_EQ(label.font().pixelSize(), 14);

    MyUI other("Times-Roman", 9, 12, 0, 0, 255, 0.5, 0, 0, 0, 0);
    // The overload without a title changes only the look: the text set above and the right
    // alignment have to come through it.
    UIUtil::setTextAttribute(&label, other);
    EXPECT_EQ(label.text(), "System Junk");
    EXPECT_EQ(label.font().family(), "Liberation Serif");
    EXPECT_EQ(label.font().pixelSize(), 9);
    const QColor text = label.palette().color(QPalette::WindowText);
    // rgb() leaves the opacity out, so the colour is compared here and the alpha on its own below.
    EXPECT_EQ(text.rgb(), QColor(0, 0, 255).rgb());
    EXPECT_NEAR(text.alphaF(), 0.5, 1e-4);
    EXPECT_EQ(label.alignment(), Qt::AlignRight);

    // Restyling a label that has no text must not invent one.
    QLabel empty;
    UIUtil::setTextAttribute(&empty, other);
    EXPECT_TRUE(empty.text().isEmpty());
}

TEST(UIUtilText, TextFromFilesIsShownAsPlainTextNeverAsMarkup) {
    // A file named like markup must show its name, not bold text or a link.
    for (const QString& name : {QString("<b>x</b>"), QString("<a href=\"file:///etc\">y</a>"), QString("a &amp; b")}) {
        QLabel label;
        UIUtil::setTextAttribute(&label, name, record(0));
        EXPECT_EQ(label.textFormat(), Qt::PlainText);
        EXPECT_EQ(label.text(), name);
        // The second way in: the text is already on the label, whose default format guesses
        // whether it is markup. Restyling alone has to switch that guess off.
        QLabel restyled;
        restyled.setText(name);
        UIUtil::setTextAttribute(&restyled, record(0));
        EXPECT_EQ(restyled.textFormat(), Qt::PlainText);
        // Shown as the characters themselves: wider than the markup would render.
        QLabel rich;
        // With the same font on both labels, a difference in width comes from the format:
        // "<b>x</b>" is eight characters as plain text but a single bold x as markup, and "a &amp;
        // b" is nine against five.
        rich.setFont(restyled.font());
        rich.setTextFormat(Qt::RichText);
        rich.setText(name);
        EXPECT_GT(restyled.sizeHint().width(), rich.sizeHint().width()) << name.toStdString();
    }
}

// Finds a button by its exact title and gives the first match, or null when no button has it.
QAbstractButton* button(const QMessageBox& box, const QString& title) {
    for (QAbstractButton* b : box.buttons())
        if (b->text() == title) return b;
    return nullptr;
}

TEST(UIUtilConfirmation, CancelFirstAndTheDefaultAndEscapeButton) {
    auto box = UIUtil::makeConfirmation("Confirmation?", "Are you sure to delete selected files?");
    EXPECT_EQ(box->text(), "Confirmation?");
    EXPECT_EQ(box->informativeText(), "Are you sure to delete selected files?");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    ASSERT_EQ(box->buttons().size(), 2);
    QAbstractButton* cancel = button(*box, "Cancel");
    QAbstractButton* confirm = button(*box, "Confirm");
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(confirm, nullptr);
    // The helper has to pick out the accepting button, since the click in the table further down
    // goes through it.
    EXPECT_EQ(UIUtil::confirmButton(*box), confirm);
    // Cancel first, Confirm second, as the desktop lays out a dismiss and an accept button.
    EXPECT_EQ(box->buttonRole(cancel), QMessageBox::RejectRole);
    EXPECT_EQ(box->buttonRole(confirm), QMessageBox::AcceptRole);
    // Return and Escape both lead to Cancel, so a key pressed without thought deletes nothing.
    EXPECT_EQ(box->defaultButton(), cancel);
    EXPECT_EQ(box->escapeButton(), cancel);
}

// Runs the confirmation and, once it is up, acts on it as a user would.
bool answer(const std::function<void(QMessageBox&)>& act) {
    // Queued before the dialog opens, because dialogOKCancel does not return until the box is
    // closed. The timer fires inside the dialog's own event loop, when the box is already the
    // active modal widget.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
    return UIUtil::dialogOKCancel("Confirmation?", "Are you sure to delete selected files?");
}

// Only the press is sent, as dialogs act on Return and Escape at that point. It goes to the box
// itself rather than to a button, so the box's default and escape buttons decide the outcome.
void press(QMessageBox& box, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&box, &down);
}

// Each way of leaving the box runs a dialog of its own. Return gives false because Cancel is the
// default button, and closing the window counts as a refusal too.
TEST(UIUtilConfirmation, TrueOnlyForConfirm) {
    struct Case {
        const char* how;
        std::function<void(QMessageBox&)> act;
        bool expected;
    };
    const Case cases[] = {
        {"Confirm clicked", [](QMessageBox& box) { UIUtil::confirmButton(box)->click(); }, true},
        {"Cancel clicked", [](QMessageBox& box) { button(box, "Cancel")->click(); }, false},
        {"Return pressed", [](QMessageBox& box) { press(box, Qt::Key_Return); }, false},
        {"Escape pressed", [](QMessageBox& box) { press(box, Qt::Key_Escape); }, false},
        {"closed", [](QMessageBox& box) { box.close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(answer(c.act), c.expected);
    }
}

TEST(NSFontExt, GraphFontsInPixels) {
    EXPECT_EQ(look::NSFontExt::barChartLegendNameFont().pixelSize(), 11);
    EXPECT_TRUE(look::NSFontExt::barChartLegendNameFont().bold());
    EXPECT_EQ(look::NSFontExt::barChartLegendSizeTextFont().pixelSize(), 11);
    EXPECT_FALSE(look::NSFontExt::barChartLegendSizeTextFont().bold());
    EXPECT_EQ(look::NSFontExt::pieChartLegendFont().pixelSize(), 9);
}

// Sizes are rounded to whole pixels, 12.6 to 13. Qt refuses a pixel size of 0, so that becomes 1,
// and a size that is not a number falls back to 12.
TEST(NSFontExt, ThemeFacesMapToInstalledOnesAndSizesStayUsable) {
    EXPECT_EQ(look::NSFontExt::fontWithName("Arial", 12).family(), "Liberation Sans");
    EXPECT_EQ(look::NSFontExt::fontWithName("Times-Roman", 12).family(), "Liberation Serif");
    EXPECT_EQ(look::NSFontExt::fontWithName("DejaVu Sans", 12.6).pixelSize(), 13);
    EXPECT_EQ(look::NSFontExt::fontWithName("Arial", 0).pixelSize(), 1);
    EXPECT_EQ(look::NSFontExt::fontWithName("Arial", std::nan("")).pixelSize(), 12);
}

}  // namespace
