/*
 * Finds out beforehand whether the browser engine could start, and returns the reason as text when
 * it could not. refusal() asks for the sandbox, the engine process and an OpenGL context in turn
 * and stops at the first obstacle, so the context is tried only when the other two are in order. A
 * check given to setCheck() replaces all three.
 */
#include "webenginestart.h"

#include "webenginesandbox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace WebEngineStart {

namespace {

std::function<QString()> &checkOverride()
{
    static std::function<QString()> check;
    return check;
}

} // namespace

bool canMakeOpenGlContext()
{
    // Tested outside the cached answer: a call made before the GUI application exists returns
    // false without fixing that answer for later calls.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    static const bool can = [] {
        // As the web view makes its own: shared with the program's one context.
        QOpenGLContext probe;
        probe.setFormat(QSurfaceFormat::defaultFormat());
        probe.setShareContext(QOpenGLContext::globalShareContext());
        return probe.create();
    }();
    return can;
}

QString engineProcess()
{
    const QString name = QStringLiteral("QtWebEngineProcess");
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    // The engine looks where the variable says, and there only, when it is set.
    if (!fromEnvironment.isEmpty())
        candidates << fromEnvironment;
    else
        candidates << QLibraryInfo::location(QLibraryInfo::LibraryExecutablesPath) + QLatin1Char('/') + name
                   << QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    // The first existing file wins, so Qt's own directory goes before the program's. A directory
    // of that name does not count.
    for (const QString &candidate : qAsConst(candidates)) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

QString refusal()
{
    if (checkOverride())
        return checkOverride()();
    const QString sandbox = WebEngineSandbox::refusal(WebEngineSandbox::current());
    if (!sandbox.isEmpty())
        return sandbox;
    if (engineProcess().isEmpty())
        return QCoreApplication::translate(
            "WebEngineStart",
            "The browser engine is not installed (its process QtWebEngineProcess is missing).");
    if (!canMakeOpenGlContext())
        return QCoreApplication::translate(
            "WebEngineStart", "This display gives no OpenGL context, which the browser engine needs.");
    return QString();
}

void setCheck(std::function<QString()> check)
{
    checkOverride() = std::move(check);
}

} // namespace WebEngineStart
