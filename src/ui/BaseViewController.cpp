#include "ui/BaseViewController.h"

#include <QEvent>

namespace ui {

BaseViewController::BaseViewController(QObject* parent) : QObject(parent) {}

BaseViewController::~BaseViewController() {
    // A view that was never put into another widget is ours to delete.
    if (!view_) return;
    view_->removeEventFilter(this);
    if (!view_->parentWidget()) delete view_.data();
}

QWidget* BaseViewController::view() {
    if (!view_) {
        QWidget* built = loadView();
        if (!built) built = new QWidget;
        view_ = built;
        view_->installEventFilter(this);
        viewDidLoad();
        if (view_->isVisible()) appear();
    }
    return view_;
}

QWidget* BaseViewController::loadView() { return new QWidget; }

void BaseViewController::addChildViewController(BaseViewController* child) {
    if (!child || child == this) return;
    if (child->parentController_) child->parentController_->children_.removeAll(child);
    child->setParent(this);
    child->parentController_ = this;
    children_.append(child);
    didAddChildViewController(child);
}

void BaseViewController::appear() {
    if (appeared_) return;
    appeared_ = true;
    viewWillAppear();
    viewDidAppear();
}

void BaseViewController::disappear() {
    if (!appeared_) return;
    appeared_ = false;
    viewDidDisappear();
}

bool BaseViewController::eventFilter(QObject* watched, QEvent* event) {
    // Show and hide events reach a page both when its own visibility changes and when its
    // window is shown, hidden or minimised.
    if (watched == view_) {
        if (event->type() == QEvent::Show) {
            if (view_->isVisible()) appear();
        } else if (event->type() == QEvent::Hide) {
            disappear();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ui
