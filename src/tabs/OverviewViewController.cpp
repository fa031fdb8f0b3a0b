#include "tabs/OverviewViewController.h"

#include "ui_OverviewViewController.h"

namespace tabs {

OverviewViewController::OverviewViewController(QObject* parent) : app::TabViewSwitchController(parent) {}

OverviewViewController::~OverviewViewController() { delete ui; }

QWidget* OverviewViewController::loadView() {
    auto* view = new QWidget;
    ui = new Ui::OverviewViewController;
    ui->setupUi(view);
    return view;
}

}  // namespace tabs
