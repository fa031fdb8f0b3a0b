// The real window as a screen reader and a keyboard meet it: labels read as they show, and
// Enter or Return pressing a focused button.
#include "TabsWindow.h"
#include "guisupport/UrlRecorder.h"

#include "app/MainWindow.h"
#include "ui/RunRegistry.h"
#include "ui/TabViewController.h"
#include "ui/TabViewSwitchController.h"
#include "look/UIUtil.h"
#include "tabs/CategoryDD.h"
#include "tabs/DashboardViewController.h"
#include "tabs/DetailViewController.h"
#include "tabs/OverviewViewController.h"
#include "tabs/TickCellView.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using tabs::DashboardViewController;
using tabs::DetailViewController;
using tabs::OverviewViewController;
using tabstest::runUntil;
using tabstest::TabsWindow;

using Misreads = std::vector<std::string>;

// Every label of the window and of every tab that shows a text but is read as something
// else, or carries a fixed name that a later text would leave behind, as "read | shown".
Misreads misreadLabels(TabsWindow& w) {
    // isViewLoaded() is asked first because view() would build the view of a tab nobody has
    // opened.
    QList<QWidget*> roots = {&w.window()};
    for (ui::BaseViewController* tab : w.tabs().childViewControllers())
        if (tab->isViewLoaded()) roots.append(tab->view());
    Misreads out;
    // A tab's view can also sit under the window's own widget tree, so the same label may be found
    // from two roots; the set has it judged once.
    QSet<QLabel*> seen;
    for (QWidget* root : roots)
        for (QLabel* label : root->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || seen.contains(label)) continue;
            seen.insert(label);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
            // A label without an accessible interface yields an empty name here, which differs
            // from its text and so counts as a misread.
            const QString read = iface ? iface->text(QAccessible::Name) : QString();
            if (read != label->text() || !label->accessibleName().isEmpty())
                out.push_back(label->objectName().toStdString() + ": " + read.toStdString() + " | " +
                              label->text().toStdString());
        }
    return out;
}

// Presses the tab's own Scan button and waits until its scan is done.
bool scanByItsButton(DashboardViewController& d) {
    // The click only starts the scan; the wait keeps the event loop turning so that its reports
    // can arrive. The dashboard counts finished modules, and 3 is taken as the end. False means
    // that the 30 seconds ran out.
    QTest::mouseClick(tabstest::outlet<QPushButton>(d, "scanBTN"), Qt::LeftButton);
    return runUntil([&] { return d.doneModuleNumber() == 3; });
}
// The overview scans a single module, so its own status is watched instead of a count, with 1
// standing for a finished scan.
bool scanByItsButton(OverviewViewController& o) {
    QTest::mouseClick(tabstest::outlet<QPushButton>(o, "scanBTN"), Qt::LeftButton);
    return runUntil([&] { return o.scanStatus() == 1; });
}

// Switching first makes sure that the tab is registered and current before it is looked up by
// identifier.
DetailViewController& openDetail(TabsWindow& w) {
    w.dashboard().switchTabTo(QStringLiteral("systemJunkDetail"));
    auto* detail = qobject_cast<DetailViewController*>(w.tab(QStringLiteral("systemJunkDetail")));
    EXPECT_NE(detail, nullptr);
    return *detail;
}

// Ticks the first category by its box and cleans it, answering the confirmation with "Confirm".
void cleanFirstCategory(DetailViewController& detail) {
    auto* cell = qobject_cast<tabs::TickCellView*>(detail.categoryView->itemDelegate());
    ASSERT_NE(cell, nullptr);
    // visualRect() gives viewport coordinates and checkRect() narrows them to the box, so the
    // click goes to the viewport and not to the list view itself.
    const QRect row = detail.categoryView->visualRect(detail.categoryDD->index(0, 0));
    QTest::mouseClick(detail.categoryView->viewport(), Qt::LeftButton, {}, cell->checkRect(row).center());
    // The answer is queued before the click that opens the question: a modal box running its own
    // event loop keeps mouseClick() from returning until it is closed, and the timer fires inside
    // that loop.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        look::UIUtil::confirmButton(*box)->click();
    });
    QTest::mouseClick(detail.CleanButton, Qt::LeftButton);
    // The clean counts as over once the registry stops reporting module 1 as running. A failed
    // ASSERT here leaves this helper only; the calling test goes on to its own checks.
    ASSERT_TRUE(runUntil([] { return !ui::RunRegistry::shared().isRunning(1); }));
}

// One window passes through four states: new, dashboard scanned, module 1 scanned from its
// overview, and first category cleaned. The labels are read again after each, so a name that
// stayed behind when its text changed is caught at the step that changed it. The clean comes last
// because it works on what the scans found.
TEST(WindowAccessibility, EveryLabelIsReadAsItShowsAfterAScanAndAfterAClean) {
    TabsWindow w;
    // Comparing with an empty list, not just testing for emptiness, makes a failure print the
    // labels at fault.
    EXPECT_EQ(misreadLabels(w), Misreads{});

    DashboardViewController& d = w.dashboard();
    ASSERT_TRUE(scanByItsButton(d));
    EXPECT_TRUE(tabstest::outlet<QLabel>(d, "pathLabel")->text().startsWith("Scanning Completed! "));
    EXPECT_EQ(misreadLabels(w), Misreads{});

    OverviewViewController& o = w.overview();
    ASSERT_TRUE(scanByItsButton(o));
    EXPECT_FALSE(tabstest::outlet<QLabel>(o, "overviewTitle")->text().isEmpty());
    EXPECT_FALSE(tabstest::outlet<QLabel>(o, "overviewDescription")->text().isEmpty());
    EXPECT_TRUE(tabstest::outlet<QLabel>(o, "pathLabel")->text().startsWith("Scanning Completed! "));
    EXPECT_EQ(misreadLabels(w), Misreads{});

    DetailViewController& detail = openDetail(w);
    cleanFirstCategory(detail);
    EXPECT_TRUE(detail.progressLabel->text().endsWith(" Free Up")) << detail.progressLabel->text().toStdString();
    EXPECT_EQ(misreadLabels(w), Misreads{});
}

// Enter (keypad) and Return on each button of the window press it once, as a click does.
TEST(WindowKeys, EnterAndReturnPressTheFocusedButton) {
    struct Case {
        const char* what;
        // Brings the button on screen as a user reaches it.
        std::function<QPushButton*(TabsWindow&)> reach;
    };
    // Each case gets a new window, so one that needs scan results has to produce them itself;
    // afterScan does that before the button is looked up.
    const auto dashboardButton = [](const char* name, bool afterScan) {
        return [name, afterScan](TabsWindow& w) {
            DashboardViewController& d = w.dashboard();
            if (afterScan) {
                // EXPECT and not ASSERT, because a failing ASSERT returns no value and this lambda
                // has to return a button.
                EXPECT_TRUE(scanByItsButton(d));
            }
            return tabstest::outlet<QPushButton>(d, name);
        };
    };
    const auto overviewButton = [](const char* name, bool afterScan) {
        return [name, afterScan](TabsWindow& w) {
            OverviewViewController& o = w.overview();
            if (afterScan) {
                EXPECT_TRUE(scanByItsButton(o));
                // Brings the overview back on screen, whichever tab the finished scan left there,
                // since the button must be visible when the key is pressed.
                o.switchTabTo(QStringLiteral("systemJunkOverview"));
            }
            return tabstest::outlet<QPushButton>(o, name);
        };
    };
    // One widget can serve two cases: the overview's scanBTN is Scan before a scan and Review
    // after it, when rescanBTN offers the new scan.
    const Case cases[] = {
        {"Scan on the dashboard", dashboardButton("scanBTN", false)},
        {"Re-Scan on the dashboard", dashboardButton("scanBTN", true)},
        {"Review on the dashboard", dashboardButton("junkReview", true)},
        {"Scan on the overview", overviewButton("scanBTN", false)},
        {"Review on the overview", overviewButton("scanBTN", true)},
        {"Re-Scan on the overview", overviewButton("rescanBTN", true)},
        {"Back", [](TabsWindow& w) { return openDetail(w).BackButton; }},
        {"Clean", [](TabsWindow& w) { return openDetail(w).CleanButton; }},
        {"Help", [](TabsWindow& w) { return w.window().findChild<QPushButton*>(QStringLiteral("helpBTN")); }},
    };
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter with the keypad
    // modifier, so handling one does not cover the other.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Return, Qt::NoModifier},
                                                              {Qt::Key_Enter, Qt::KeypadModifier}};
    // Nine buttons with two keys each make 18 rounds, every one on its own window, so no press can
    // change the state that the next one starts from.
    for (const Case& c : cases)
        for (const auto& [key, modifiers] : keys) {
            SCOPED_TRACE(std::string(c.what) + (key == Qt::Key_Return ? ", Return" : ", Enter"));
            // Declared ahead of the window, so it is in place while the window is built and is
            // destroyed after it.
            guitest::UrlRecorder browser;
            TabsWindow w;
            QPushButton* button = c.reach(w);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
            button->setFocus();
            // Attached only after reach() has run, so that the clicks it made on the same button,
            // such as the first scan before a Re-Scan, are not counted.
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            // A press that asks a question is answered "Cancel".
            QTimer::singleShot(0, [] {
                // A press that opens no box leaves the modal widget null, and the timer then does
                // nothing.
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
            });
            QTest::keyClick(button, key, modifiers);
            EXPECT_EQ(clicked.count(), 1);
            // A press may have started a scan. Modules 0 to 4, the five catalogue entries, must
            // all be idle before the next round builds a new window.
            runUntil([] {
                for (int module = 0; module < 5; ++module)
                    if (ui::RunRegistry::shared().isRunning(module)) return false;
                return true;
            });
        }
}

}  // namespace
