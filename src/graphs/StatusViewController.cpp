#include "graphs/StatusViewController.h"

#include "graphs/BatteryView.h"
#include "graphs/CPUView.h"
#include "graphs/DiskView.h"
#include "graphs/MemoryView.h"
#include "ui_StatusViewController.h"

#include <QApplication>

namespace graphs {

StatusViewController::StatusViewController(QObject* parent)
    : app::BaseViewController(parent), timers_([this](const QString& tag) { startTimerWithTag(tag); }) {}

StatusViewController::~StatusViewController() { delete ui_; }

QWidget* StatusViewController::loadView() {
    auto* view = new QWidget;
    ui_ = new Ui::StatusViewController;
    ui_->setupUi(view);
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
    if (graph) graph->redraw();
}

void StatusViewController::showMainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String("mainWindow")) continue;
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    }
}

}  // namespace graphs
