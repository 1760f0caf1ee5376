#include "QorvexApi/connection/ambassador.h"

#include "QorvexApi/connection/ambassadorprivate.h"
#include "QorvexApi/connection/connectionlog.h"
#include "QorvexApi/connection/iambassadorerrorlistener.h"
#include "QorvexApi/connection/iconnectionlistener.h"
#include "QorvexApi/connection/imessagelistener.h"
#include "QorvexApi/connection/qorvexapi.h"
#include "QorvexApi/message/message.h"
#include "QorvexApi/message/messageparser.h"
#include "QorvexApi/user/connectionacceptedmessage.h"
#include "QorvexApi/user/connectionrequestmessage.h"
#include "QorvexApi/user/firstmessage.h"

#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QSslSocket>

namespace vorn {
namespace ruvo {
namespace amb {

Ambassador::Ambassador(QObject *parent)
    : QObject(parent)
    , mParser(new msg::MessageParser)
    , mPrivate(new AmbassadorPrivate(this))
{}

Ambassador::~Ambassador()
{
    // No listener may hear anything while the connection closes.
    mPrivate->cutSocketSignals();
    mPrivate->detach();
    resetIds();
    mFederateTypeId = mFederateTagNo = -1;
    mPrivate->endConnection();
    if (mPrivate->isDispatching()) {
        // Deleted by a listener from inside a socket handler: the socket is
        // still emitting, so it goes once control is back in the event loop.
        mPrivate->setParent(nullptr);
        mPrivate->deleteLater();
    } else {
        delete mPrivate;
    }
    delete mParser;
}

void Ambassador::addMessageListener(net::IMessageListener *listener)
{
    mMessageListener = listener;
}

void Ambassador::addConnectionListener(net::IConnectionListener *listener)
{
    mConnectionListener = listener;
}

void Ambassador::addAmbassadorErrorListener(net::IAmbassadorErrorListener *listener)
{
    mErrorListener = listener;
}

void Ambassador::addTrustedCaCertificates(const QList<QSslCertificate> &certificates)
{
    mTrustedCaCertificates += certificates;
}

void Ambassador::setTrustedCaCertificates(const QList<QSslCertificate> &certificates)
{
    mTrustedCaCertificates = certificates;
}

bool Ambassador::connectToHost(const QString &host, int port)
{
    if (port < 1 || port > 65535) {
        // Cut to 16 bits it would reach some other port.
        qDebug("assert( port > 0 && port <= 65535 )");
        return false;
    }
    QSslSocket *socket = mPrivate->socket();
    // Bytes of a frame left from an earlier connection must not stand in
    // front of this connection's bytes, nor be handed on as it closes.
    mParser->clear();
    mPrivate->dropReceived();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        mPrivate->endConnection();
    mDropReason = DropReason::None;
    mRefusedFrameLength = 0;
    mCertificateErrors.clear();
    mPrivate->applyTrust(mTrustedCaCertificates);
    socket->connectToHostEncrypted(host, static_cast<quint16>(port), QIODevice::ReadWrite,
                                   QAbstractSocket::AnyIPProtocol);
    connect(socket, qOverload<const QList<QSslError> &>(&QSslSocket::sslErrors), this, &Ambassador::sslError,
            Qt::UniqueConnection);
    logConnectionEvent(QStringLiteral("< connectToHost > "));
    return true;
}

void Ambassador::disconnectFromHost()
{
    logConnectionEvent(QStringLiteral("< disconnectFromHost > "));
    // Frames not handed on yet belong to the connection we end.
    mParser->clear();
    mPrivate->dropReceived();
    mPrivate->endConnection(true);
}

bool Ambassador::sendMessage(msg::Message &message)
{
    message.setSenderId(mFederateId);
    message.setTime(QDateTime::currentMSecsSinceEpoch());
    if (message.hasWriteError()) {
        qDebug("assert( !message.hasWriteError() )");
        return false;
    }
    const int size = message.getBufferSize();
    const qint64 written = mPrivate->socket()->write(message.getBuffer(), size);
    if (mMessageListener)
        mMessageListener->onMessageWritten(message);
    return written == size;
}

bool Ambassador::isConnected() const
{
    return mPrivate->socket()->state() == QAbstractSocket::ConnectedState;
}

long long Ambassador::receivedBytesWaiting() const
{
    return mPrivate->socket()->bytesAvailable() + mParser->bufferedBytes();
}

QString Ambassador::getRemoteIP() const
{
    return mPrivate->socket()->peerAddress().toString();
}

QString Ambassador::getLocalIP() const
{
    return mPrivate->socket()->localAddress().toString();
}

int Ambassador::getRemotePort() const
{
    return mPrivate->socket()->peerPort();
}

bool Ambassador::initialize()
{
    mErrorString.clear();
    return true;
}

void Ambassador::finalize()
{
    mPrivate->cutSocketSignals();
    resetIds();
    mErrorString.clear();
}

void Ambassador::onTimeout(int) {}

void Ambassador::startAliveIntervalTimer(int) {}

void Ambassador::onSocketConnected()
{
    mPrivate->onSocketConnected();
}

void Ambassador::onSocketDisconnected()
{
    mPrivate->onSocketDisconnected();
}

void Ambassador::onDataSent(qint64 count)
{
    mPrivate->onDataSent(static_cast<int>(qMin<qint64>(count, INT_MAX)));
}

void Ambassador::onNetworkError(QAbstractSocket::SocketError error)
{
    mPrivate->onSocketError(error);
}

void Ambassador::sslError(const QList<QSslError> &errors)
{
    // Not ignored: verification stands, the handshake fails and the socket
    // reports it as an error.
    QStringList texts;
    for (const QSslError &error : errors)
        texts << error.errorString();
    qDebug().noquote() << QStringLiteral("SSL Errors ") + texts.join(QLatin1Char('\n')) + QLatin1Char('\n');
    mDropReason = DropReason::UntrustedServer;
    mCertificateErrors = texts.join(QLatin1Char('\n'));
}

void Ambassador::handleConnected()
{
    if (mConnectionListener)
        mConnectionListener->onFederateConnected();
}

void Ambassador::handleDisconnected()
{
    mPrevNodeId = mNodeId;
    mPrevFederateId = mFederateId;
    mNodeId = -1;
    mFederateId = -1;
    mParser->clear();
    if (mConnectionListener)
        mConnectionListener->onFederateDisconnected();
}

void Ambassador::handleDataSent(int count)
{
    if (mMessageListener)
        mMessageListener->onMessageDataSent(count);
}

void Ambassador::handleSocketError(QAbstractSocket::SocketError error)
{
    if (mErrorListener)
        mErrorListener->onAmbassadorError(error);
}

bool Ambassador::appendReceived(const char *data, int size)
{
    if (mParser->appendBinaryData(data, size))
        return true;
    dropFullStore();
    return false;
}

void Ambassador::dropFullStore()
{
    // Only a peer that floods us with an endless frame gets here.
    logConnectionEvent(QStringLiteral("< receive store full, connection dropped > "));
    mDropReason = DropReason::ReceiveStoreFull;
    mPrivate->endConnection();
}

qint64 Ambassador::readReceived(QIODevice &socket, int size)
{
    char *space = mParser->appendSpace(size);
    if (!space)
        return 0;
    const qint64 n = socket.read(space, size);
    if (n <= 0)
        return -1;
    if (mParser->appendedInPlace(static_cast<int>(n)))
        return n;
    dropFullStore();
    return -1;
}

bool Ambassador::dispatchNextFrame()
{
    // One message serves frame after frame. It is held here while it is
    // handed on: a listener that deletes us must not free it under the call.
    std::unique_ptr<msg::Message> taken = std::move(mSpareMessage);
    if (!taken)
        taken = std::make_unique<msg::Message>();
    // The private part calls this from its socket handler and outlives us
    // until it returns: it tells whether a listener deleted us, without a
    // guarded pointer's atomic counts on every frame.
    const AmbassadorPrivate *const d = mPrivate;
    bool reusable = true;
    const bool handedOn = handOnNextFrame(*taken, &reusable);
    if (d->isAttached() && reusable && taken->bufferCapacity() <= KeptReceiveStorage)
        mSpareMessage = std::move(taken);
    return handedOn;
}

bool Ambassador::handOnNextFrame(msg::Message &message, bool *reusable)
{
    // A large frame's storage may stay with the parser or a listener: the next
    // frame is never written over it. Other frames are copied into the message.
    *reusable = !mParser->collecting();
    if (!mParser->parseNextMessage(message)) {
        if (mParser->refusedFrameLength() > 0 && mDropReason == DropReason::None) {
            // The stream is out of step from that frame on: whatever follows would
            // be read as junk until the watchdog gave up. Drop it at once instead.
            mRefusedFrameLength = mParser->refusedFrameLength();
            mDropReason = DropReason::FrameTooLarge;
            const QString text = QStringLiteral("frame of %1 bytes refused (limit %2), connection dropped")
                                     .arg(mRefusedFrameLength)
                                     .arg(msg::MessageParser::MaxFrameLength);
            qWarning().noquote() << text;
            logConnectionEvent(QStringLiteral("< %1 > ").arg(text));
            mPrivate->endConnection();
        }
        return false;
    }
    // A listener may delete us or reconnect from inside any call below.
    const AmbassadorPrivate *const d = mPrivate;
    if (mFederateId == -1 && message.getMsgId() == user::ConnectionAcceptedMessage::MessageId) {
        const user::ConnectionAcceptedMessage accepted(message);
        mFederateId = accepted.getFedId();
        if (mConnectionListener)
            mConnectionListener->onFederateAccepted();
        if (!d->isAttached())
            return true;
    } else if (mFederateId == -1 && message.getMsgId() == user::FirstMessage::MessageId) {
        mNodeId = message.getNodeId();
        if (mMessageListener)
            mMessageListener->onMessageReceived(message);
        if (d->isAttached())
            answerGreeting();
        return true;
    }
    if (mMessageListener)
        mMessageListener->onMessageReceived(message);
    return true;
}

void Ambassador::answerGreeting()
{
    user::ConnectionRequestMessage request;
    request.setFedTypeId(static_cast<qint8>(mFederateTypeId));
    request.setFedKitId(static_cast<short>(mFederateTagNo));
    request.setReceiverId(QorvexApi::SERVER_ID);
    sendMessage(request);
}

void Ambassador::resetIds()
{
    mNodeId = mFederateId = mPrevNodeId = mPrevFederateId = -1;
}

} // namespace amb
} // namespace ruvo
} // namespace vorn
