#ifndef VORN_RUVO_SRVR_SERVERPROCESSPRIVATE_H
#define VORN_RUVO_SRVR_SERVERPROCESSPRIVATE_H

#include "QorvexApi/connection/socketlisteners.h"

#include <QObject>

class QSslSocket;

namespace vorn {
namespace ruvo {
namespace srvr {

class ServerProcess;

// Owns a client's socket and forwards its signals to the process.
class ServerProcessPrivate : public QObject,
                             public core::socket::ISocketDisconnectedListener,
                             public core::socket::IDataReceivedListener,
                             public core::socket::IDataSentListener,
                             public core::socket::ISocketErrorListener
{
    Q_OBJECT

public:
    ServerProcessPrivate(ServerProcess *process, QSslSocket *socket);
    ~ServerProcessPrivate() override;

    QSslSocket *socket() const { return mSocket; }
    // The process is going away: cut every socket signal, forget the process
    // and drop the connection, so nothing can call back into a freed process.
    void detach();

    void onSocketDisconnected() override;
    void onDataSent(int count) override;
    void onDataReceived(char *data, int size) override;
    void onSocketError(QAbstractSocket::SocketError error) override;

private:
    ServerProcess *mProcess;
    QSslSocket *mSocket;
};

} // namespace srvr
} // namespace ruvo
} // namespace vorn

#endif
