#include "tabs/DetailViewController.h"

#include "ui_DetailViewController.h"

namespace tabs {

DetailViewController::DetailViewController(QObject* parent) : app::TabViewSwitchController(parent) {}

DetailViewController::~DetailViewController() { delete ui; }

QWidget* DetailViewController::loadView() {
    auto* view = new QWidget;
    ui = new Ui::DetailViewController;
    ui->setupUi(view);
    return view;
}

}  // namespace tabs
