#pragma once

#include "ui/TabViewSwitchController.h"
#include "engine/EngineCallbacks.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <string>

namespace Ui {
class DashboardViewController;
}

namespace graphs {
class GraphTimers;
}

namespace tabs {

class PathLabelThrottle;

// The first tab: the machine graphs on their timers and the scan of the three cleaning
// modules, with a review picture and button per module once its scan is done.
class DashboardViewController : public ui::TabViewSwitchController {
    Q_OBJECT
public:
    explicit DashboardViewController(QObject* parent = nullptr);
    ~DashboardViewController() override;

    Ui::DashboardViewController* ui = nullptr;

    std::int64_t totalScanSize() const { return totalScanSize_; }
    const QMap<int, float>& percentages() const { return percentages_; }
    int doneModuleNumber() const { return doneModuleNumber_; }

    void viewDidLoad() override;
    void initReviewImage();
    void viewDidDisappear() override;
    // Redraws the graph a timer's tag names ("cpu", "memory", "disk", "battery").
    void startTimerWithTag(const QString& tag);
    void viewDidAppear() override;
    void hideAllImage();
    void showModule(int mi, std::int64_t size);
    void doneScan(int mi);
    void progress(const std::string& path, std::int64_t size);
    virtual void showPercent(float percent);
    // The percent callback scanAll gives module `moduleIndex` of a catalogue of `moduleCount`.
    engine::ShowPercent percentCallback(int moduleIndex, int moduleCount);

    const graphs::GraphTimers& graphTimers() const { return *timers_; }
    const PathLabelThrottle* pathThrottle() const { return pathThrottle_; }

public slots:
    void reviewUnnessary();
    void reviewJunk();
    void reviewLargeFile();
    void scanAll();

signals:
    // A module's overall fraction was stored in percentages.
    void percentStored(int moduleIndex, float fraction);

protected:
    QWidget* loadView() override;

private:
    // Enabled unless one of the three modules is being scanned or cleaned.
    void updateScanButton();

    graphs::GraphTimers* timers_;
    PathLabelThrottle* pathThrottle_ = nullptr;  // made with the view
    std::int64_t totalScanSize_ = 0;
    QMap<int, float> percentages_;
    int doneModuleNumber_ = 0;
};

}  // namespace tabs
