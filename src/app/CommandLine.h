#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The program's options, read before the window system is reached so that --help and
// --version work anywhere. Qt's own options (-platform, -style, -session …) pass through to
// the application object.
class CommandLine {
public:
    static CommandLine parse(const QStringList& arguments);

    // True when the program should print and end instead of starting.
    bool exits() const { return exits_; }
    int exitStatus() const { return exitStatus_; }
    const QString& output() const { return output_; }  // for standard output
    const QString& errors() const { return errors_; }  // for standard error
    bool popover() const { return popover_; }

private:
    bool exits_ = false;
    int exitStatus_ = 0;
    QString output_;
    QString errors_;
    bool popover_ = false;
};

}  // namespace app
