#pragma once

#include "app/TabViewSwitchController.h"

namespace Ui {
class MoreToolViewController;
}

namespace tabs {

// The more-tools page shown inside the window.
class MoreToolViewController : public app::TabViewSwitchController {
    Q_OBJECT
public:
    explicit MoreToolViewController(QObject* parent = nullptr);
    ~MoreToolViewController() override;

    Ui::MoreToolViewController* ui = nullptr;

protected:
    QWidget* loadView() override;
};

}  // namespace tabs
