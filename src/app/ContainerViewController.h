#pragma once

#include "ui/BaseViewController.h"

namespace Ui {
class ContainerViewController;
}

namespace app {

// The frame around the tab area; its first child is the tab view controller.
class ContainerViewController : public ui::BaseViewController {
    Q_OBJECT
public:
    explicit ContainerViewController(QObject* parent = nullptr);
    ~ContainerViewController() override;

protected:
    QWidget* loadView() override;

private:
    Ui::ContainerViewController* ui_ = nullptr;
};

}  // namespace app
