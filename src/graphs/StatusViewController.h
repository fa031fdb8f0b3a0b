#pragma once

#include "ui/BaseViewController.h"
#include "graphs/GraphTimers.h"

#include <QPointer>

namespace Ui {
class StatusViewController;
}

namespace graphs {

class BatteryView;
class CPUView;
class DiskView;
class MemoryView;

// The popover's content: the four graphs, redrawn on timers while the popover is shown.
class StatusViewController : public ui::BaseViewController {
    Q_OBJECT
public:
    explicit StatusViewController(QObject* parent = nullptr);
    ~StatusViewController() override;

    QPointer<DiskView> dbView;
    QPointer<MemoryView> memoryView;
    QPointer<CPUView> cpuView;
    QPointer<BatteryView> batteryView;

    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

    // The timers' tick: redraws the graph the tag names; any other tag does nothing.
    void startTimerWithTag(const QString& tag);

    const GraphTimers& timers() const { return timers_; }

public slots:
    // Raises and activates every window identified "mainWindow"; the popover stays open.
    void showMainWindow();

protected:
    QWidget* loadView() override;

private:
    Ui::StatusViewController* ui_ = nullptr;
    GraphTimers timers_;
};

}  // namespace graphs
