/*
 * Runs the main view: a module list that switches tabs, the embedded tab area and toolbar, and the
 * window's own buttons. Control runs both ways between list and tabs. Selecting a row goes through
 * the selection model to shouldSelectRow, which switches the tab; a tab changed elsewhere comes
 * back through followTab, which moves the selection. The flag following_ keeps the second path
 * from setting off the first. The child controllers must be added before the view is loaded,
 * because loading embeds them by position.
 */
#include "app/ViewController.h"

#include "app/MainWindow.h"
#include "app/ModuleCellDelegate.h"
#include "app/ModuleListModel.h"
#include "app/ModuleSelectionModel.h"
#include "ui/TabViewController.h"
#include "engine/ModuleInfo.h"
#include "look/SettingInfo.h"
#include "look/UIInfo.h"
#include "look/UIUtil.h"
#include "ui_ViewController.h"

#include <QLinearGradient>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// A top-to-bottom gradient over whatever box the widget has, so it follows resizes.
void fillWithGradient(QWidget* widget, const QColor& top, const QColor& bottom) {
    if (!widget) return;
    // The coordinates are fractions of the widget's box: from the middle of its top edge to the
    // middle of its bottom edge.
    QLinearGradient gradient(0.5, 0, 0.5, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, bottom);
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, QBrush(gradient));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void embed(QWidget* place, QWidget* view) {
    auto* layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
}

}  // namespace

ViewController::ViewController(QObject* parent)
    : ui::TabViewSwitchController(parent), modules(engine::ModuleInfo::modules()) {}

ViewController::~ViewController() { delete ui; }

QWidget* ViewController::loadView() {
    auto* view = new QWidget;
    ui = new Ui::ViewController;
    ui->setupUi(view);
    brandTitle = ui->brandTitle;
    moduleView = ui->moduleView;
    const auto& children = childViewControllers();
    // The first child fills the container and the second the toolbar. A missing child leaves its
    // place empty.
    if (children.size() > 0) embed(ui->containerView, children.at(0)->view());
    if (children.size() > 1) embed(ui->toolbarView, children.at(1)->view());
    return view;
}

void ViewController::viewDidLoad() {
    look::UIUtil::setTextAttribute(brandTitle, QString::fromStdString(look::SettingInfo::valueOf("product_name")),
                                   look::UIInfo::nsMyUI("logo_text_font"));

    model_ = new ModuleListModel(modules, this);
    delegate_ = new ModuleCellDelegate(this);
    delegate_->setTableSelectColor(look::UIInfo::nsColor("main_module_select_color"));
    moduleView->setModel(model_);
    // This has to follow setModel, which gives the view a selection model of its own and would
    // replace this one. It also has to come before the first row is made current below, so that
    // this selection too passes through shouldSelectRow.
    moduleView->setSelectionModel(
        new ModuleSelectionModel(model_, [this](int row) { return shouldSelectRow(row); }, model_));
    moduleView->setItemDelegate(delegate_);
    // The delegate gives the rows one fixed height, so the view need not measure each of them.
    moduleView->setUniformItemSizes(true);
    moduleView->setSelectionMode(QAbstractItemView::SingleSelection);
    moduleView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list and its viewport each paint a background; both are turned off to let the one behind
    // show through.
    moduleView->setAutoFillBackground(false);
    moduleView->viewport()->setAutoFillBackground(false);
    // The dashboard is shown first; its row starts selected.
    if (model_->rowCount() > 0) moduleView->setCurrentIndex(model_->index(0, 0));

    // The window's own buttons, as the window has no title bar: round, coloured, with a sign.
    const struct {
        QPushButton* button;
        const char* sign;
        const char* colour;
    } windowButtons[] = {{ui->closeButton, "\u00d7", "#ff5f57"},
                         {ui->minimizeButton, "\u2212", "#febc2e"},
                         {ui->zoomButton, "+", "#28c840"}};
    for (const auto& entry : windowButtons) {
        entry.button->setText(QString::fromUtf8(entry.sign));
        // Half of 18 is the style's radius of 9, which makes the square button a circle.
        entry.button->setFixedSize(18, 18);
        entry.button->setFocusPolicy(Qt::TabFocus);
        entry.button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #4d0000; border: 1px solid "
                                                   "rgba(0,0,0,40); border-radius: 9px; font-size: 12px; "
                                                   "font-weight: bold; padding: 0; }"
                                                   "QPushButton:focus { border: 2px solid #3a7bd5; }")
                                        .arg(QLatin1String(entry.colour)));
    }

    // The window is looked up at the click, not now, as the view may not be in its final window
    // while it loads.
    connect(ui->closeButton, &QPushButton::clicked, view(), [this] { view()->window()->close(); });
    connect(ui->minimizeButton, &QPushButton::clicked, view(), [this] { view()->window()->showMinimized(); });
    connect(ui->zoomButton, &QPushButton::clicked, view(), [this] {
        QWidget* window = view()->window();
        window->isMaximized() ? window->showNormal() : window->showMaximized();
    });
}

// Called before a row is selected, also for a click on the row already selected, which thus brings
// its tab back after the user has moved elsewhere. A row outside the list is refused.
bool ViewController::shouldSelectRow(int row) {
    if (row < 0 || row >= int(modules.size())) return false;
    // The tab is already showing when followTab moves the selection, so it must not be switched
    // again.
    if (following_) return true;
    switchTabTo(QString::fromStdString(modules[std::size_t(row)].tab));
    return true;
}

void ViewController::viewWillAppear() {
    ui::TabViewSwitchController::viewWillAppear();
    setWindowWithoutTitle();
    drawViewBackground();
}

void ViewController::viewDidAppear() {
    // The view may appear more than once; the unique connection below keeps followTab from running
    // several times for one change. That check needs a member function and would not work with a
    // lambda.
    ui::TabViewSwitchController::viewDidAppear();
    // Review, Back and a finished scan switch tabs from inside them; the list follows.
    if (ui::TabViewController* tabs = getTabViewController())
        connect(tabs, &ui::TabViewController::currentChanged, this, &ViewController::followTab, Qt::UniqueConnection);
}

// Finds the name of the tab now showing, then selects the first row whose tab has that name or its
// twin's. Without a match the selection stays as it is.
void ViewController::followTab(ui::BaseViewController* current) {
    if (!moduleView || !model_) return;
    QString shown;
    if (auto* tab = qobject_cast<ui::TabViewSwitchController*>(current); tab && tab->tabIdentifier) {
        shown = *tab->tabIdentifier;
    } else if (ui::TabViewController* tabs = getTabViewController()) {
        // The layout's dashboard and more-tools tabs carry no identifier.
        const qsizetype position = tabs->childViewControllers().indexOf(current);
        // Position 3 gives "moreTool". Other positions, and the -1 for a controller not among the
        // children, give an empty name, which ends the search below.
        shown = position == 0 ? QStringLiteral("dashboard") : position == 3 ? QStringLiteral("moreTool") : QString();
    }
    if (shown.isEmpty()) return;
    const QString twin = twinOf(shown);
    for (int row = 0; row < int(modules.size()); ++row) {
        const QString tab = QString::fromStdString(modules[std::size_t(row)].tab);
        if (tab != shown && tab != twin) continue;
        if (moduleView->currentIndex().row() != row) {
            // The selection model calls shouldSelectRow within setCurrentIndex, so the flag has to
            // be set around just that call. Left set, it would stop later clicks from switching
            // tabs.
            following_ = true;
            moduleView->setCurrentIndex(model_->index(row, 0));
            following_ = false;
        }
        return;
    }
}

// The tab controller is the first child of the first child. The result is null while either is
// absent or when the inner one is of another type, so callers check it.
ui::TabViewController* ViewController::getTabViewController() const {
    if (childViewControllers().isEmpty()) return nullptr;
    const auto& frame = childViewControllers().first()->childViewControllers();
    return frame.isEmpty() ? nullptr : qobject_cast<ui::TabViewController*>(frame.first());
}

void ViewController::setWindowWithoutTitle() {
    if (!isViewLoaded()) return;
    auto* window = qobject_cast<MainWindow*>(view()->window());
    // Nothing is done until the view sits inside a MainWindow.
    if (!window || window == view()) return;
    window->setTitleHidden(true);
    window->setMovableByWindowBackground(true);
}

void ViewController::drawViewBackground() {
    if (!isViewLoaded()) return;
    QPalette palette = view()->palette();
    palette.setColor(QPalette::Window, look::UIInfo::nsColor("main_view_color"));
    view()->setPalette(palette);
    view()->setAutoFillBackground(true);
    // The window's resize edge around the content takes the same colour.
    if (QWidget* window = view()->window(); window != view()) {
        QPalette edge = window->palette();
        edge.setColor(QPalette::Window, palette.color(QPalette::Window));
        window->setPalette(edge);
    }

    if (childViewControllers().isEmpty()) return;
    // The frame's gradient ends in the light container colour with which the tab view's gradient
    // begins, so the two meet without a step.
    ui::BaseViewController* frame = childViewControllers().first();
    if (frame->isViewLoaded())
        fillWithGradient(frame->view(), look::UIInfo::nsColor("main_toolbar_color"),
                         look::UIInfo::nsColor("main_container_light_color"));
    ui::TabViewController* tabs = getTabViewController();
    if (tabs && tabs->isViewLoaded())
        fillWithGradient(tabs->tabView(), look::UIInfo::nsColor("main_container_light_color"),
                         look::UIInfo::nsColor("main_container_dark_color"));
}

void ViewController::moveButtons() {
    if (!ui) return;
    for (QWidget* button : {static_cast<QWidget*>(ui->closeButton), static_cast<QWidget*>(ui->minimizeButton),
                            static_cast<QWidget*>(ui->zoomButton)})
        moveButtonDownFirst(button);
}

void ViewController::moveButtonDownFirst(QWidget* button) {
    if (!button) return;
    // The height is worked out once, from the first button moved, and then used for all three. A
    // button at y 14 gives 4, and a second call moves it to 4 again instead of another 10 pixels
    // up.
    if (!trafficLightButtonY) trafficLightButtonY = button->y() - 10.0;
    button->move(button->x(), int(*trafficLightButtonY));
}

}  // namespace app
