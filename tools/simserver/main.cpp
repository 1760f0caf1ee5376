// The simulated SCADA server program; everything but start-up is in SimServerLib.
#include "controlconsole.h"
#include "simnetwork.h"
#include "simoptions.h"
#include "simserver.h"

#include <QCoreApplication>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        QTextStream(stdout) << simserver::SimOptions::usage() << '\n' << simserver::SimServer::commandHelp();
        return 0;
    }
    simserver::SimOptions options;
    QString error;
    if (!simserver::SimOptions::parse(arguments, &options, &error)) {
        err << "simserver: " << error << "\n\n" << simserver::SimOptions::usage();
        return 2;
    }
    simserver::SimServer server(options);
    if (!server.start(&error)) {
        err << "simserver: " << error << '\n';
        return 1;
    }
    simserver::SimNetwork network(&server);
    if (!network.listen(&error)) {
        err << "simserver: " << error << '\n';
        return 1;
    }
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
