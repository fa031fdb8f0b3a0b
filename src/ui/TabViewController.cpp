/*
 * Shows child controllers' views as pages of a stacked widget and animates the switch between
 * them. A transition first ends any slide still running, makes the target page current and emits
 * currentChanged, then slides two snapshot labels over the pages. finishAnimation removes those
 * labels, whether the slide ran out, a new transition cut in or the controller is being destroyed.
 */
#include "ui/TabViewController.h"

#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ui {

namespace {
int gAnimationDuration = 250;
}

TabViewController::TabViewController(QObject* parent) : BaseViewController(parent) {}

TabViewController::~TabViewController() { finishAnimation(); }

void TabViewController::setAnimationDuration(int ms) { gAnimationDuration = ms < 0 ? 0 : ms; }
int TabViewController::animationDuration() { return gAnimationDuration; }

bool TabViewController::isAnimating() const { return !animation_.isNull(); }

QWidget* TabViewController::loadView() {
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("tabViewArea"));
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(area);
    pages_->setObjectName(QStringLiteral("tabView"));
    layout->addWidget(pages_);
    return area;
}

void TabViewController::viewDidLoad() {
    // The first child is shown first; the others load their views when first shown.
    if (!current_ && !childViewControllers().isEmpty()) current_ = childViewControllers().first();
    if (current_) pages_->setCurrentWidget(pageOf(current_));
}

// Builds the controller's view if needed and adds it to the stack once; indexOf is negative for a
// widget that is not a page yet.
QWidget* TabViewController::pageOf(BaseViewController* controller) {
    QWidget* page = controller->view();
    if (pages_->indexOf(page) < 0) pages_->addWidget(page);
    return page;
}

void TabViewController::finishAnimation() {
    if (!animation_) return;
    QParallelAnimationGroup* group = animation_;
    // The pointer is cleared first, so a call arriving during the cleanup returns at once and no
    // label is deleted twice.
    animation_ = nullptr;
    group->stop();
    for (int i = 0; i < group->animationCount(); ++i) {
        // The targets are the picture labels made for the slide, never the real pages.
        if (auto* anim = qobject_cast<QPropertyAnimation*>(group->animationAt(i))) delete anim->targetObject();
    }
    // This also runs as a slot of the group's own finished signal, so the group must outlive the
    // call.
    group->deleteLater();
}

void TabViewController::transitionFromViewController(BaseViewController* from, BaseViewController* to,
                                                     int options) {
    if (!to) return;
    lastOption_ = options;
    // Called for its side effect: building the view creates pages_, which the rest relies on.
    view();
    finishAnimation();
    QWidget* target = pageOf(to);
    // isViewLoaded is asked first so that a source never shown does not get its view built here;
    // it gives null, and the switch happens without a slide.
    QWidget* source = (from && from->isViewLoaded() && pages_->indexOf(from->view()) >= 0) ? from->view() : nullptr;
    const bool animate = gAnimationDuration > 0 && source && source != target && pages_->isVisible() &&
                         pages_->width() > 0 && pages_->height() > 0;
    if (!animate) {
        pages_->setCurrentWidget(target);
        current_ = to;
        emit currentChanged(to);
        return;
    }

    // Pictures of the two pages slide over the page area; the real page is already current
    // underneath, so the controllers' state never waits for the animation.
    const QSize size = pages_->size();
    const QPixmap before = source->grab();
    target->resize(size);
    pages_->setCurrentWidget(target);
    current_ = to;
    emit currentChanged(to);
    const QPixmap after = target->grab();

    // In an area 800 wide, SlideLeft moves the old picture from x 0 to -800 and the new one from
    // 800 to 0. Options other than left and right slide up.
    QPoint outEnd, inStart;
    switch (options) {
    case SlideLeft: outEnd = {-size.width(), 0}; inStart = {size.width(), 0}; break;
    case SlideRight: outEnd = {size.width(), 0}; inStart = {-size.width(), 0}; break;
    default: outEnd = {0, -size.height()}; inStart = {0, size.height()}; break;
    }

    auto* group = new QParallelAnimationGroup(this);
    const auto slide = [&](const QPixmap& picture, QPoint start, QPoint end) {
        auto* label = new QLabel(pages_);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setPixmap(picture);
        label->setGeometry(QRect(start, size));
        label->show();
        label->raise();
        auto* anim = new QPropertyAnimation(label, "pos", group);
        anim->setDuration(gAnimationDuration);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        anim->setStartValue(start);
        anim->setEndValue(end);
        group->addAnimation(anim);
    };
    slide(before, {0, 0}, outEnd);
    slide(after, inStart, {0, 0});
    animation_ = group;
    connect(group, &QAbstractAnimation::finished, this, &TabViewController::finishAnimation);
    group->start();
}

}  // namespace ui
