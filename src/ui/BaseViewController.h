#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ui {

// Our thin view controller: owns a view built on first access and follows it being shown
// and hidden. Child controllers are owned by their parent.
class BaseViewController : public QObject {
    Q_OBJECT
public:
    explicit BaseViewController(QObject* parent = nullptr);
    ~BaseViewController() override;

    // Builds the view on first access (loadView, then viewDidLoad).
    QWidget* view();
    bool isViewLoaded() const { return !view_.isNull(); }
    // True between viewWillAppear and viewDidDisappear.
    bool isViewAppeared() const { return appeared_; }

    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewDidDisappear() {}

    BaseViewController* parentViewController() const { return parentController_; }
    const QList<BaseViewController*>& childViewControllers() const { return children_; }
    // Takes ownership and becomes the child's parent.
    void addChildViewController(BaseViewController* child);

protected:
    // Subclasses build their view here, usually from their uic class; the base makes an empty widget.
    virtual QWidget* loadView();
    // Told after a child was appended.
    virtual void didAddChildViewController(BaseViewController*) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appear();
    void disappear();

    QPointer<QWidget> view_;
    bool appeared_ = false;
    BaseViewController* parentController_ = nullptr;
    QList<BaseViewController*> children_;
};

}  // namespace ui
