/*
 * Keeps the table from session key to process for the whole server. Processes enter through
 * assignKey and leave through removeKey, which their destructor calls too, so an entry does not
 * outlive its process. Nothing here takes a lock, so calls must not overlap across threads.
 */
#include "QorvexApi/server/clientmanager.h"

#include "QorvexApi/server/serverprocess.h"

#include <QDebug>
#include <QRandomGenerator>

namespace vorn {
namespace ruvo {
namespace srvr {

ClientManager::ClientManager(QObject *parent)
    : QObject(parent)
{}

ClientManager *ClientManager::instance()
{
    // Not deleted at exit, so a process destroyed late can still take its key out.
    static ClientManager *manager = new ClientManager;
    return manager;
}

void ClientManager::assignKey(ServerProcess *process)
{
    // Keys identify sessions: draw them where they cannot be predicted.
    int key;
    do {
        // Clearing the top bit keeps keys in 0 to 2147483647, apart from the -1 that getKey
        // returns for an unknown process: a draw of 0xFFFFFFFF becomes 0x7FFFFFFF.
        key = static_cast<int>(QRandomGenerator::system()->generate() & 0x7fffffffu);
    } while (mSessions.contains(key));
    mSessions.insert(key, process);
    process->setSessionKey(key);
}

int ClientManager::getKey(ServerProcess *process) const
{
    return mSessions.key(process, -1);
}

int ClientManager::removeKey(ServerProcess *process)
{
    // Searches by value through the whole table, as a process given two keys stands in it twice.
    // Returns 0 when it has no entry.
    int removed = 0;
    for (auto it = mSessions.begin(); it != mSessions.end();) {
        if (it.value() == process) {
            it = mSessions.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

ServerProcess *ClientManager::getFeder(int key) const
{
    return mSessions.value(key, nullptr);
}

QList<ServerProcess *> ClientManager::getFedersForUid(int uid) const
{
    QList<ServerProcess *> found;
    for (ServerProcess *process : mSessions) {
        if (process->getUserdat().userId == uid)
            found.append(process);
    }
    return found;
}

int ClientManager::killZombies()
{
    QList<ServerProcess *> zombies;
    for (ServerProcess *process : qAsConst(mSessions)) {
        // A process is deleted only if nothing set its check again since the sweep before, so the
        // time between sweeps is the shortest silence that can cost it the connection.
        if (process->getConnectionCheck())
            process->setConnectionCheck(false);
        else
            zombies.append(process);
    }
    // Out of the table first, then deleted: the table never holds a freed process.
    for (ServerProcess *zombie : qAsConst(zombies)) {
        qDebug().noquote()
            << tr("Killed zombi federate IP: %1, user: %2").arg(zombie->getRemoteIP(), zombie->getUserName());
        removeKey(zombie);
        delete zombie;
    }
    return mSessions.size();
}

} // namespace srvr
} // namespace ruvo
} // namespace vorn
