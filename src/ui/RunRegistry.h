#pragma once

#include <QObject>
#include <QMap>

namespace ui {

// Which modules have a scan or a clean running. Main thread only; every control that would
// start one reads it and follows runningChanged.
class RunRegistry : public QObject {
    Q_OBJECT
public:
    static RunRegistry& shared();

    // Counted: a module runs while it has more begins than ends.
    void begin(int moduleIndex);
    void end(int moduleIndex);
    bool isRunning(int moduleIndex) const;
    // Forgets every run (tests).
    void reset();

signals:
    void runningChanged(int moduleIndex, bool running);

private:
    QMap<int, int> runs_;
};

}  // namespace ui
