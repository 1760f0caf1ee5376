#ifndef VORN_RUVO_SRVR_CLIENTACCEPTOR_H
#define VORN_RUVO_SRVR_CLIENTACCEPTOR_H

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>

namespace vorn {
namespace ruvo {
namespace net {
class IFederateConnectedListener;
class IFederateDisconnectedListener;
class IAcceptorErrorListener;
class IMessageReceivedListener;
} // namespace net
namespace srvr {

class ClientAcceptorPrivate;
class ServerProcess;

// The server half's entry: listens for TLS clients and makes a ServerProcess
// with a session key for each one whose handshake finished.
class ClientAcceptor : public QObject
{
    Q_OBJECT

public:
    explicit ClientAcceptor(QObject *parent = nullptr);
    ~ClientAcceptor() override;

    void addFederateConnectedListener(net::IFederateConnectedListener *listener);
    void addFederateDisconnectedListener(net::IFederateDisconnectedListener *listener);
    void addAcceptorErrorListener(net::IAcceptorErrorListener *listener);
    void addMessageReceivedListener(net::IMessageReceivedListener *listener);

    // The server's TLS material; clients are refused until it is set.
    bool setCertificateFiles(const QString &certificatePath, const QString &keyPath);
    void setLocalCertificate(const QSslCertificate &certificate);
    void setPrivateKey(const QSslKey &key);

    // New processes let only handshake and login through until the program
    // marks them authenticated (ServerProcess::setIsFederateAuthOk).
    void setLoginRequired(bool required) { mLoginRequired = required; }
    bool isLoginRequired() const { return mLoginRequired; }

    bool startListen(int port, const QHostAddress &address = QHostAddress::Any);
    void cancelListen();
    bool isListening() const;
    int getPort() const;
    QString getLocalIP() const;

public slots:
    void onClientDisconnected(vorn::ruvo::srvr::ServerProcess *process);
    void onNewClient(vorn::ruvo::srvr::ServerProcess *process);
    void onNetworkError(QAbstractSocket::SocketError error);

private:
    friend class ClientAcceptorPrivate;

    ClientAcceptorPrivate *mPrivate;
    bool mLoginRequired = false;
    net::IFederateConnectedListener *mConnectedListener = nullptr;
    net::IFederateDisconnectedListener *mDisconnectedListener = nullptr;
    net::IAcceptorErrorListener *mErrorListener = nullptr;
    net::IMessageReceivedListener *mMessageListener = nullptr;
};

} // namespace srvr
} // namespace ruvo
} // namespace vorn

#endif
