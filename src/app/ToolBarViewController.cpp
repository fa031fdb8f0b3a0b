/*
 * Builds the toolbar from its form and joins its two buttons to the link actions. The buttons
 * exist only once the view has been loaded, so both pointers are null until then.
 */
#include "app/ToolBarViewController.h"

#include "app/LinkAction.h"
#include "ui_ToolBarViewController.h"

namespace app {

ToolBarViewController::ToolBarViewController(QObject* parent) : ui::BaseViewController(parent) {}

// The form object only points at the widgets, so deleting it leaves the view alone.
ToolBarViewController::~ToolBarViewController() { delete ui_; }

QWidget* ToolBarViewController::loadView() {
    auto* view = new QWidget;
    ui_ = new Ui::ToolBarViewController;
    ui_->setupUi(view);
    facebookBTN = ui_->facebookBTN;
    helpBTN = ui_->helpBTN;
    connect(helpBTN, &QPushButton::clicked, this, &ToolBarViewController::helpAction);
    connect(facebookBTN, &QPushButton::clicked, this, &ToolBarViewController::facebookAction);
    // A button that would do nothing is not shown.
    facebookBTN->setVisible(LinkAction::address("facebook_link").has_value());
    return view;
}

void ToolBarViewController::helpAction() { LinkAction::open("help_link"); }

void ToolBarViewController::facebookAction() { LinkAction::open("facebook_link"); }

}  // namespace app
