#pragma once

#include "ui/BaseViewController.h"

#include <QPointer>

class QPushButton;

namespace Ui {
class ToolBarViewController;
}

namespace app {

// The toolbar strip above the tab area, with two of the link actions. Follow us is hidden
// while its settings entry holds no address.
class ToolBarViewController : public ui::BaseViewController {
    Q_OBJECT
public:
    explicit ToolBarViewController(QObject* parent = nullptr);
    ~ToolBarViewController() override;

    QPointer<QPushButton> facebookBTN;
    QPointer<QPushButton> helpBTN;

public slots:
    void helpAction();
    void facebookAction();

protected:
    QWidget* loadView() override;

private:
    Ui::ToolBarViewController* ui_ = nullptr;
};

}  // namespace app
