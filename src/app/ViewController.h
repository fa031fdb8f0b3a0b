#pragma once

#include "ui/TabViewSwitchController.h"
#include "engine/Module.h"

#include <QPointer>

#include <optional>
#include <vector>

class QLabel;
class QListView;

namespace Ui {
class ViewController;
}

namespace app {

class ModuleCellDelegate;
class ModuleListModel;

// The main window's content: the brand title, the module list and the tab area. Its first
// child frames the tab area, whose first child is the tab view controller.
class ViewController : public ui::TabViewSwitchController {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    QPointer<QLabel> brandTitle;
    // The catalogue as it was when the controller was made.
    const std::vector<engine::Module> modules;
    QPointer<QListView> moduleView;
    std::optional<double> trafficLightButtonY;

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    ui::TabViewController* getTabViewController() const override;

    void setWindowWithoutTitle();
    void drawViewBackground();
    // Offered, not called: the window's own buttons sit 10 px above where the first one was.
    void moveButtons();
    void moveButtonDownFirst(QWidget* button);

    ModuleListModel* moduleModel() const { return model_; }
    ModuleCellDelegate* moduleDelegate() const { return delegate_; }
    // The list asks before selecting a row: switches to the entry's tab and allows it.
    bool shouldSelectRow(int row);
    // Selects the row of the module whose tab (or its twin) is now shown, without switching.
    void followTab(ui::BaseViewController* current);

    Ui::ViewController* ui = nullptr;

protected:
    QWidget* loadView() override;

private:
    ModuleListModel* model_ = nullptr;
    ModuleCellDelegate* delegate_ = nullptr;
    bool following_ = false;
};

}  // namespace app
