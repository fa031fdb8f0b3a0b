#include "guisupport/BundleCopy.h"

#include "app/AppDelegate.h"
#include "engine/ModuleInfo.h"
#include "look/NamedImage.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

std::string catalogueFile(const guitest::BundleCopy& bundle) {
    return bundle.path() + "/" + engine::ModuleInfo::bundlename() + "Modules.plist";
}

TEST(Startup, ACatalogueThatFailsItsCheckIsShownInADialogAndOnStandardErrorAndExitsOne) {
    guitest::BundleCopy bundle;
    // The file has to be gone before run() is called, because that is where the catalogue is
    // checked.
    std::remove(catalogueFile(bundle).c_str());
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    // Reads and closes the dialog once it is up.
    QTimer closer;
    // run() blocks while the dialog is open, so the dialog can only be closed from inside its own
    // event loop. The timer fires there every 10ms and does nothing until a message box is the
    // active modal widget.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            format = box->textFormat();
            box->accept();
        }
    });
    closer.start(10);
    testing::internal::CaptureStderr();
    const int status = app::AppDelegate::run(*qApp);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(printed.find("Dustpan cannot start: the module catalogue is missing"), std::string::npos) << printed;
    // Cuts the output at its first newline: that line has to equal the dialog's text exactly, and
    // later lines are ignored.
    EXPECT_EQ(printed.substr(0, printed.find('\n')), shown.toStdString());
    EXPECT_EQ(format, Qt::PlainText);  // the message holds a path, never read as markup
}

TEST(Startup, TheApplicationIconIsOurOwnPicture) {
    EXPECT_FALSE(look::NamedImage::icon("dustpan").isNull());
}

struct ProgramRun {
    QByteArray errors;
    bool launched = false;  // the process began
    bool started = false;   // it claimed the instance and listened
    bool exitedZeroOnTerm = false;
};

// Runs the program in a runtime folder of its own until it listens or has written a line of
// errors, then ends it.
ProgramRun runInstalled(const QStringList& command, const QProcessEnvironment& base) {
    testsupport::TempDir runtime;
    QProcessEnvironment environment = base;
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(command.first(), command.mid(1));
    ProgramRun run;
    run.launched = program.waitForStarted(10000);
    if (!run.launched) return run;
    const QString socket = QString::fromStdString(runtime / "dustpan.socket");
    for (int i = 0; i < 300 && !run.errors.contains('\n') && !run.started; ++i) {
        program.waitForReadyRead(100);
        run.errors += program.readAllStandardError();
        run.started = QFileInfo::exists(socket);
    }
    if (run.started) {
        program.terminate();
        run.exitedZeroOnTerm = program.waitForFinished(30000) && program.exitCode() == 0;
    } else {
        program.kill();  // its dialog waits for a person
        program.waitForFinished(10000);
    }
    return run;
}

// `cmake --install` lays out bin/, share/dustpan, the desktop entry and the icon, and the
// installed program reads the installed resources.
TEST(Install, TheInstalledTreeHoldsTheProgramItsResourcesDesktopEntryAndIcon) {
    testsupport::TempDir prefix;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(DUSTPAN_CMAKE_COMMAND,
                  {"--install", DUSTPAN_BINARY_DIR, "--prefix", QString::fromStdString(prefix.path())});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString root = QString::fromStdString(prefix.path());
    const QFileInfo binary(root + "/bin/dustpan");
    EXPECT_TRUE(binary.isFile() && binary.isExecutable());
    for (const char* file : {"/share/dustpan/Info.plist", "/share/dustpan/DustpanModules.plist",
                             "/share/dustpan/images/Status.svg", "/share/applications/dustpan.desktop",
                             "/share/icons/hicolor/scalable/apps/dustpan.svg"})
        EXPECT_TRUE(QFileInfo(root + QLatin1String(file)).isFile()) << file;

    QFile desktop(root + "/share/applications/dustpan.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(desktop.readAll()).split('\n');
    for (const char* line : {"[Desktop Entry]", "Type=Application", "Name=Dustpan", "Exec=dustpan", "Icon=dustpan"})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line;

    // Break the installed catalogue: the installed program must be the one that says so.
    QFile::remove(root + "/share/dustpan/DustpanModules.plist");
    const ProgramRun broken = runInstalled({binary.filePath()}, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(broken.launched);
    const QByteArray& errors = broken.errors;
    EXPECT_TRUE(errors.contains("Dustpan cannot start: the module catalogue is missing"));
    EXPECT_TRUE(errors.contains((root + "/bin/../share/dustpan").toUtf8())) << errors.toStdString();
}

// Where the machine allows it, the program runs with the build tree's resources hidden by a
// private mount, so that only what is installed can be found.
QStringList hidingTheBuildTree(const QString& program) {
    QProcess probe;
    probe.start("unshare", {"--mount", "--propagation", "private", "true"});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) return {program};
    return {"unshare", "--mount", "--propagation", "private", "sh", "-c",
            "mount -t tmpfs tmpfs \"$1\" && exec \"$0\"", program, QStringLiteral(DUSTPAN_BINARY_DIR "/share")};
}

// Installed, then moved elsewhere: it runs on the resources beside it, through DUSTPAN_BUNDLE,
// or says which folder it looked in; never on the build tree's.
TEST(Install, TheInstalledProgramNeedsNoBuildTreeAndNamesTheFolderItLookedIn) {
    testsupport::TempDir base;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(DUSTPAN_CMAKE_COMMAND, {"--install", DUSTPAN_BINARY_DIR, "--strip", "--prefix",
                                          QString::fromStdString(base / "prefix")});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    // Without its debugging sections the program holds no path of the tree it was built in.
    QFile program(QString::fromStdString(base / "prefix/bin/dustpan"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const QByteArray bytes = program.readAll();
    EXPECT_FALSE(bytes.contains(DUSTPAN_SOURCE_DIR "/"));
    EXPECT_FALSE(bytes.contains(DUSTPAN_BINARY_DIR "/"));
    program.close();
    const QString moved = QString::fromStdString(base / "moved");
    ASSERT_TRUE(QDir().rename(QString::fromStdString(base / "prefix"), moved));
    const QStringList command = hidingTheBuildTree(moved + "/bin/dustpan");
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    ProgramRun installed = runInstalled(command, environment);
    EXPECT_TRUE(installed.started) << installed.errors.toStdString();
    EXPECT_TRUE(installed.exitedZeroOnTerm);

    ASSERT_TRUE(QDir().rename(moved + "/share/dustpan", moved + "/share/elsewhere"));
    ProgramRun missing = runInstalled(command, environment);
    EXPECT_FALSE(missing.started);
    EXPECT_TRUE(missing.errors.contains(
        ("Dustpan cannot start: " + moved + "/bin/../share/dustpan/Info.plist is missing").toUtf8()))
        << missing.errors.toStdString();
    EXPECT_FALSE(missing.errors.contains(DUSTPAN_BINARY_DIR)) << missing.errors.toStdString();

    QProcessEnvironment pointed = environment;
    pointed.insert("DUSTPAN_BUNDLE", moved + "/share/elsewhere");
    ProgramRun bundle = runInstalled(command, pointed);
    EXPECT_TRUE(bundle.started) << bundle.errors.toStdString();
    EXPECT_TRUE(bundle.exitedZeroOnTerm);
    if (command.size() == 1) GTEST_SKIP() << "ran with the build tree in reach: no private mount here";
}

}  // namespace
