#pragma once

#include "ui/BaseViewController.h"

#include <QPointer>

class QParallelAnimationGroup;
class QStackedWidget;

namespace ui {

// An ordered list of child controllers shown one at a time in a page area, without a tab
// bar; the children are swapped by transitions that slide the pages.
class TabViewController : public BaseViewController {
    Q_OBJECT
public:
    // Transition options.
    static constexpr int SlideUp = 0x10;
    static constexpr int SlideLeft = 0x40;
    static constexpr int SlideRight = 0x80;

    explicit TabViewController(QObject* parent = nullptr);
    ~TabViewController() override;

    // Shows `to` in place of `from`, sliding the pages; a switch to the page already shown
    // does not animate.
    void transitionFromViewController(BaseViewController* from, BaseViewController* to, int options);

    // Length of the slide in milliseconds for every tab view controller; tests set 0.
    static void setAnimationDuration(int ms);
    static int animationDuration();

    int lastTransitionOption() const { return lastOption_; }
    BaseViewController* currentViewController() const { return current_; }
    // The page area (for its background); built with the view.
    QStackedWidget* tabView() const { return pages_; }
    bool isAnimating() const;

signals:
    // A transition made `current` the page shown.
    void currentChanged(ui::BaseViewController* current);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    QWidget* pageOf(BaseViewController* controller);
    void finishAnimation();

    QStackedWidget* pages_ = nullptr;
    BaseViewController* current_ = nullptr;
    QPointer<QParallelAnimationGroup> animation_;
    int lastOption_ = 0;
};

}  // namespace ui
