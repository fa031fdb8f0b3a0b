/*
 * Turns the argument list into a CommandLine that says either to go on, with or without the
 * popover, or to print a text and end with a status. It needs no application object, so the
 * options Qt handles itself are declared to the parser as well, and the usage line is written by
 * hand.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>

namespace app {

namespace {

// Options the application object handles itself; known here only so they are not refused.
const char* const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
                                       "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                                       "geometry", "name", "title", "style", "stylesheet"};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

}  // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Dustpan frees disk space and shows how the computer is doing."));
    // Without this mode "-platform" would be read as a cluster of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption popover(QStringLiteral("popover"), QStringLiteral("Open the statistics popover."));
    parser.addOption(popover);
    for (const char* name : kQtValueOptions) {
        // The value name makes the parser take the following word too, so in "-platform offscreen"
        // the second word is not left over as a positional argument.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // The parser takes the program's name from the application object, which is not made yet.
    QString usage = parser.helpText();
    // Only the text before the first line break is replaced; the option list below it stays.
    usage.replace(0, usage.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: dustpan [options]"));
    CommandLine line;
    QStringList words = arguments;
    // The parser takes the first word as the program's name and expects at least that one.
    if (words.isEmpty()) words << QStringLiteral("dustpan");
    if (!parser.parse(words)) {
        line.exits_ = true;
        line.exitStatus_ = 2;
        line.errors_ = QStringLiteral("dustpan: ") + parser.errorText() + QLatin1Char('\n') + usage;
        return line;
    }
    // Tested before the version, so help wins when both are given; the exit status stays 0 for
    // either.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        line.exits_ = true;
        line.output_ = usage;
    } else if (parser.isSet(version)) {
        line.exits_ = true;
        line.output_ = QStringLiteral("dustpan %1\n").arg(QStringLiteral(DUSTPAN_VERSION));
    }
    line.popover_ = parser.isSet(popover);
    return line;
}

}  // namespace app
