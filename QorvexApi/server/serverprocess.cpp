/*
 * Runs the server's end of one client connection. Bytes go from the socket through onDataReady to
 * the parser, and each whole message that passes the login check goes to the listener. Listeners
 * and slots may delete the process while it calls them, so these paths watch themselves with a
 * QPointer and touch no member once it is gone. A close asked for in disconnectFromHost is
 * completed in onSocketDisconnected, or forced by a timer.
 */
#include "QorvexApi/server/serverprocess.h"

#include "QorvexApi/connection/connectionlog.h"
#include "QorvexApi/connection/socketlisteners.h"
#include "QorvexApi/message/message.h"
#include "QorvexApi/message/messageparser.h"
#include "QorvexApi/server/clientmanager.h"
#include "QorvexApi/server/serverlisteners.h"
#include "QorvexApi/server/serverprocessprivate.h"
#include "QorvexApi/user/connectionrequestmessage.h"
#include "QorvexApi/user/reporterauthrequestmessage.h"
#include "QorvexApi/user/userauthrequestmessage.h"

#include <QDebug>
#include <QHostAddress>
#include <QPointer>
#include <QSslSocket>

#include <atomic>

namespace vorn {
namespace ruvo {
namespace srvr {

namespace {
// Node ids count up from 1; atomic, so processes made on different threads still get different
// ones.
std::atomic<int> lastNodeId{0};
} // namespace

ServerProcess::ServerProcess(QSslSocket *socket, QObject *parent)
    : QObject(parent)
    , mPreLoginMessageIds(defaultPreLoginMessageIds())
    , mParser(new msg::MessageParser)
    , mPrivate(new ServerProcessPrivate(this, socket))
    , mNodeId(++lastNodeId)
    , mDisconnectTimer(this)
{
    connect(socket, &QSslSocket::readyRead, this, &ServerProcess::onDataReady);
    mDisconnectTimer.setSingleShot(true);
    mDisconnectTimer.setInterval(DisconnectTimeoutMs);
    connect(&mDisconnectTimer, &QTimer::timeout, this, &ServerProcess::abort);
    // Bytes that came with the end of the handshake raised no readyRead for us.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &ServerProcess::onDataReady, Qt::QueuedConnection);
}

ServerProcess::~ServerProcess()
{
    // A table entry or a socket signal must never lead to a freed process.
    ClientManager::instance()->removeKey(this);
    mPrivate->detach();
    // The destructor can run inside a socket callback, when a listener deletes the process, so the
    // private part is freed later from the event loop and not under the running call.
    mPrivate->deleteLater();
    delete mParser;
}

QSet<int> ServerProcess::defaultPreLoginMessageIds()
{
    return {user::ConnectionRequestMessage::MessageId, user::UserAuthRequestMessage::MessageId,
            user::ReporterAuthRequestMessage::MessageId};
}

void ServerProcess::addMessageReceivedListener(net::IMessageReceivedListener *listener)
{
    mMessageListener = listener;
}

void ServerProcess::addFederateDisconnectedListener(net::IFederateDisconnectedListener *listener)
{
    mDisconnectedListener = listener;
}

bool ServerProcess::sendMessage(msg::Message &message)
{
    if (message.hasWriteError()) {
        qDebug("assert( !message.hasWriteError() )");
        return false;
    }
    const int size = message.getBufferSize();
    // True means the socket accepted all the bytes for sending, not that the client has received
    // them.
    return mPrivate->socket()->write(message.getBuffer(), size) == size;
}

void ServerProcess::writeRawData(const QByteArray &bytes)
{
    mPrivate->socket()->write(bytes);
    mPrivate->socket()->flush();
}

void ServerProcess::disconnectFromHost()
{
    QSslSocket *socket = mPrivate->socket();
    // A closed socket will not report another disconnect, so finished has to be emitted here.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        emit finished();
        return;
    }
    // Only the first call starts the timer, so repeated calls cannot push back the abort. The
    // socket tries to send waiting data before it closes, which a client that stops reading could
    // otherwise hold up.
    if (!mFinishPending) {
        mFinishPending = true;
        mDisconnectTimer.start();
    }
    socket->disconnectFromHost();
}

void ServerProcess::abort()
{
    mPrivate->socket()->abort();
}

bool ServerProcess::isConnected() const
{
    return mPrivate->socket()->isOpen();
}

QString ServerProcess::getRemoteIP() const
{
    return mPrivate->socket()->peerAddress().toString();
}

void ServerProcess::process() {}

void ServerProcess::onDataReady()
{
    const QPointer<ServerProcess> self(this);
    QSslSocket *socket = mPrivate->socket();
    while (socket->bytesAvailable() > 0) {
        mScratch.resize(
            static_cast<int>(qMin<qint64>(socket->bytesAvailable(), core::socket::ReadChunkSize)));
        const qint64 n = socket->read(mScratch.data(), mScratch.size());
        // Without this a failing read would loop for as long as bytesAvailable stays above zero.
        if (n <= 0)
            break;
        onDataReceived(mScratch.data(), static_cast<int>(n));
        // The scratch buffer went with the process, so even the clearing below must be skipped.
        if (!self)
            return;
    }
    mScratch.clear();
}

void ServerProcess::onDataReceived(char *data, int size)
{
    // For a positive size, refusal means the store would pass 2 * 64 MiB = 128 MiB. The refused
    // bytes leave a gap in the stream, so the connection cannot go on.
    if (!mParser->appendBinaryData(data, size)) {
        logConnectionEvent(tr("receive store full, client dropped: %1").arg(getRemoteIP()));
        abort();
        return;
    }
    const QPointer<ServerProcess> self(this);
    msg::Message message;
    // One chunk may complete several messages or none; the start of an unfinished one waits in the
    // parser for the next chunk.
    while (mParser->parseNextMessage(message)) {
        message.setNodeId(mNodeId);
        // Checked anew for each message, so a login the listener accepts lets through the messages
        // behind it in the same chunk. A message dropped here does not close the connection.
        if (mLoginRequired && !mFederateAuthOk && !mPreLoginMessageIds.contains(message.getMsgId())) {
            logConnectionEvent(
                tr("message %1 before login dropped, IP: %2").arg(message.getMsgId()).arg(getRemoteIP()));
            continue;
        }
        if (mMessageListener)
            mMessageListener->onMessageReceived(this, message);
        if (!self)
            return;
    }
}

void ServerProcess::onSocketDisconnected()
{
    const QPointer<ServerProcess> self(this);
    // The rest of a cut-off frame can no longer arrive. If this runs inside a message listener's
    // call, the loop in onDataReceived then finds nothing more to parse.
    mParser->clear();
    if (mDisconnectedListener)
        mDisconnectedListener->onFederateDisconnected(this);
    if (!self)
        return;
    emit disconnected(this);
    if (!self)
        return;
    // Only a close asked for through disconnectFromHost ends with finished. Flag and timer are
    // reset before the signal, because a slot may delete the process.
    if (mFinishPending) {
        mFinishPending = false;
        mDisconnectTimer.stop();
        emit finished();
    }
}

void ServerProcess::onNetworkError(QAbstractSocket::SocketError socketError)
{
    emit error(socketError);
}

void ServerProcess::onDataSent(int) {}

} // namespace srvr
} // namespace ruvo
} // namespace vorn
