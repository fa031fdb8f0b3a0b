/*
 * Connects the popover's four graphs to the timers that redraw them. loadView builds the widgets
 * and fills the graph pointers, viewDidLoad adjusts them, and appearing or disappearing starts or
 * stops the timers, whose ticks come back through startTimerWithTag.
 */
#include "graphs/StatusViewController.h"

#include "graphs/BatteryView.h"
#include "graphs/CPUView.h"
#include "graphs/DiskView.h"
#include "graphs/MemoryView.h"
#include "ui/Windows.h"
#include "ui_StatusViewController.h"

namespace graphs {

StatusViewController::StatusViewController(QObject* parent)
    : ui::BaseViewController(parent), timers_([this](const QString& tag) { startTimerWithTag(tag); }) {}

// Null if loadView never ran, which delete accepts; the form object only points at the widgets, so
// they are not destroyed here.
StatusViewController::~StatusViewController() { delete ui_; }

QWidget* StatusViewController::loadView() {
    auto* view = new QWidget;
    ui_ = new Ui::StatusViewController;
    ui_->setupUi(view);
    // These copies are QPointers, which turn null when a widget is destroyed, unlike the raw
    // pointers in ui_.
    dbView = ui_->dbView;
    memoryView = ui_->memoryView;
    cpuView = ui_->cpuView;
    batteryView = ui_->batteryView;
    connect(ui_->showMainWindowButton, &QPushButton::clicked, this, &StatusViewController::showMainWindow);
    return view;
}

void StatusViewController::viewDidLoad() {
    for (GraphView* graph : std::initializer_list<GraphView*>{dbView, memoryView, cpuView, batteryView}) {
        if (graph) graph->setTextColor(Qt::black);
    }
    // A machine without a battery would show an empty band at the bottom of the popover.
    if (batteryView && !batteryView->hasBattery()) batteryView->hide();
}

void StatusViewController::viewDidAppear() { timers_.start(); }

void StatusViewController::viewDidDisappear() { timers_.stop(); }

void StatusViewController::startTimerWithTag(const QString& tag) {
    GraphView* graph = nullptr;
    if (tag == QLatin1String("cpu"))
        graph = cpuView;
    else if (tag == QLatin1String("disk"))
        graph = dbView;
    else if (tag == QLatin1String("battery"))
        graph = batteryView;
    else if (tag == QLatin1String("memory"))
        graph = memoryView;
    // Null for an unknown tag, before loadView, or once the graph's widget is gone; the tick is
    // then ignored.
    if (graph) graph->redraw();
}

void StatusViewController::showMainWindow() { ui::Windows::bringMainWindowsForward(); }

}  // namespace graphs
