#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The browser engine ends the whole program when it starts as the root user
// with its sandbox on. Such a start is refused beforehand, with the reason, so
// the web page and the map say they cannot be shown and the client runs on.
namespace WebEngineSandbox {

struct Start
{
    bool root = false;
    bool disableSandboxSet = false; // QTWEBENGINE_DISABLE_SANDBOX
    QByteArray chromiumFlags;       // QTWEBENGINE_CHROMIUM_FLAGS
    QStringList arguments;          // the program's, which the engine reads too
};

// This process's user, environment and arguments.
Start current();
// Empty when the engine can start; otherwise what keeps it from starting.
QString refusal(const Start &start);

} // namespace WebEngineSandbox
