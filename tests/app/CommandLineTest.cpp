/*
 * Checks how the arguments decide between starting and ending at once, first on the parser alone
 * and then on the built program. The parser returns a value with the exit decision, the status,
 * both texts and the popover wish, so it can be tested without starting anything. Help and version
 * end with status 0, an unknown option with 2. The second test listens as the running instance in
 * the runtime folder the program is given, so a request sent by mistake would be counted.
 */
#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(CommandLine, HelpVersionAndUnknownOptionsEndAtOnceAndTheRestStarts) {
    struct Case {
        QStringList arguments;
        bool exits;
        int status;
        const char* output;  // a part of it
        const char* errors;
        // Compared only for lines that go on to start.
        bool popover;
    };
    // The options -platform, -style and -reverse belong to Qt, so the parser has to let them
    // through, with the value that follows, and not report them as unknown.
    const Case cases[] = {
        {{}, false, 0, "", "", false},
        {{"--popover"}, false, 0, "", "", true},
        {{"-platform", "offscreen", "--popover"}, false, 0, "", "", true},
        {{"-style", "fusion", "-reverse"}, false, 0, "", "", false},
        {{"--help"}, true, 0, "Usage: dustpan [options]", "", false},
        {{"-h"}, true, 0, "--popover", "", false},
        {{"--version"}, true, 0, "dustpan " DUSTPAN_VERSION_TEXT, "", false},
        {{"--bogus"}, true, 2, "", "dustpan: Unknown option 'bogus'.", false},
        {{"--popover", "-x"}, true, 2, "", "Usage: dustpan [options]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const app::CommandLine line = app::CommandLine::parse(QStringList{"dustpan"} + c.arguments);
        EXPECT_EQ(line.exits(), c.exits);
        EXPECT_EQ(line.exitStatus(), c.status);
        EXPECT_TRUE(line.output().contains(QLatin1String(c.output))) << line.output().toStdString();
        EXPECT_TRUE(line.errors().contains(QLatin1String(c.errors))) << line.errors().toStdString();
        // Every text contains the empty one, so the checks above pass for any output when nothing
        // is expected. These two make an empty expectation mean empty.
        EXPECT_EQ(line.output().isEmpty(), *c.output == '\0');
        EXPECT_EQ(line.errors().isEmpty(), *c.errors == '\0');
        if (!c.exits) {
            EXPECT_EQ(line.popover(), c.popover);
        }
    }
}

// The real program: no display is needed and the running instance hears nothing.
TEST(CommandLine, TheProgramsExitCodesWithoutTouchingARunningInstance) {
    testsupport::TempDir runtime;
    app::SingleInstance running(QString::fromStdString(runtime.path()));
    ASSERT_EQ(running.claim(), app::SingleInstance::Claim::First);
    int requests = 0;
    QObject::connect(&running, &app::SingleInstance::reopenRequested, [&] { ++requests; });
    QObject::connect(&running, &app::SingleInstance::popoverRequested, [&] { ++requests; });
    struct Case {
        QStringList arguments;
        int status;
        const char* output;
        const char* errors;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: dustpan [options]", ""},
        {{"--version"}, 0, "dustpan " DUSTPAN_VERSION_TEXT "\n", ""},
        {{"--no-such-option"}, 2, "", "Unknown option 'no-such-option'"},
        {{"--popover", "--bogus"}, 2, "", "Usage: dustpan [options]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without these variables a program that set up its windows before reading its arguments
        // would fail for want of a display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(DUSTPAN_APP_BINARY, c.arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        // An exit code means something only after a normal exit, not after a crash.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.status);
        EXPECT_TRUE(output.contains(QLatin1String(c.output))) << output.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String(c.errors))) << errors.toStdString();
        if (*c.errors == '\0') {
            EXPECT_EQ(errors, QString());
        }
        if (*c.output == '\0') {
            EXPECT_EQ(output, QString());
        }
    }
    // waitForFinished does not run this thread's event loop, so a request would still be waiting
    // unread. Without this pass the count would be 0 in any case.
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 0);
}

}  // namespace
