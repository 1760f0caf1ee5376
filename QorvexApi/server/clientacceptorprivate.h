/*
 * Declares the helper behind ClientAcceptor, which receives new sockets and errors from the
 * acceptor it holds and passes them on through mClientAcceptor.
 */
#ifndef VORN_RUVO_SRVR_CLIENTACCEPTORPRIVATE_H
#define VORN_RUVO_SRVR_CLIENTACCEPTORPRIVATE_H

#include "QorvexApi/connection/socketlisteners.h"
#include "QorvexApi/server/tcpsocketacceptor.h"

#include <QObject>

namespace vorn {
namespace ruvo {
namespace srvr {

class ClientAcceptor;
class ServerProcess;

class ClientAcceptorPrivate : public QObject,
                              public core::socket::IConnectionListener,
                              public core::socket::IAcceptorErrorListener
{
    Q_OBJECT

public:
    explicit ClientAcceptorPrivate(QObject *parent = nullptr);
    ~ClientAcceptorPrivate() override;

    void onNewConnection(QSslSocket *socket) override;
    void onAcceptorError(QAbstractSocket::SocketError error) override;

    // Makes the process of a client whose handshake finished.
    void takeClient(ServerProcess *process);

    TcpSocketAcceptor mAcceptor;
    // Null until startListen sets it; until then new clients only get a session key and errors
    // reach no listener. Not owned.
    ClientAcceptor *mClientAcceptor = nullptr;

signals:
    // Repeats the error signal of mAcceptor.
    void error(const QString &text);
};

} // namespace srvr
} // namespace ruvo
} // namespace vorn

#endif
