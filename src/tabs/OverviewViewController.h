#pragma once

#include "app/TabViewSwitchController.h"

namespace Ui {
class OverviewViewController;
}

namespace tabs {

// A cleaning module's overview: its picture, features and its own scan.
class OverviewViewController : public app::TabViewSwitchController {
    Q_OBJECT
public:
    explicit OverviewViewController(QObject* parent = nullptr);
    ~OverviewViewController() override;

    Ui::OverviewViewController* ui = nullptr;

protected:
    QWidget* loadView() override;
};

}  // namespace tabs
