/*
 * Collects bytes from a descriptor whenever the event loop finds it readable, and passes each
 * complete line to the server.
 */
#include "controlconsole.h"

#include "simserver.h"

#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

namespace simserver {

ControlConsole::ControlConsole(SimServer *server, int fd, QObject *parent)
    : QObject(parent)
    , mServer(server)
    , mFd(fd)
    , mNotifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(mNotifier, &QSocketNotifier::activated, this, &ControlConsole::readAvailable);
}

void ControlConsole::readAvailable()
{
    char buffer[1024];
    const ssize_t n = ::read(mFd, buffer, sizeof buffer);
    QTextStream out(stdout);
    if (n <= 0) {
        // A descriptor at its end stays readable, so an enabled notifier would fire again and
        // again.
        mNotifier->setEnabled(false);
        out << "(standard input closed: control commands are off)" << Qt::endl;
        return;
    }
    // A read can end in the middle of a line: "he" followed by "lp\n" must run as one command.
    // Decoding waits for the newline, so a UTF-8 character split between reads stays whole.
    mPending.append(buffer, int(n));
    int newline;
    while ((newline = mPending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(mPending.left(newline));
        mPending.remove(0, newline + 1);
        const QString answer = mServer->executeCommand(line);
        if (!answer.isEmpty()) {
            out << answer << Qt::endl;
        }
    }
    // Only the unfinished rest is measured here, which bounds what input without newlines can pile
    // up.
    if (mPending.size() > MaxLineLength) {
        out << "line too long; ignored" << Qt::endl;
        mPending.clear();
    }
}

} // namespace simserver
