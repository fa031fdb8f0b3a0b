#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/SingleInstance.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // Answered before the window system is reached: no display, no instance contacted.
    const app::CommandLine line = app::CommandLine::parse(arguments);
    if (line.exits()) {
        std::fputs(line.output().toLocal8Bit().constData(), stdout);
        std::fputs(line.errors().toLocal8Bit().constData(), stderr);
        return line.exitStatus();
    }
    // Read first: the window system's connection takes the X11 one from the environment.
    const QByteArray token = app::SingleInstance::launchToken();
    QApplication application(argc, argv);
    return app::AppDelegate::run(application, token);
}
