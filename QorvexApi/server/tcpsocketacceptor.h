#ifndef VORN_RUVO_SRVR_TCPSOCKETACCEPTOR_H
#define VORN_RUVO_SRVR_TCPSOCKETACCEPTOR_H

#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QSslKey>
#include <QTcpServer>

namespace vorn {
namespace core {
namespace socket {
class IConnectionListener;
class IAcceptorErrorListener;
} // namespace socket
} // namespace core
namespace ruvo {
namespace srvr {

// Listens for TLS clients and hands each one, once its handshake finished, to
// its connection listener. The private key and certificate are set by the
// server program, typically from files it names at run time.
class TcpSocketAcceptor : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int HandshakeTimeoutMs = 30000;

    explicit TcpSocketAcceptor(QObject *parent = nullptr);
    ~TcpSocketAcceptor() override;

    void addConnectionListener(core::socket::IConnectionListener *listener);
    void addAcceptorErrorListener(core::socket::IAcceptorErrorListener *listener);

    // PEM certificate and PEM private key (RSA or EC, no pass phrase).
    bool setCertificateFiles(const QString &certificatePath, const QString &keyPath);
    void setLocalCertificate(const QSslCertificate &certificate);
    void setPrivateKey(const QSslKey &key);
    bool hasTlsMaterial() const;

    // Port 0 takes any free port. False when listening failed (the acceptor-error
    // listener hears why) or the port is outside 0..65535.
    bool startListen(int port, const QHostAddress &address = QHostAddress::Any);
    void cancelListen();
    int getPort() const;
    QString getLocalIP() const;

signals:
    void error(const QString &text);

public slots:
    void ready();
    void sslErrors(const QList<QSslError> &errors);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    core::socket::IConnectionListener *mConnectionListener = nullptr;
    core::socket::IAcceptorErrorListener *mErrorListener = nullptr;
    QSslCertificate mCertificate;
    QSslKey mKey;
};

} // namespace srvr
} // namespace ruvo
} // namespace vorn

#endif
