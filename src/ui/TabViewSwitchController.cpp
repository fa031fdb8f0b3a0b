/*
 * Turns a tab identifier into a child position and switches the tab view controller to it.
 * getTabWithIndentifier answers some identifiers with fixed positions and passes the overview and
 * detail ones to createAndAppendTabViewController, which reuses a position from vcDict or appends
 * a new child and records it. switchTabWithTransition picks the slide from the two tabs'
 * identifiers, runs it and then updates tabIndex. Positions are plain child indexes, so they hold
 * only while the children keep their order.
 */
#include "ui/TabViewSwitchController.h"

#include "ui/Storyboard.h"
#include "ui/TabViewController.h"
#include "platform/Console.h"

namespace ui {

namespace {

// Lookups use these numbers as child positions, so the first four children have to be added in
// this order.
QMap<QString, int> layoutTabs() {
    return {{QStringLiteral("dashboard"), 0},
            {QStringLiteral("systemJunkOverview"), 1},
            {QStringLiteral("systemJunkDetail"), 2},
            {QStringLiteral("moreTool"), 3}};
}

// The source or target identifier of a transition: tabs without one count as the dashboard.
QString transitionName(BaseViewController* tab) {
    // The cast gives null for a null tab too, so a missing source also counts as the dashboard.
    auto* screen = qobject_cast<TabViewSwitchController*>(tab);
    if (screen && screen->tabIdentifier) return *screen->tabIdentifier;
    return QStringLiteral("dashboard");
}

}  // namespace

int TabViewSwitchController::tabIndex = 0;
QMap<QString, int> TabViewSwitchController::vcDict = layoutTabs();

TabViewSwitchController::TabViewSwitchController(QObject* parent) : BaseViewController(parent) {}

void TabViewSwitchController::resetRegistry() {
    tabIndex = 0;
    vcDict = layoutTabs();
}

TabViewController* TabViewSwitchController::getTabViewController() const {
    return qobject_cast<TabViewController*>(parentViewController());
}

TabViewSwitchController* TabViewSwitchController::tabAt(int position) const {
    TabViewController* tabs = getTabViewController();
    if (!tabs || position < 0 || position >= tabs->childViewControllers().size()) return nullptr;
    return qobject_cast<TabViewSwitchController*>(tabs->childViewControllers().at(position));
}

// An identifier found nowhere gives 0, the same as the dashboard, so callers cannot tell the two
// apart.
int TabViewSwitchController::getTabWithIndentifier(const QString& identifier) {
    struct Entry {
        const char* identifier;
        const char* type;
        int module;
    };
    static const Entry table[] = {
        {"systemJunkOverview", "overview", 1},      {"systemJunkDetail", "detail", 1},
        {"applicationJunkOverview", "overview", 2}, {"applicationJunkDetail", "detail", 2},
        {"largeAndOldFileOverview", "overview", 3}, {"largeAndOldFileDetail", "detail", 3},
    };
    if (identifier == QLatin1String("dashboard")) return 0;
    for (const Entry& entry : table) {
        if (identifier == QLatin1String(entry.identifier))
            return createAndAppendTabViewController(identifier, QLatin1String(entry.type), entry.module);
    }
    if (identifier == QLatin1String("moreTool")) return 3;
    return 0;
}

int TabViewSwitchController::createAndAppendTabViewController(const QString& identifier, const QString& type,
                                                              int module) {
    TabViewController* tabs = getTabViewController();
    if (!tabs) return 0;
    auto found = vcDict.constFind(identifier);
    if (found != vcDict.constEnd()) {
        // The layout tabs are in the registry from the start, so their module and identifier are
        // set here when they are looked up.
        if (TabViewSwitchController* tab = tabAt(*found)) {
            tab->setModule(module);
            tab->tabIdentifier = identifier;
        }
        return *found;
    }
    QString controllerIdentifier;
    if (type == QLatin1String("overview"))
        controllerIdentifier = QStringLiteral("OverviewViewController");
    else if (type == QLatin1String("detail"))
        controllerIdentifier = QStringLiteral("DetailViewController");
    auto* tab = qobject_cast<TabViewSwitchController*>(Storyboard::main().instantiateController(controllerIdentifier));
    if (!tab) return 0;
    // Both are set before the child is added, so didAddChildViewController already sees them.
    tab->setModule(module);
    tab->tabIdentifier = identifier;
    tabs->addChildViewController(tab);
    // The new child is last: with the four layout tabs in place, the first one appended gets 5 - 1
    // = 4.
    const int position = int(tabs->childViewControllers().size()) - 1;
    vcDict.insert(identifier, position);
    return position;
}

void TabViewSwitchController::switchTabWithTransition(int toT) {
    TabViewController* tabs = getTabViewController();
    if (!tabs) return;
    const auto& children = tabs->childViewControllers();
    if (toT < 0 || toT >= children.size()) return;
    // An out-of-range tabIndex leaves the source null, and the transition then switches without a
    // slide.
    BaseViewController* source = (tabIndex >= 0 && tabIndex < children.size()) ? children.at(tabIndex) : nullptr;
    BaseViewController* target = children.at(toT);
    const QString from = transitionName(source);
    const QString to = transitionName(target);
    // From systemJunkOverview to systemJunkDetail slides left and the way back slides right; from
    // the dashboard to systemJunkOverview neither test matches and the slide stays up.
    int option = TabViewController::SlideUp;
    if (to.contains(QLatin1String("Detail")))
        option = TabViewController::SlideLeft;
    else if (to.contains(QLatin1String("Overview")) && from.contains(QLatin1String("Detail")))
        option = TabViewController::SlideRight;
    tabs->transitionFromViewController(source, target, option);
    // Stored after the transition, so a slot run directly by currentChanged still reads the
    // previous position.
    tabIndex = toT;
}

void TabViewSwitchController::switchTabTo(const QString& identifier) {
    switchTabWithTransition(getTabWithIndentifier(identifier));
}

// The parameter is a copy that is edited and returned: largeAndOldFileOverview becomes
// largeAndOldFileDetail and the reverse, while text with neither word comes back unchanged.
QString TabViewSwitchController::twinOf(QString identifier) {
    if (identifier.contains(QLatin1String("Overview")))
        return identifier.replace(QLatin1String("Overview"), QLatin1String("Detail"));
    return identifier.replace(QLatin1String("Detail"), QLatin1String("Overview"));
}

QString TabViewSwitchController::getTwinTabIdentifier() const {
    return tabIdentifier ? twinOf(*tabIdentifier) : QString();
}

void TabViewSwitchController::switchToTwinTab() {
    // A tab without an identifier has no twin; staying put beats landing on the dashboard.
    if (!tabIdentifier) return;
    switchTabTo(getTwinTabIdentifier());
}

void TabViewSwitchController::reloadTwinTabData() {
    if (!tabIdentifier) return;
    // Reads the registry instead of calling getTabWithIndentifier, so a twin that has not been
    // made yet is not created just to be reloaded.
    auto found = vcDict.constFind(getTwinTabIdentifier());
    if (found == vcDict.constEnd()) return;
    if (TabViewSwitchController* twin = tabAt(*found)) twin->reloadData();
}

void TabViewSwitchController::reloadAllTabData() {
    for (auto it = vcDict.constBegin(); it != vcDict.constEnd(); ++it) {
        // Overview tabs are skipped. A registered position without a matching child gives null
        // from tabAt and is passed over.
        if (it.value() >= 1 && it.key().contains(QLatin1String("Detail"))) {
            if (TabViewSwitchController* tab = tabAt(it.value())) tab->reloadData();
        }
    }
}

void TabViewSwitchController::reloadTabWhenScanDone(const QString& identifier, std::int64_t size, float percent) {
    // This lookup may create the tab, so the scan figures also reach one that has not been opened
    // yet.
    const int position = getTabWithIndentifier(identifier);
    if (TabViewSwitchController* tab = tabAt(position)) tab->updateScanInfo(size, percent);
}

// Does nothing by default, so a tab that shows no scan figures need not override it.
void TabViewSwitchController::updateScanInfo(std::int64_t, float) {}

void TabViewSwitchController::reloadData() {
    platform::Console::line("You have to implement reloadData method in sub class");
}

void TabViewSwitchController::setModule(int index) { moduleIndex = index; }

}  // namespace ui
