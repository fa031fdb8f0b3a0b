#pragma once

#include "ui/TabViewSwitchController.h"

#include <cstdint>
#include <string>

namespace Ui {
class OverviewViewController;
}

namespace tabs {

class FeatureDD;
class PathLabelThrottle;

// A cleaning module's overview: its title, picture, description and features, and a scan of
// that module of its own that ends on the module's detail tab.
class OverviewViewController : public ui::TabViewSwitchController {
    Q_OBJECT
public:
    // The progress bar counts thousandths, so fractions show between whole percents.
    static constexpr int kProgressSteps = 1000;

    explicit OverviewViewController(QObject* parent = nullptr);
    ~OverviewViewController() override;

    Ui::OverviewViewController* ui = nullptr;

    FeatureDD* featureDD() const { return featureDD_; }
    int scanStatus() const { return scanStatus_; }
    std::int64_t totalScanSize() const { return totalScanSize_; }
    float percent() const { return percent_; }

    void updateScanInfo(std::int64_t size, float percent) override;
    void reloadData() override;
    void viewDidLoad() override;
    void doneScan();
    void progress(const std::string& path, std::int64_t size);
    void showPercent(float percent);

    const PathLabelThrottle* pathThrottle() const { return pathThrottle_; }

public slots:
    void scan();
    void rescanDetail();

protected:
    QWidget* loadView() override;

private:
    // The buttons that would start a scan are off while this module is scanned or cleaned.
    void updateScanButtons();

    FeatureDD* featureDD_ = nullptr;
    PathLabelThrottle* pathThrottle_ = nullptr;  // made with the view
    int scanStatus_ = 0;
    std::int64_t totalScanSize_ = 0;
    float percent_ = 0;
    bool scanning_ = false;
};

}  // namespace tabs
