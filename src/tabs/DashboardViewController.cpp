#include "tabs/DashboardViewController.h"

#include "ui_DashboardViewController.h"

namespace tabs {

DashboardViewController::DashboardViewController(QObject* parent) : app::TabViewSwitchController(parent) {}

DashboardViewController::~DashboardViewController() { delete ui; }

QWidget* DashboardViewController::loadView() {
    auto* view = new QWidget;
    ui = new Ui::DashboardViewController;
    ui->setupUi(view);
    return view;
}

}  // namespace tabs
