/*
 * Builds the frame's view from its form and fills the tab area with the first child's view.
 */
#include "app/ContainerViewController.h"

#include "ui_ContainerViewController.h"

#include <QVBoxLayout>

namespace app {

ContainerViewController::ContainerViewController(QObject* parent) : ui::BaseViewController(parent) {}

ContainerViewController::~ContainerViewController() { delete ui_; }

QWidget* ContainerViewController::loadView() {
    auto* view = new QWidget;
    ui_ = new Ui::ContainerViewController;
    ui_->setupUi(view);
    // Children must be added before the view is loaded: without one the tab area stays empty, and
    // one added later is not placed by this code.
    if (!childViewControllers().isEmpty()) {
        auto* layout = new QVBoxLayout(ui_->tabArea);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(childViewControllers().first()->view());
    }
    return view;
}

}  // namespace app
