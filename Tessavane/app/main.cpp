#include "app/commandline.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "core/filelogger.h"

#include <QApplication>
#include <QSettings>
#include <QTranslator>
#include <QtWebView/QtWebView>

#include <memory>

int main(int argc, char *argv[])
{
    qInstallMessageHandler(crashingMessageHandler);
    // The web pages share one OpenGL context with the window; the web engine
    // needs this before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The map page's web view; its back-end must be set up before the application exists.
    QtWebView::initialize();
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
