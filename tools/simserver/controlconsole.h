#ifndef SIMSERVER_CONTROLCONSOLE_H
#define SIMSERVER_CONTROLCONSOLE_H

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace simserver {

class SimServer;

// Reads control commands from standard input, one per line, and prints the answers.
// The end of input switches the console off; the server goes on.
class ControlConsole : public QObject
{
    Q_OBJECT
public:
    ControlConsole(SimServer *server, int fd, QObject *parent = nullptr);

private:
    void readAvailable();

    static constexpr int MaxLineLength = 4096;

    SimServer *mServer;
    int mFd;
    QSocketNotifier *mNotifier;
    QByteArray mPending;
};

} // namespace simserver

#endif // SIMSERVER_CONTROLCONSOLE_H
