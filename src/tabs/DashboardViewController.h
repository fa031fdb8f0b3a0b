#pragma once

#include "app/TabViewSwitchController.h"

namespace Ui {
class DashboardViewController;
}

namespace tabs {

// The first tab: the machine graphs and the scan of the three cleaning modules.
class DashboardViewController : public app::TabViewSwitchController {
    Q_OBJECT
public:
    explicit DashboardViewController(QObject* parent = nullptr);
    ~DashboardViewController() override;

    Ui::DashboardViewController* ui = nullptr;

protected:
    QWidget* loadView() override;
};

}  // namespace tabs
