#pragma once

#include "ui/BaseViewController.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

namespace ui {

class TabViewController;

// Base of every screen controller and of the window's content controller: resolves tab
// identifiers to positions in the one tab view controller (making a module's overview or
// detail tab from the storyboard the first time), switches tabs with a slide and passes
// scan results and reload requests between tabs. The registry is shared by all of them.
class TabViewSwitchController : public BaseViewController {
    Q_OBJECT
public:
    explicit TabViewSwitchController(QObject* parent = nullptr);

    std::optional<QString> tabIdentifier;
    int moduleIndex = 0;

    // Child position of the tab shown now, and the registry of tabs (identifier to position).
    static int tabIndex;
    static QMap<QString, int> vcDict;
    // Back to the four tabs of the window layout with the dashboard shown (tests).
    static void resetRegistry();

    void switchToTwinTab();
    // The identifier with "Overview" and "Detail" exchanged; empty when the tab has none.
    QString getTwinTabIdentifier() const;
    // The identifier with "Overview" and "Detail" exchanged.
    static QString twinOf(QString identifier);
    void reloadTwinTabData();
    void reloadAllTabData();
    void reloadTabWhenScanDone(const QString& identifier, std::int64_t size, float percent);
    virtual void updateScanInfo(std::int64_t size, float percent);
    virtual void reloadData();
    void setModule(int index);
    void switchTabTo(const QString& identifier);
    int createAndAppendTabViewController(const QString& identifier, const QString& type, int moduleIndex);
    int getTabWithIndentifier(const QString& identifier);
    void switchTabWithTransition(int toT);
    virtual TabViewController* getTabViewController() const;

private:
    TabViewSwitchController* tabAt(int position) const;
};

}  // namespace ui
