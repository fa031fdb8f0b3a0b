/*
 * Tests cover the life cycle of a view controller, then drive a whole main window through
 * MainWindowHarness. A click in the module list switches the tab, and a switch made elsewhere
 * moves the list's selection, so both directions are checked for agreement. The tab bookkeeping,
 * vcDict and tabIndex, is static and so shared across the process; the expected indices count on
 * the four tabs that are there before a test opens another. Tests that need row positions or
 * painted pixels show the window first.
 */
#include "guisupport/BundleCopy.h"
#include "guisupport/MainWindowHarness.h"

#include "ui/BaseViewController.h"
#include "ui/CustomHighlineRowView.h"
#include "app/MainWindow.h"
#include "app/ModuleCellDelegate.h"
#include "app/ModuleListModel.h"
#include "ui/TabViewController.h"
#include "ui/TabViewSwitchController.h"
#include "app/ViewController.h"
#include "engine/ModuleInfo.h"
#include "look/UIInfo.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ui::TabViewSwitchController;

// Counts the appearance calls the view's showing and hiding make.
class CountingController : public ui::BaseViewController {
public:
    // None of these overrides calls the base version; counting is their whole effect.
    void viewDidLoad() override { ++loads; }
    void viewWillAppear() override { ++willAppear; }
    void viewDidAppear() override { ++didAppear; }
    void viewDidDisappear() override { ++didDisappear; }
    // The counters are not reset between steps, so the expectations are running totals: didAppear
    // is 2 after the second show, not 1.
    int loads = 0, willAppear = 0, didAppear = 0, didDisappear = 0;
};

TEST(BaseViewController, TheViewLoadsOnceOnFirstAccessAndAppearanceFollowsItsWindow) {
    CountingController controller;
    EXPECT_FALSE(controller.isViewLoaded());
    QWidget* view = controller.view();
    // The second access has to return the same widget without loading again, which the count of 1
    // on the next line confirms.
    EXPECT_EQ(controller.view(), view);
    EXPECT_EQ(controller.loads, 1);
    EXPECT_EQ(controller.didAppear, 0);

    QWidget window;
    // The view is never shown directly. Showing its window shows the child, and that has to be
    // enough to trigger the appearance calls. The window also becomes the view's owner and,
    // declared after the controller, is destroyed first, so the controller outlives its view.
    view->setParent(&window);
    window.show();
    EXPECT_EQ(controller.willAppear, 1);
    EXPECT_EQ(controller.didAppear, 1);
    window.hide();
    EXPECT_EQ(controller.didDisappear, 1);
    window.show();
    EXPECT_EQ(controller.didAppear, 2);
    view->hide();  // the page itself going away
    EXPECT_EQ(controller.didDisappear, 2);
    // The page went away with the previous hide, so hiding its window now must not count as a
    // second disappearance: the total stays at 2.
    window.hide();
    EXPECT_EQ(controller.didDisappear, 2);
}

TEST(BaseViewController, ChildrenKnowTheirParentAndAreOwnedByIt) {
    auto* parent = new ui::BaseViewController;
    // QPointer turns null when its object is deleted, which lets the test see the child's fate
    // after the parent is gone without touching freed memory.
    QPointer<ui::BaseViewController> child = new ui::BaseViewController;
    parent->addChildViewController(child);
    EXPECT_EQ(child->parentViewController(), parent);
    ASSERT_EQ(parent->childViewControllers().size(), 1);
    EXPECT_EQ(parent->childViewControllers().first(), child.data());
    delete parent;
    EXPECT_TRUE(child.isNull());
}

// Googletest builds a new fixture for each test, so each one gets its own harness and window. The
// helpers ask the harness anew at every call and keep no pointers.
class WindowContent : public ::testing::Test {
protected:
    app::ViewController* content() const { return harness.content(); }
    QListView* list() const { return content()->moduleView; }
    // The rectangle is in viewport coordinates, which is why clicks and screenshots below also use
    // the viewport and not the list itself.
    QRect rowRect(int row) const { return list()->visualRect(list()->model()->index(row, 0)); }
    // Sends a press and release to the middle of the row, so the selection changes by the path a
    // user's click takes. The row needs a laid-out position, so call harness.show() first.
    void click(int row) const { QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowRect(row).center()); }

    guitest::MainWindowHarness harness;
};

TEST_F(WindowContent, TheModuleListShowsFiveRowsOfHundredInCatalogueOrder) {
    harness.show();
    const auto& catalogue = engine::ModuleInfo::modules();
    ASSERT_EQ(content()->modules.size(), catalogue.size());
    ASSERT_EQ(list()->model()->rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        const QModelIndex index = list()->model()->index(row, 0);
        // Row order is part of the contract: row n has to carry the title and tab of catalogue
        // entry n.
        EXPECT_EQ(index.data(Qt::DisplayRole).toString().toStdString(), catalogue[std::size_t(row)].title);
        EXPECT_EQ(index.data(app::ModuleListModel::TabRole).toString().toStdString(), catalogue[std::size_t(row)].tab);
        EXPECT_EQ(rowRect(row).height(), 100) << row;
    }
    EXPECT_EQ(list()->itemDelegate()->objectName(), "ModuleCell");
    EXPECT_EQ(content()->brandTitle->text(), "Dustpan");
}

TEST_F(WindowContent, TheModuleModelPassesTheModelTester) {
    app::ModuleListModel model(engine::ModuleInfo::modules());
    // In Fatal mode a broken model rule aborts the process, so the tester needs no expectation of
    // its own. It is declared after the model and so is destroyed before it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 5);
}

TEST_F(WindowContent, PickingARowSwitchesToItsTab) {
    harness.show();
    click(3);  // "largeAndOldFileOverview", never opened before
    // Opening the tab adds a fifth child at the end, hence index 4.
    EXPECT_EQ(harness.tabChildren().size(), 5);
    EXPECT_EQ(TabViewSwitchController::vcDict.value("largeAndOldFileOverview"), 4);
    EXPECT_EQ(TabViewSwitchController::tabIndex, 4);
    EXPECT_EQ(harness.tabs()->lastTransitionOption(), ui::TabViewController::SlideUp);
    EXPECT_TRUE(list()->selectionModel()->isRowSelected(3, {}));

    click(0);
    EXPECT_EQ(TabViewSwitchController::tabIndex, 0);
    // List rows and tab indices are separate numberings: row 4 leads to tab 3, while row 3 led to
    // tab 4, because tabs opened later are added at the end.
    click(4);
    EXPECT_EQ(TabViewSwitchController::tabIndex, 3);

    // The row already selected switches back to its tab after another control moved on.
    content()->switchTabTo("systemJunkDetail");
    click(4);
    EXPECT_EQ(TabViewSwitchController::tabIndex, 3);
    // Keys move the selection too.
    QTest::keyClick(list(), Qt::Key_Up);
    // Up moves from row 4 to row 3. That tab was opened by the first click, so it is found again
    // at index 4 and not added a second time.
    EXPECT_EQ(TabViewSwitchController::tabIndex, 4);
}

TEST_F(WindowContent, TheListFollowsSwitchesMadeInsideTheTabs) {
    harness.show();
    // Review on the dashboard and Back in a detail tab switch from inside the tabs.
    content()->switchTabTo("applicationJunkDetail");
    // A detail tab selects the row of the module it belongs to, though the tab is not the one that
    // picking the row opens.
    EXPECT_TRUE(list()->selectionModel()->isRowSelected(2, {}));
    content()->switchTabTo("moreTool");
    EXPECT_TRUE(list()->selectionModel()->isRowSelected(4, {}));
    content()->switchTabTo("dashboard");
    EXPECT_TRUE(list()->selectionModel()->isRowSelected(0, {}));
    // Following the tab switched nothing by itself.
    EXPECT_EQ(TabViewSwitchController::tabIndex, 0);
    // The detail tab is the first one opened beyond the initial four, so it got index 4.
    EXPECT_EQ(TabViewSwitchController::vcDict.value("applicationJunkDetail"), 4);
    // Selecting a row to follow a tab must not act as picking it. If it did, the row's overview
    // tab would have been opened and would be a key here.
    EXPECT_FALSE(TabViewSwitchController::vcDict.contains("applicationJunkOverview"));
}

// The colour at the middle of a row as the delegate paints it.
QColor paintedRowColor(const ui::CustomHighlineRowView& delegate, bool selected) {
    QImage image(40, 20, QImage::Format_ARGB32);
    // Starting from full transparency makes an alpha of 0 at the sampled pixel mean that nothing
    // was painted there.
    image.fill(Qt::transparent);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    QPainter painter(&image);
    delegate.drawBackground(&painter, option, QModelIndex());
    // Painting has to end before the image is read.
    painter.end();
    // The sample is the centre of the 40 by 20 image.
    return image.pixelColor(20, 10);
}

TEST_F(WindowContent, TheSelectedRowTakesTheModuleSelectColourAndTheOthersStayClear) {
    const QColor theme = look::UIInfo::nsColor("main_module_select_color");
    ASSERT_NE(content()->moduleDelegate(), nullptr);
    EXPECT_EQ(content()->moduleDelegate()->tableSelectColor(), theme);
    EXPECT_EQ(paintedRowColor(*content()->moduleDelegate(), true), theme);
    EXPECT_EQ(paintedRowColor(*content()->moduleDelegate(), false).alpha(), 0);

    // A row view made without a colour fills with white.
    ui::CustomHighlineRowView plain;
    EXPECT_EQ(plain.tableSelectColor(), QColor(Qt::white));
    EXPECT_EQ(paintedRowColor(plain, true), QColor(Qt::white));

    // In the list, the selected row shows the colour; the previous one is clear again.
    harness.show();
    // Row 1 is selected first so that the test can see it lose the colour once row 2 is picked.
    click(1);
    click(2);
    const QImage shot = list()->viewport()->grab().toImage();
    // The sample lies 4 pixels in from the row's top left corner. Row coordinates match image
    // pixels one to one only at a device pixel ratio of 1.
    EXPECT_EQ(shot.pixelColor(rowRect(2).left() + 4, rowRect(2).top() + 4), theme);
    EXPECT_NE(shot.pixelColor(rowRect(1).left() + 4, rowRect(1).top() + 4), theme);
}

TEST_F(WindowContent, EachAppearanceRestylesTheWindowWithTheCurrentTheme) {
    harness.show();
    app::MainWindow* window = harness.window();
    EXPECT_TRUE(window->isTitleHidden());
    EXPECT_TRUE(window->isMovableByWindowBackground());
    // A brush without a gradient yields an empty list, so a plain colour fails the comparison
    // instead of dereferencing null.
    const auto gradientStops = [](QWidget* widget) {
        const QGradient* gradient = widget->palette().brush(QPalette::Window).gradient();
        return gradient ? gradient->stops() : QGradientStops{};
    };
    QWidget* frame = content()->childViewControllers().first()->view();
    QWidget* tabView = harness.tabs()->tabView();
    // The frame's gradient ends in the colour with which the tab area's begins, so the two meet
    // without a step.
    EXPECT_EQ(gradientStops(frame), (QGradientStops{{0.0, look::UIInfo::nsColor("main_toolbar_color")},
                                                     {1.0, look::UIInfo::nsColor("main_container_light_color")}}));
    EXPECT_EQ(gradientStops(tabView), (QGradientStops{{0.0, look::UIInfo::nsColor("main_container_light_color")},
                                                       {1.0, look::UIInfo::nsColor("main_container_dark_color")}}));
    EXPECT_EQ(content()->view()->palette().color(QPalette::Window), look::UIInfo::nsColor("main_view_color"));

    // A theme changed while the window is hidden shows at the next appearance.
    const QColor before = look::UIInfo::nsColor("main_toolbar_color");
    guitest::BundleCopy bundle;
    const std::string themeFile = bundle.path() + "/" + engine::ModuleInfo::bundlename() + "UI.plist";
    std::remove(themeFile.c_str());
    // Hiding and showing again produces the new appearance. Nothing else in the test asks for a
    // restyle.
    window->hide();
    window->show();
    EXPECT_TRUE(window->isTitleHidden());
    EXPECT_TRUE(window->isMovableByWindowBackground());
    EXPECT_EQ(gradientStops(frame), (QGradientStops{{0.0, look::UIInfo::nsColor("main_toolbar_color")},
                                                     {1.0, look::UIInfo::nsColor("main_container_light_color")}}));
    // Without this check the gradient comparison above would also pass if removing the file had
    // changed nothing and the window had kept its old style.
    EXPECT_NE(look::UIInfo::nsColor("main_toolbar_color"), before);
    EXPECT_EQ(content()->view()->palette().color(QPalette::Window), look::UIInfo::nsColor("main_view_color"));
}

TEST_F(WindowContent, TheWindowButtonsCloseMinimiseAndZoom) {
    harness.show();
    app::MainWindow* window = harness.window();
    auto* zoom = content()->view()->findChild<QAbstractButton*>("zoomButton");
    auto* close = content()->view()->findChild<QAbstractButton*>("closeButton");
    ASSERT_NE(zoom, nullptr);
    zoom->click();
    EXPECT_TRUE(window->isMaximized() || window->windowState().testFlag(Qt::WindowMaximized));
    // The same button toggles: a second click has to undo the first.
    zoom->click();
    EXPECT_FALSE(window->windowState().testFlag(Qt::WindowMaximized));
    // Closing comes last because it takes the window off the screen.
    close->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowContent, EveryControlOfTheWindowHasAnAccessibleName) {
    // Asking for each view loads it, so that controls of tabs not yet opened exist when the
    // widgets are collected.
    for (ui::BaseViewController* tab : harness.tabChildren()) tab->view();
    harness.show();
    // A button's text serves as its accessible name when none is set, so either one is enough.
    // Other controls need an explicit name.
    const auto named = [](QWidget* widget) {
        if (!widget->accessibleName().isEmpty()) return true;
        auto* button = qobject_cast<QAbstractButton*>(widget);
        return button && !button->text().isEmpty();
    };
    int checked = 0;
    // A page already in the window is found twice, through the window and through its tab. The set
    // keeps it from being counted twice in checked.
    QSet<QWidget*> widgets;
    for (QWidget* widget : harness.window()->findChildren<QWidget*>()) widgets.insert(widget);
    // Pages join the page area when first shown; look at each tab's view as well.
    for (ui::BaseViewController* tab : harness.tabChildren())
        for (QWidget* widget : tab->view()->findChildren<QWidget*>()) widgets.insert(widget);
    for (QWidget* widget : widgets) {
        const bool control = widget->inherits("QAbstractButton") || widget->inherits("QLineEdit") ||
                             (widget->inherits("QAbstractItemView") && !widget->parentWidget()->inherits("QComboBox")) ||
                             widget->inherits("QProgressBar") || widget->inherits("graphs::GraphView");
        // Our controls carry names; Qt's own parts (a header, a clear button) speak for themselves.
        if (!control || widget->objectName().isEmpty() || widget->objectName().startsWith("qt_")) continue;
        ++checked;
        EXPECT_TRUE(named(widget)) << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
    // Keeps the test from passing because the filter matched next to nothing.
    EXPECT_GT(checked, 20);
}

TEST_F(WindowContent, DraggingTheBackgroundMovesTheWindowAndItsEdgesResizeIt) {
    harness.show();
    app::MainWindow* window = harness.window();
    using Gesture = app::MainWindow::Gesture;
    // A press on the brand title, which takes no clicks, reaches the window: a move.
    QTest::mousePress(content()->brandTitle, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(window->lastGesture(), Gesture::Move);
    QTest::mouseRelease(content()->brandTitle, Qt::LeftButton, {}, {10, 10});
    // On the edge around the content: a resize from that edge.
    QTest::mousePress(window, Qt::LeftButton, {}, {window->width() - 2, window->height() / 2});
    // The press was 2 pixels from the right edge and half way down, so one edge is expected and
    // not a corner.
    EXPECT_EQ(window->lastGesture(), Gesture::Resize);
    EXPECT_EQ(window->lastResizeEdges(), Qt::RightEdge);
    QTest::mouseRelease(window, Qt::LeftButton, {}, {window->width() - 2, window->height() / 2});
    // A press on a control stays with the control.
    QTest::mousePress(window, Qt::LeftButton, {}, {1, 1});
    // A press at (1, 1) is near two edges at once, so both flags are recorded.
    EXPECT_EQ(window->lastResizeEdges(), Qt::LeftEdge | Qt::TopEdge);
    QTest::mouseRelease(window, Qt::LeftButton, {}, {1, 1});
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowRect(1).center());
    // The edges recorded by the corner press still stand, so the click on the list did not start a
    // resize of its own.
    EXPECT_EQ(window->lastResizeEdges(), Qt::LeftEdge | Qt::TopEdge);
}

TEST_F(WindowContent, MoveButtonsPutsTheThreeWindowButtonsTenAboveTheFirst) {
    harness.show();
    QWidget* view = content()->view();
    auto* close = view->findChild<QWidget*>("closeButton");
    auto* minimise = view->findChild<QWidget*>("minimizeButton");
    auto* zoom = view->findChild<QWidget*>("zoomButton");
    const int firstY = close->y();
    // No position is stored until moveButtons() has run.
    EXPECT_FALSE(content()->trafficLightButtonY.has_value());
    // One button is pushed 7 out of line to show that all three take their height from the close
    // button. Moving each by its own height would leave zoom at firstY + 7 - 10 = firstY - 3
    // instead of firstY - 10.
    zoom->move(zoom->x(), firstY + 7);
    content()->moveButtons();
    ASSERT_TRUE(content()->trafficLightButtonY.has_value());
    EXPECT_EQ(*content()->trafficLightButtonY, firstY - 10.0);
    for (QWidget* button : {close, minimise, zoom}) EXPECT_EQ(button->y(), firstY - 10) << button->objectName().toStdString();
}

TEST_F(WindowContent, EdgesResizeAndTheInsideDoesNot) {
    app::MainWindow* window = harness.window();
    // A fixed size gives the points below their meaning: at 1100 by 700, x = 1098 is 2 from the
    // right edge, y = 699 is the last row of pixels, and (550, 350) is the centre. The window need
    // not be shown for this.
    window->resize(1100, 700);
    EXPECT_EQ(window->edgesAt({1, 1}), Qt::LeftEdge | Qt::TopEdge);
    EXPECT_EQ(window->edgesAt({1098, 350}), Qt::RightEdge);
    EXPECT_EQ(window->edgesAt({550, 699}), Qt::BottomEdge);
    EXPECT_EQ(window->edgesAt({550, 350}), Qt::Edges());
}

}  // namespace
