// Writes the demo project "DemoPlant" and the simulated server's files into a folder.
#include "demoprojectbuilder.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // Drawing and fonts need a GUI application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Must come before the QGuiApplication, which picks its platform plugin while being
        // constructed. A platform already set by the user is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the demo project DemoPlant and the files of the "
                                                    "simulated server into <output folder>."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("the output folder"));
    QCommandLineOption iterations(QStringLiteral("password-iterations"),
                                  QStringLiteral("key stretching rounds of the users file"),
                                  QStringLiteral("n"));
    parser.addOption(iterations);
    // The help text repeats the LargePlant::Size defaults by hand, so a change there must be made
    // here too.
    QCommandLineOption large(
        QStringLiteral("large"),
        QStringLiteral("write LargePlant (64 000 tags, 20 000 alarms, 108 pages) instead"));
    parser.addOption(large);
    // Ends the program itself on --help or an unknown option.
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        // showHelp() exits with code 2 and doesn't return, so constFirst() below has exactly one
        // argument to read.
        parser.showHelp(2);
    }

    DemoProjectBuilder builder(parser.positionalArguments().constFirst());
    if (parser.isSet(iterations)) {
        builder.setPasswordIterations(parser.value(iterations).toInt());
    }
    if (parser.isSet(large)) {
        // A default Size is the full-scale plant; this must be set before build().
        builder.setLargePlant(LargePlant::Size());
    }
    QString error;
    // A failed build reports on stderr and exits with 1, which scripts can tell from the usage
    // error's 2.
    if (!builder.build(&error)) {
        QTextStream(stderr) << "demoproject: " << error << '\n';
        return 1;
    }
    QTextStream(stdout) << "demo project written to " << builder.projectDir() << '\n';
    return 0;
}
