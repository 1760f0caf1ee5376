#ifndef SIMSERVER_SIMNETWORK_H
#define SIMSERVER_SIMNETWORK_H

#include "QorvexApi/server/serverlisteners.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace vorn {
namespace ruvo {
namespace srvr {
class ClientAcceptor;
class ServerProcess;
} // namespace srvr
} // namespace ruvo
} // namespace vorn

namespace simserver {

class SimServer;

// Puts a SimServer on the network through the library's server half: TLS listeners on
// the configured port and the next one, one PeerLink per accepted client.
class SimNetwork : public QObject,
                   private vorn::ruvo::net::IFederateConnectedListener,
                   private vorn::ruvo::net::IFederateDisconnectedListener,
                   private vorn::ruvo::net::IAcceptorErrorListener,
                   private vorn::ruvo::net::IMessageReceivedListener
{
    Q_OBJECT
public:
    explicit SimNetwork(SimServer *server, QObject *parent = nullptr);
    ~SimNetwork() override;

    // Loads the certificate and key and listens. With port 0 a free pair of neighbouring
    // ports is chosen (tests). False with a message when any of it fails.
    bool listen(QString *error);
    QList<int> ports() const { return mPorts; }

private:
    class Link;

    void onFederateConnected(vorn::ruvo::srvr::ServerProcess *process) override;
    void onFederateDisconnected(vorn::ruvo::srvr::ServerProcess *process) override;
    void onAcceptorError(QAbstractSocket::SocketError error) override;
    void onMessageReceived(vorn::ruvo::srvr::ServerProcess *process,
                           vorn::ruvo::msg::Message &message) override;

    bool listenOn(int firstPort, QString *error);
    void closeAll();

    SimServer *mServer;
    QList<vorn::ruvo::srvr::ClientAcceptor *> mAcceptors;
    QHash<vorn::ruvo::srvr::ServerProcess *, Link *> mLinks;
    QList<int> mPorts;
};

} // namespace simserver

#endif // SIMSERVER_SIMNETWORK_H
