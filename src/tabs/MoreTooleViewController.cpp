/*
 * Builds a plain view from its form: loadView() allocates the form's pointers and fills the
 * widget, and the destructor frees them.
 */
#include "tabs/MoreTooleViewController.h"

#include "ui_MoreTooleViewController.h"

namespace tabs {

MoreToolViewController::MoreToolViewController(QObject* parent) : app::TabViewSwitchController(parent) {}

MoreToolViewController::~MoreToolViewController() { delete ui; }

QWidget* MoreToolViewController::loadView() {
    auto* view = new QWidget;
    ui = new Ui::MoreToolViewController;
    ui->setupUi(view);
    return view;
}

}  // namespace tabs
