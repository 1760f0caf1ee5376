/*
 * Accepts TCP connections and runs the server side of a TLS handshake on each before passing its
 * socket on. startListen() opens the port, incomingConnection() starts the handshake with the
 * stored certificate and key, and ready() gives the encrypted socket to the connection listener.
 * Certificate and key must be in place before clients arrive: startListen() does not check for
 * them, and a client that comes without them set is refused. Until ready() the acceptor is the
 * socket's parent; afterwards it keeps no hold on it.
 */
#include "QorvexApi/server/tcpsocketacceptor.h"

#include "QorvexApi/connection/connectionlog.h"
#include "QorvexApi/connection/socketlisteners.h"

#include <QDebug>
#include <QFile>
#include <QSslSocket>
#include <QTimer>

namespace vorn {
namespace ruvo {
namespace srvr {

namespace {

// An unreadable file gives empty bytes, from which no certificate or key can be parsed, so
// setCertificateFiles() returns false.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

TcpSocketAcceptor::TcpSocketAcceptor(QObject *parent)
    : QTcpServer(parent)
{}

TcpSocketAcceptor::~TcpSocketAcceptor() = default;

void TcpSocketAcceptor::addConnectionListener(core::socket::IConnectionListener *listener)
{
    mConnectionListener = listener;
}

void TcpSocketAcceptor::addAcceptorErrorListener(core::socket::IAcceptorErrorListener *listener)
{
    mErrorListener = listener;
}

bool TcpSocketAcceptor::setCertificateFiles(const QString &certificatePath, const QString &keyPath)
{
    const QSslCertificate certificate(readFile(certificatePath), QSsl::Pem);
    const QByteArray keyBytes = readFile(keyPath);
    // QSslKey must be told the algorithm and comes out null when the PEM holds another kind, so an
    // EC key fails here and loads on the second try.
    QSslKey key(keyBytes, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyBytes, QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) {
        logConnectionEvent(tr("certificate or key not loaded: %1, %2").arg(certificatePath, keyPath));
        return false;
    }
    // Stored only once both have loaded, so a failed call leaves the earlier pair in use.
    mCertificate = certificate;
    mKey = key;
    return true;
}

void TcpSocketAcceptor::setLocalCertificate(const QSslCertificate &certificate)
{
    mCertificate = certificate;
}

void TcpSocketAcceptor::setPrivateKey(const QSslKey &key)
{
    mKey = key;
}

bool TcpSocketAcceptor::hasTlsMaterial() const
{
    return !mCertificate.isNull() && !mKey.isNull();
}

bool TcpSocketAcceptor::startListen(int port, const QHostAddress &address)
{
    // Checked before the cast to quint16, which would turn 65536 into 0 and listen on any free
    // port.
    if (port < 0 || port > 65535) {
        qDebug("assert( port >= 0 && port <= 65535 )");
        return false;
    }
    const bool listening = listen(address, static_cast<quint16>(port));
    if (!listening && mErrorListener)
        mErrorListener->onAcceptorError(serverError());
    return listening;
}

void TcpSocketAcceptor::cancelListen()
{
    close();
}

int TcpSocketAcceptor::getPort() const
{
    return serverPort();
}

QString TcpSocketAcceptor::getLocalIP() const
{
    return serverAddress().toString();
}

void TcpSocketAcceptor::incomingConnection(qintptr descriptor)
{
    logConnectionEvent(tr("incomingConnection"));
    // Parented while its handshake runs, so a client that never finishes it
    // is cleaned up with the acceptor or when it goes away.
    auto *socket = new QSslSocket(this);
    logConnectionEvent(tr("QSslSocket created"));
    if (!socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        emit error(QString::number(socket->error()));
        delete socket;
        return;
    }
    if (!hasTlsMaterial()) {
        logConnectionEvent(tr("no certificate and key: client refused"));
        emit error(tr("no certificate and key"));
        delete socket;
        return;
    }
    connect(socket, &QSslSocket::encrypted, this, &TcpSocketAcceptor::ready);
    connect(socket, qOverload<const QList<QSslError> &>(&QSslSocket::sslErrors), this,
            &TcpSocketAcceptor::sslErrors);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // A client that never finishes its handshake must not hold a socket for good.
    QTimer::singleShot(HandshakeTimeoutMs, socket, [socket] {
        // The timer can also fire after ready() has handed the socket over, so an encrypted one is
        // left alone; if the socket is destroyed first, the call is dropped with its context.
        if (!socket->isEncrypted())
            socket->abort();
    });
    socket->setPrivateKey(mKey);
    socket->setLocalCertificate(mCertificate);
    socket->startServerEncryption();
}

void TcpSocketAcceptor::sslErrors(const QList<QSslError> &errors)
{
    QString text = QStringLiteral("[ %1 ] %2 ").arg(connectionLogTime(), tr("SSL Errors"));
    for (const QSslError &e : errors)
        text += QLatin1Char('\n') + e.errorString();
    qDebug().noquote() << text;
}

void TcpSocketAcceptor::ready()
{
    auto *socket = qobject_cast<QSslSocket *>(sender());
    if (!socket)
        return;
    logConnectionEvent(tr("Secure connection ready"));
    // From here on the socket belongs to whoever takes the connection.
    disconnect(socket, nullptr, this, nullptr);
    // The call above removes only connections to the acceptor. This one has the socket as its own
    // receiver and, left in place, would delete it under its new owner on disconnection.
    disconnect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    socket->setParent(nullptr);
    if (mConnectionListener)
        mConnectionListener->onNewConnection(socket);
    else
        socket->deleteLater();
}

} // namespace srvr
} // namespace ruvo
} // namespace vorn
