// The simulated SCADA server program; everything but start-up is in SimServerLib.
#include "controlconsole.h"
#include "largeplantoption.h"
#include "simnetwork.h"
#include "simoptions.h"
#include "simserver.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <memory>
#include <unistd.h>

// Reads the arguments before any application object exists, because they decide which kind is
// made. The exit code is 2 for a bad command line or a plant that cannot be written, and 1 when
// the server or the network does not start.
int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    std::unique_ptr<QCoreApplication> application;
    if (simserver::wantsLargePlant(arguments)) {
        // Writing the plant draws its images: that needs a GUI application, never a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *application;
    QTextStream err(stderr);
    // Answered before the switch is expanded, so asking for help does not write a plant.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        QTextStream(stdout) << simserver::SimOptions::usage() << '\n' << simserver::SimServer::commandHelp();
        return 0;
    }
    simserver::SimOptions options;
    QString error;
    // Comes before parse, which has to see the options this puts in place of the switch.
    if (!simserver::expandLargePlantOption(&arguments, &error)) {
        err << "simserver: " << error << '\n';
        return 2;
    }
    if (!simserver::SimOptions::parse(arguments, &options, &error)) {
        err << "simserver: " << error << "\n\n" << simserver::SimOptions::usage();
        return 2;
    }
    simserver::SimServer server(options);
    if (!server.start(&error)) {
        err << "simserver: " << error << '\n';
        return 1;
    }
    // Declared after the server it points to, so it is destroyed first; the console below follows
    // the same order.
    simserver::SimNetwork network(&server);
    if (!network.listen(&error)) {
        err << "simserver: " << error << '\n';
        return 1;
    }
    // Queued, so quit runs from the event loop after the code that emitted the signal has
    // returned. A request made before exec would wait for the loop instead of having no effect.
    QObject::connect(&server, &simserver::SimServer::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    simserver::ControlConsole console(&server, STDIN_FILENO);
    QTextStream(stdout) << "simserver: listening on " << options.address.toString() << " ports "
                        << QString::number(network.ports().value(0))
                        << (network.ports().size() > 1
                                ? QStringLiteral(" and ") + QString::number(network.ports().value(1))
                                : QString())
                        << "; type help for the control commands" << Qt::endl;
    return app.exec();
}
