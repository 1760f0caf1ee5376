/*
 * Turns each socket from the acceptor into a ServerProcess, enters it in the session table and
 * ties it to the listeners held by the ClientAcceptor. Acceptor errors go to that object's error
 * listener and are dropped when there is none.
 */
#include "QorvexApi/server/clientacceptorprivate.h"

#include "QorvexApi/server/clientacceptor.h"
#include "QorvexApi/server/clientmanager.h"
#include "QorvexApi/server/serverlisteners.h"
#include "QorvexApi/server/serverprocess.h"

#include <QPointer>

namespace vorn {
namespace ruvo {
namespace srvr {

ClientAcceptorPrivate::ClientAcceptorPrivate(QObject *parent)
    : QObject(parent)
    , mAcceptor(this)
{
    connect(&mAcceptor, &TcpSocketAcceptor::error, this, &ClientAcceptorPrivate::error);
}

ClientAcceptorPrivate::~ClientAcceptorPrivate() = default;

void ClientAcceptorPrivate::onNewConnection(QSslSocket *socket)
{
    takeClient(new ServerProcess(socket));
}

void ClientAcceptorPrivate::takeClient(ServerProcess *process)
{
    // The key comes first, so the connected listener already finds the process in the session
    // table.
    ClientManager::instance()->assignKey(process);
    if (!mClientAcceptor)
        return;
    const QPointer<ServerProcess> alive(process);
    process->setLoginRequired(mClientAcceptor->mLoginRequired);
    if (mClientAcceptor->mConnectedListener)
        mClientAcceptor->mConnectedListener->onFederateConnected(process);
    // The listener may have deleted a process it did not want.
    if (!alive)
        return;
    // Set after the connected listener returned, so these replace any listeners it put on the
    // process itself, with null too if the acceptor has none.
    process->addFederateDisconnectedListener(mClientAcceptor->mDisconnectedListener);
    process->addMessageReceivedListener(mClientAcceptor->mMessageListener);
}

void ClientAcceptorPrivate::onAcceptorError(QAbstractSocket::SocketError error)
{
    if (mClientAcceptor && mClientAcceptor->mErrorListener)
        mClientAcceptor->mErrorListener->onAcceptorError(error);
}

} // namespace srvr
} // namespace ruvo
} // namespace vorn
