/*
 * Draws the machine graphs while the tab is on screen and runs one scan over three modules, with
 * shared totals and a single button. scanAll registers each module as running and hands the engine
 * three callbacks: file progress feeds the size total and the path label, percentages are stored
 * per module, and completion goes through doneScan to showModule. The button follows the shared
 * RunRegistry, so a run started elsewhere disables it too. The widgets exist only after loadView,
 * which is why several methods test ui first.
 */
#include "tabs/DashboardViewController.h"

#include "ui/Liveness.h"
#include "ui/RunRegistry.h"
#include "engine/ModuleInfo.h"
#include "graphs/GraphTimers.h"
#include "look/NamedImage.h"
#include "look/UIInfo.h"
#include "look/UIUtil.h"
#include "platform/ByteCountFormatter.h"
#include "tabs/PathLabelThrottle.h"
#include "tabs/ScanFraction.h"
#include "ui_DashboardViewController.h"

namespace tabs {

namespace {

// Catalogue indexes of the modules scanned here. The range test in the constructor, the count of 3
// in doneScan and the cases in showModule repeat this set, so a change here has to be made there
// too.
constexpr int kScannedModules[] = {1, 2, 3};
constexpr int kReviewPicture = 72;

QString text(const std::string& bytes) { return QString::fromStdString(bytes); }

}  // namespace

DashboardViewController::DashboardViewController(QObject* parent)
    : ui::TabViewSwitchController(parent),
      timers_(new graphs::GraphTimers([this](const QString& tag) { startTimerWithTag(tag); }, this)) {
    // Runs of other modules cannot change the button, so they are skipped.
    connect(&ui::RunRegistry::shared(), &ui::RunRegistry::runningChanged, this, [this](int module, bool) {
        if (module >= 1 && module <= 3) updateScanButton();
    });
}

// ui only holds pointers to the widgets, so deleting it leaves the view itself alone. It is still
// null when the view was never loaded, and the delete then does nothing.
DashboardViewController::~DashboardViewController() { delete ui; }

QWidget* DashboardViewController::loadView() {
    auto* view = new QWidget;
    ui = new Ui::DashboardViewController;
    ui->setupUi(view);
    return view;
}

void DashboardViewController::viewDidLoad() {
    ui::TabViewSwitchController::viewDidLoad();
    look::UIUtil::setTextAttribute(ui->macInfo, look::UIInfo::nsMyUI("dashboard_macInfo_font"));
    look::UIUtil::setTextAttribute(ui->macDesc, look::UIInfo::nsMyUI("dashboard_macDesc_font"));
    look::UIUtil::setTextAttribute(ui->pathLabel, look::UIInfo::nsMyUI("scanning_path_font"));
    // scanAll and doneScan use the throttle without a null test, so they need a loaded view.
    pathThrottle_ = new PathLabelThrottle(PathLabelThrottle::scanningLabel(ui->pathLabel), this);
    look::UIUtil::setBtnAttribute(ui->scanBTN, QStringLiteral("Scan"), look::UIInfo::nsMyUI("scan_button_font"));
    for (QAbstractButton* review :
         {static_cast<QAbstractButton*>(ui->junkReview), static_cast<QAbstractButton*>(ui->unnessaryReview),
          static_cast<QAbstractButton*>(ui->largeFileRiview)})
        look::UIUtil::setBtnAttribute(review, QStringLiteral("Review"), look::UIInfo::nsMyUI("review_button_font"));
    connect(ui->scanBTN, &QAbstractButton::clicked, this, &DashboardViewController::scanAll);
    connect(ui->junkReview, &QAbstractButton::clicked, this, &DashboardViewController::reviewJunk);
    connect(ui->unnessaryReview, &QAbstractButton::clicked, this, &DashboardViewController::reviewUnnessary);
    connect(ui->largeFileRiview, &QAbstractButton::clicked, this, &DashboardViewController::reviewLargeFile);
    // A machine without a battery would show an empty band below the disk graph.
    if (!ui->batteryView->hasBattery()) ui->batteryView->hide();
    hideAllImage();
    // A run may already be under way when the view loads, and its signal found no button to
    // update.
    updateScanButton();
}

void DashboardViewController::initReviewImage() {
    if (ui) ui->junkImage->clear();
}

void DashboardViewController::viewDidDisappear() { timers_->stop(); }

// The timers belong to the controller, not the view, so the view may not exist yet. An unknown tag
// redraws nothing.
void DashboardViewController::startTimerWithTag(const QString& tag) {
    if (!ui) return;
    if (tag == QLatin1String("cpu"))
        ui->cpuView->redraw();
    else if (tag == QLatin1String("disk"))
        ui->dbView->redraw();
    else if (tag == QLatin1String("battery"))
        ui->batteryView->redraw();
    else if (tag == QLatin1String("memory"))
        ui->memoryView->redraw();
}

void DashboardViewController::viewDidAppear() { timers_->start(); }

void DashboardViewController::reviewUnnessary() { switchTabTo(QStringLiteral("applicationJunkDetail")); }
void DashboardViewController::reviewJunk() { switchTabTo(QStringLiteral("systemJunkDetail")); }
void DashboardViewController::reviewLargeFile() { switchTabTo(QStringLiteral("largeAndOldFileDetail")); }

void DashboardViewController::hideAllImage() {
    if (!ui) return;
    for (QWidget* widget : {static_cast<QWidget*>(ui->junkImage), static_cast<QWidget*>(ui->junkReview),
                            static_cast<QWidget*>(ui->unnessaryImage), static_cast<QWidget*>(ui->unnessaryReview),
                            static_cast<QWidget*>(ui->largeFileImage), static_cast<QWidget*>(ui->largeFileRiview)})
        widget->hide();
}

// Asks the registry about all three modules on each call: when module 1 ends while module 2 still
// runs, the button has to stay disabled.
void DashboardViewController::updateScanButton() {
    if (!ui) return;
    bool running = false;
    for (int module : kScannedModules) running = running || ui::RunRegistry::shared().isRunning(module);
    ui->scanBTN->setEnabled(!running);
}

engine::ShowPercent DashboardViewController::percentCallback(int moduleIndex, int moduleCount) {
    return ui::Liveness::guard(this, [this, moduleIndex, moduleCount](float fraction) {
        const float overall = ScanFraction::overall(moduleIndex, moduleCount, fraction);
        // Stored before the signal, so a slot that reads percentages() sees the new value.
        // showModule later passes the last one on.
        percentages_[moduleIndex] = overall;
        emit percentStored(moduleIndex, overall);
        showPercent(overall);
    });
}

// All three modules are tested before anything is reset, so a refused press leaves the totals,
// pictures and label of the earlier scan as they were.
void DashboardViewController::scanAll() {
    ui::RunRegistry& runs = ui::RunRegistry::shared();
    for (int module : kScannedModules)
        if (runs.isRunning(module)) return;  // a button press that raced the registry
    hideAllImage();
    doneModuleNumber_ = 0;
    totalScanSize_ = 0;
    pathThrottle_->reset();
    // Counts the whole catalogue, not just the three modules scanned; each overall percentage is
    // computed against it.
    const int n = static_cast<int>(engine::ModuleInfo::modules().size());
    look::UIUtil::setBtnAttribute(ui->scanBTN, QStringLiteral("Scanning"), look::UIInfo::nsMyUI("scan_button_font"));
    ui->scanBTN->setEnabled(false);

    for (int module : kScannedModules) {
        // Registered before the scan starts, so the run is already known whenever the engine calls
        // back.
        runs.begin(module);
        engine::ModuleInfo::scan(
            module,
            ui::Liveness::guard(this, [this](const std::string& path, std::int64_t size) { progress(path, size); }),
            percentCallback(module, n),
            [module, finish = ui::Liveness::guard(this, [this, module] { doneScan(module); })] {
                ui::RunRegistry::shared().end(module);  // the run ends even when the tab is gone
                // This module's run has ended by now, so the last one to get here lets doneScan
                // enable the button, unless another run has begun.
                finish();
            });
    }
}

// Receives the files of all three scans, so the total is their sum.
void DashboardViewController::progress(const std::string& path, std::int64_t size) {
    totalScanSize_ += size;
    if (pathThrottle_) pathThrottle_->report(path);
}

void DashboardViewController::showPercent(float) {}

// Completions are counted, so the modules may finish in any order. With 1 and 3 done the counter
// is 2 and the button keeps its scanning title; the call for 2 makes it 3 and writes the closing
// text.
void DashboardViewController::doneScan(int mi) {
    ++doneModuleNumber_;
    if (doneModuleNumber_ == 3) {
        // The last reported path shows before the completion text replaces it.
        pathThrottle_->finish(QStringLiteral("Scanning Completed! ") +
                              text(platform::ByteCountFormatter::format(totalScanSize_)) +
                              QStringLiteral(" File Found"));
        look::UIUtil::setBtnAttribute(ui->scanBTN, QStringLiteral("Re-Scan"), look::UIInfo::nsMyUI("scan_button_font"));
        updateScanButton();
    }
    showModule(mi, totalScanSize_);
}

// mi is both the catalogue position and the case label. In a catalogue of three entries, positions
// 0 to 2, mi 3 returns at the range test, while mi 0 passes it and returns at the default case.
void DashboardViewController::showModule(int mi, std::int64_t size) {
    const std::vector<engine::Module>& modules = engine::ModuleInfo::modules();
    if (mi < 0 || static_cast<std::size_t>(mi) >= modules.size()) return;
    const engine::Module& entry = modules[static_cast<std::size_t>(mi)];
    QLabel* picture = nullptr;
    QAbstractButton* button = nullptr;
    QString overview;
    switch (mi) {
        case 1:
            picture = ui->junkImage, button = ui->junkReview, overview = QStringLiteral("systemJunkOverview");
            break;
        case 2:
            picture = ui->unnessaryImage, button = ui->unnessaryReview,
            overview = QStringLiteral("applicationJunkOverview");
            break;
        case 3:
            picture = ui->largeFileImage, button = ui->largeFileRiview,
            overview = QStringLiteral("largeAndOldFileOverview");
            break;
        default:
            return;
    }
    picture->setPixmap(look::NamedImage::icon(entry.image + "_Review").pixmap(kReviewPicture, kReviewPicture));
    picture->show();
    button->show();
    // A module that never reported a percentage is passed on with 0.
    reloadTabWhenScanDone(overview, size, percentages_.value(mi, 0.0f));
}

}  // namespace tabs
