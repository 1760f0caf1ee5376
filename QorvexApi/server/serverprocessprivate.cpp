/*
 * Takes over a client's socket and relays its disconnections and errors to the ServerProcess for
 * as long as mProcess is set.
 */
#include "QorvexApi/server/serverprocessprivate.h"

#include "QorvexApi/server/serverprocess.h"

#include <QSslSocket>

namespace vorn {
namespace ruvo {
namespace srvr {

ServerProcessPrivate::ServerProcessPrivate(ServerProcess *process, QSslSocket *socket)
    : mProcess(process)
    , mSocket(socket)
{
    // As a child, the socket is deleted with this object, whatever parent it had before.
    mSocket->setParent(this);
    connect(mSocket, &QSslSocket::disconnected, this, [this] { onSocketDisconnected(); });
    connect(mSocket, &QSslSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { onSocketError(error); });
}

ServerProcessPrivate::~ServerProcessPrivate()
{
    mSocket->disconnect();
}

void ServerProcessPrivate::detach()
{
    mSocket->disconnect();
    mProcess = nullptr;
    // abort() can emit disconnected() at once, so it comes after the signals are cut and the
    // pointer is cleared.
    mSocket->abort();
}

void ServerProcessPrivate::onSocketDisconnected()
{
    if (mProcess)
        mProcess->onSocketDisconnected();
}

void ServerProcessPrivate::onDataSent(int) {}

void ServerProcessPrivate::onDataReceived(char *data, int size)
{
    if (mProcess)
        mProcess->onDataReceived(data, size);
}

void ServerProcessPrivate::onSocketError(QAbstractSocket::SocketError error)
{
    if (mProcess)
        mProcess->onNetworkError(error);
}

} // namespace srvr
} // namespace ruvo
} // namespace vorn
