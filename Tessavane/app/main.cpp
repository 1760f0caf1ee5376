#include "app/commandline.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "core/filelogger.h"

#include <QApplication>
#include <QSettings>
#include <QTranslator>

#include <memory>

int main(int argc, char *argv[])
{
    qInstallMessageHandler(crashingMessageHandler);
    // The web view module and its shared GL context are set up when the first web
    // view is made (registerClientParts): starting them here costs every start
    // a large part of its time.
    auto app = std::make_unique<QApplication>(argc, argv);

    if (CommandLine::isLogFile(QCoreApplication::arguments())) {
        initIniFile();
        const std::unique_ptr<QSettings> settings(FileLogger::openLoggingSettings());
        auto *logger = new FileLogger(settings.get(), 0, app.get());
        logger->installMsgHandler();
        if (logger->isBuffering() && logger->minimumLevel() > 0)
            qDebug("You see these debug messages because the logging buffer is enabled");
    }

    auto translator = std::make_unique<QTranslator>();
    installTranslation(translator.get(), storedLanguage());
    auto qtTranslator = std::make_unique<QTranslator>();
    installQtTranslation(qtTranslator.get(), storedLanguage());

    registerClientParts();
    auto window = std::make_unique<MainWindow>();
    window->show();
    const int result = QApplication::exec();

    window.reset();
    qtTranslator.reset();
    translator.reset();
    app.reset();
    return result;
}
