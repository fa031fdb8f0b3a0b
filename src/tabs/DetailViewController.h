#pragma once

#include "app/TabViewSwitchController.h"

namespace Ui {
class DetailViewController;
}

namespace tabs {

// A cleaning module's findings: categories, files, ticks and the clean.
class DetailViewController : public app::TabViewSwitchController {
    Q_OBJECT
public:
    explicit DetailViewController(QObject* parent = nullptr);
    ~DetailViewController() override;

    Ui::DetailViewController* ui = nullptr;

protected:
    QWidget* loadView() override;
};

}  // namespace tabs
