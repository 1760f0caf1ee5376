/*
 * Puts a public face on the socket acceptor: nearly all calls go to a private helper, while the
 * listeners and the login flag stay here. The helper reads them through a back pointer set in
 * startListen, so set them before listening. Each process takes its own copies when it is made,
 * and a later change here does not reach processes already taken.
 */
#include "QorvexApi/server/clientacceptor.h"

#include "QorvexApi/server/clientacceptorprivate.h"
#include "QorvexApi/server/clientmanager.h"
#include "QorvexApi/server/serverlisteners.h"
#include "QorvexApi/server/serverprocess.h"

namespace vorn {
namespace ruvo {
namespace srvr {

// The helper is a child of this object, so QObject deletes it and the destructor has nothing to
// do.
ClientAcceptor::ClientAcceptor(QObject *parent)
    : QObject(parent)
    , mPrivate(new ClientAcceptorPrivate(this))
{
    mPrivate->mAcceptor.addConnectionListener(mPrivate);
    mPrivate->mAcceptor.addAcceptorErrorListener(mPrivate);
}

ClientAcceptor::~ClientAcceptor() = default;

// There is one slot per kind of listener: a second call replaces the first, and null switches the
// notice off.
void ClientAcceptor::addFederateConnectedListener(net::IFederateConnectedListener *listener)
{
    mConnectedListener = listener;
}

void ClientAcceptor::addFederateDisconnectedListener(net::IFederateDisconnectedListener *listener)
{
    mDisconnectedListener = listener;
}

void ClientAcceptor::addAcceptorErrorListener(net::IAcceptorErrorListener *listener)
{
    mErrorListener = listener;
}

void ClientAcceptor::addMessageReceivedListener(net::IMessageReceivedListener *listener)
{
    mMessageListener = listener;
}

bool ClientAcceptor::setCertificateFiles(const QString &certificatePath, const QString &keyPath)
{
    return mPrivate->mAcceptor.setCertificateFiles(certificatePath, keyPath);
}

void ClientAcceptor::setLocalCertificate(const QSslCertificate &certificate)
{
    mPrivate->mAcceptor.setLocalCertificate(certificate);
}

void ClientAcceptor::setPrivateKey(const QSslKey &key)
{
    mPrivate->mAcceptor.setPrivateKey(key);
}

bool ClientAcceptor::startListen(int port, const QHostAddress &address)
{
    // Must be set before the first connection can come in; without it the helper gives a client a
    // key but no login rule or listeners.
    mPrivate->mClientAcceptor = this;
    return mPrivate->mAcceptor.startListen(port, address);
}

void ClientAcceptor::cancelListen()
{
    mPrivate->mAcceptor.cancelListen();
    QHash<int, ServerProcess *> &sessions = ClientManager::instance()->sessionKeys();
    // Work on a copy and empty the table first. disconnectFromHost emits finished at once for a
    // closed socket, and a slot that deletes the process there removes its key, which would change
    // the table under a running loop.
    const QList<ServerProcess *> processes = sessions.values();
    sessions.clear();
    for (ServerProcess *process : processes)
        process->disconnectFromHost();
}

bool ClientAcceptor::isListening() const
{
    return mPrivate->mAcceptor.isListening();
}

int ClientAcceptor::getPort() const
{
    return mPrivate->mAcceptor.getPort();
}

QString ClientAcceptor::getLocalIP() const
{
    return mPrivate->mAcceptor.getLocalIP();
}

void ClientAcceptor::onClientDisconnected(ServerProcess *process)
{
    if (mDisconnectedListener)
        mDisconnectedListener->onFederateDisconnected(process);
}

void ClientAcceptor::onNewClient(ServerProcess *process)
{
    mPrivate->takeClient(process);
}

void ClientAcceptor::onNetworkError(QAbstractSocket::SocketError error)
{
    mPrivate->onAcceptorError(error);
}

} // namespace srvr
} // namespace ruvo
} // namespace vorn
