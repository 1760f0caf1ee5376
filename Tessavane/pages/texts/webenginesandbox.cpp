/*
 * Gathers the user, environment and arguments of the process into a plain value and judges from
 * that value alone whether the engine can start, so the judgement itself reads no process state.
 */
#include "webenginesandbox.h"

#include <QCoreApplication>

#include <unistd.h>

namespace WebEngineSandbox {

Start current()
{
    Start start;
    start.root = ::geteuid() == 0;
    start.disableSandboxSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    start.chromiumFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (QCoreApplication::instance())
        start.arguments = QCoreApplication::arguments();
    return start;
}

QString refusal(const Start &start)
{
    if (!start.root || start.disableSandboxSet)
        return QString();
    const QByteArray noSandbox("--no-sandbox");
    // The flag must stand as a whole word: "--no-sandbox --foo" matches, "--no-sandbox=1" does
    // not.
    if (start.chromiumFlags.split(' ').contains(noSandbox) ||
        start.arguments.contains(QString::fromLatin1(noSandbox)))
        return QString();
    return QCoreApplication::translate(
        "WebEngineSandbox",
        "The browser engine does not run as the root user with its sandbox on. Run the "
        "client as another user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to run it without.");
}

} // namespace WebEngineSandbox
