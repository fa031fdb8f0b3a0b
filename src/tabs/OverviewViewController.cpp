/*
 * Shows one module's description and features and drives its scan. The scan button leads to scan,
 * which enters the run in the shared RunRegistry and gives ModuleInfo::scan its callbacks:
 * progress adds up sizes, showPercent moves the bar, and doneScan shows the total and switches to
 * the twin tab. From then on scanStatus_ is 1 and the same button only opens that tab, until
 * rescanDetail sets it back to 0.
 */
#include "tabs/OverviewViewController.h"

#include "ui/Liveness.h"
#include "ui/RunRegistry.h"
#include "engine/ModuleInfo.h"
#include "look/NamedImage.h"
#include "look/UIInfo.h"
#include "look/UIUtil.h"
#include "platform/ByteCountFormatter.h"
#include "tabs/FeatureDD.h"
#include "tabs/PathLabelThrottle.h"
#include "tabs/ScanFraction.h"
#include "ui_OverviewViewController.h"

#include <algorithm>
#include <cmath>

namespace tabs {

namespace {

constexpr int kOverviewPicture = 128;

QString text(const std::string& bytes) { return QString::fromStdString(bytes); }

}  // namespace

OverviewViewController::OverviewViewController(QObject* parent) : ui::TabViewSwitchController(parent) {
    // The registry is shared by all modules, so signals for others are dropped. The flag is not
    // used because updateScanButtons asks the registry itself; it also copes with a signal that
    // comes before the view is loaded.
    connect(&ui::RunRegistry::shared(), &ui::RunRegistry::runningChanged, this, [this](int module, bool) {
        if (module == moduleIndex) updateScanButtons();
    });
}

OverviewViewController::~OverviewViewController() { delete ui; }

QWidget* OverviewViewController::loadView() {
    auto* view = new QWidget;
    ui = new Ui::OverviewViewController;
    ui->setupUi(view);
    return view;
}

void OverviewViewController::viewDidLoad() {
    ui::TabViewSwitchController::viewDidLoad();
    reloadData();
    look::UIUtil::setBtnAttribute(ui->scanBTN, QStringLiteral("Scan"), look::UIInfo::nsMyUI("scan_button_font"));
    look::UIUtil::setTextAttribute(ui->pathLabel, look::UIInfo::nsMyUI("scanning_path_font"));
    // scan and doneScan use the throttle without a null check, so it has to exist before the
    // buttons are connected.
    pathThrottle_ = new PathLabelThrottle(PathLabelThrottle::scanningLabel(ui->pathLabel), this);
    ui->rescanBTN->hide();
    ui->scanProgress->setRange(0, kProgressSteps);
    connect(ui->scanBTN, &QAbstractButton::clicked, this, &OverviewViewController::scan);
    connect(ui->rescanBTN, &QAbstractButton::clicked, this, &OverviewViewController::rescanDetail);
    updateScanButtons();
}

// Can run repeatedly: the first call makes the feature model and attaches it, later calls only
// replace its rows. An index outside the catalogue leaves the view as it was. With three features
// the table becomes 3 * 80 = 240 pixels high, plus the frame at top and bottom.
void OverviewViewController::reloadData() {
    if (!ui) return;  // shown on the first appearance
    const std::vector<engine::Module>& modules = engine::ModuleInfo::modules();
    if (moduleIndex < 0 || static_cast<std::size_t>(moduleIndex) >= modules.size()) return;
    const engine::Module& entry = modules[static_cast<std::size_t>(moduleIndex)];
    if (!featureDD_) {
        featureDD_ = new FeatureDD(entry.features, this);
        featureDD_->attach(ui->featureView);
    } else {
        featureDD_->setFeatures(entry.features);
    }
    look::UIUtil::setTextAttribute(ui->overviewTitle, text(entry.title), look::UIInfo::nsMyUI("module_title_font"));
    look::UIUtil::setTextAttribute(ui->overviewDescription, text(entry.description),
                                   look::UIInfo::nsMyUI("module_description_font"));
    ui->overviewImage->setPixmap(
        look::NamedImage::icon(entry.image + "_Overview").pixmap(kOverviewPicture, kOverviewPicture));
    ui->featureView->reset();
    // As tall as its rows, so no empty table stands below the features.
    ui->featureView->setFixedHeight(static_cast<int>(entry.features.size()) * FeatureDD::kRowHeight +
                                    2 * ui->featureView->frameWidth());
}

// While the module runs and scanStatus_ is 0, both buttons are off; with scanStatus_ 1 the scan
// button stays on and only the re-scan button is off. scanning_ turns the scan button off in
// either case.
void OverviewViewController::updateScanButtons() {
    if (!ui) return;
    const bool running = ui::RunRegistry::shared().isRunning(moduleIndex);
    // After a scan the scan button only opens the detail tab, which a run does not disturb.
    ui->scanBTN->setEnabled(!scanning_ && (scanStatus_ == 1 || !running));
    ui->rescanBTN->setEnabled(!running);
}

void OverviewViewController::scan() {
    // Tested before the running check, so that a run of this module does not keep the user from
    // the results.
    if (scanStatus_ == 1) {
        switchToTwinTab();
        return;
    }
    if (scanning_ || ui::RunRegistry::shared().isRunning(moduleIndex)) return;
    ui->rescanBTN->hide();
    ui->scanBTN->setEnabled(false);
    // Cleared for each run, since progress only adds: otherwise a re-scan's total would include
    // the sizes of the scan before it.
    totalScanSize_ = 0;
    percent_ = 0;
    pathThrottle_->reset();
    scanning_ = true;

    // Copied because the last callback may run after this tab is gone and must not read
    // moduleIndex through it.
    const int module = moduleIndex;
    ui::RunRegistry::shared().begin(module);
    // The final callback is guarded only in part: end runs unconditionally, finish only reaches a
    // living tab. end also goes first, so that when doneScan calls updateScanButtons the registry
    // no longer counts this run and the re-scan button can be enabled.
    engine::ModuleInfo::scan(
        module,
        ui::Liveness::guard(this, [this](const std::string& path, std::int64_t size) { progress(path, size); }),
        ui::Liveness::guard(this, [this](float fraction) { showPercent(fraction); }),
        [module, finish = ui::Liveness::guard(this, [this] { doneScan(); })] {
            ui::RunRegistry::shared().end(module);  // the run ends even when the tab is gone
            finish();
        });
}

void OverviewViewController::rescanDetail() {
    // Without this reset scan would take its first branch and just switch tabs.
    scanStatus_ = 0;
    scan();
}

// A size that comes with an empty path still counts towards the total; only the label is left
// alone.
void OverviewViewController::progress(const std::string& path, std::int64_t size) {
    totalScanSize_ += size;
    if (!path.empty() && pathThrottle_) pathThrottle_->report(path);
}

// A fraction of 1.2 fills the bar to kProgressSteps while the title is made from 1.2 itself. NaN
// or infinity leaves the bar where it was, because clamp lets NaN through and rounding it gives no
// usable number.
void OverviewViewController::showPercent(float fraction) {
    // The bar stays within its range; the title is not clamped.
    if (std::isfinite(fraction))
        ui->scanProgress->setValue(
            static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * static_cast<float>(kProgressSteps))));
    look::UIUtil::setBtnAttribute(ui->scanBTN, ScanFraction::percentTitle(fraction),
                                  look::UIInfo::nsMyUI("scan_button_font"));
}

void OverviewViewController::doneScan() {
    // Cleared here, with scanStatus_ set below, before updateScanButtons reads both; otherwise the
    // scan button would stay disabled.
    scanning_ = false;
    pathThrottle_->finish(QStringLiteral("Scanning Completed! ") +
                          text(platform::ByteCountFormatter::format(totalScanSize_)) + QStringLiteral(" Files Found"));
    look::UIUtil::setBtnAttribute(ui->scanBTN, QStringLiteral("Review"), look::UIInfo::nsMyUI("scan_button_font"));
    scanStatus_ = 1;
    look::UIUtil::setBtnAttribute(ui->rescanBTN, QStringLiteral("Re-Scan"), look::UIInfo::nsMyUI("rescan_button_font"));
    ui->rescanBTN->show();
    updateScanButtons();
    // The twin tab is reloaded before the switch, so it opens on the new findings.
    reloadTwinTabData();
    switchToTwinTab();
}

// Replaces the total where progress adds to it: after a size of 500 here, a progress call with 20
// gives 520. No widget is touched, so the label and bar do not change.
void OverviewViewController::updateScanInfo(std::int64_t size, float percent) {
    totalScanSize_ = size;
    percent_ = percent;
}

}  // namespace tabs
