#ifndef VORN_RUVO_SRVR_CLIENTMANAGER_H
#define VORN_RUVO_SRVR_CLIENTMANAGER_H

#include <QHash>
#include <QList>
#include <QObject>

namespace vorn {
namespace ruvo {
namespace srvr {

class ServerProcess;

// The session table of the server: a key for every process, and the sweep
// that drops processes that stayed silent.
class ClientManager : public QObject
{
    Q_OBJECT

public:
    static ClientManager *instance();

    QHash<int, ServerProcess *> &sessionKeys() { return mSessions; }
    // Draws an unused key from the system's cryptographic random source.
    void assignKey(ServerProcess *process);
    int getKey(ServerProcess *process) const;
    int removeKey(ServerProcess *process);
    ServerProcess *getFeder(int key) const;
    QList<ServerProcess *> getFedersForUid(int uid) const;
    int connectionCount() const { return mSessions.size(); }
    // Clears the connection check of every process; deletes those whose check
    // was already clear. Returns the number of entries left.
    int killZombies();

private:
    explicit ClientManager(QObject *parent = nullptr);

    QHash<int, ServerProcess *> mSessions;
};

} // namespace srvr
} // namespace ruvo
} // namespace vorn

#endif
