/*
 * Joins the server's logic to the network classes: it opens one or two ports, wraps each accepted
 * connection in a link and passes its messages and its end on to the server. The map from process
 * to link is the shared state, and a callback that finds no link there does nothing. Whether the
 * peer leaves or closeAll() runs, the link is taken out of the map first, the server is told while
 * the link still exists, and the link is freed last.
 */
#include "simnetwork.h"

#include "simserver.h"

#include "QorvexApi/server/clientacceptor.h"
#include "QorvexApi/server/clientmanager.h"
#include "QorvexApi/server/serverprocess.h"

#include <QDebug>

using vorn::ruvo::srvr::ClientAcceptor;
using vorn::ruvo::srvr::ClientManager;
using vorn::ruvo::srvr::ServerProcess;

namespace simserver {

// Lets the server use a connection without handling the process itself. The link does not own the
// process; SimNetwork frees both, so the server must not use a link after peerDisconnected()
// returns.
class SimNetwork::Link : public PeerLink
{
public:
    explicit Link(ServerProcess *process)
        : mProcess(process)
        , mAddress(process->getRemoteIP())
    {}
    int nodeId() const override { return mProcess->getNodeId(); }
    QString remoteAddress() const override { return mAddress; }
    void writeBytes(const QByteArray &bytes) override { mProcess->writeRawData(bytes); }
    void close() override { mProcess->abort(); }
    void loggedIn() override { mProcess->setIsFederateAuthOk(true); }

    ServerProcess *process() const { return mProcess; }

private:
    ServerProcess *mProcess;
    QString mAddress; // kept: the socket forgets its peer once closed
};

SimNetwork::SimNetwork(SimServer *server, QObject *parent)
    : QObject(parent)
    , mServer(server)
{}

// The server must still exist at this point, as closeAll() reports each open link to it.
SimNetwork::~SimNetwork()
{
    closeAll();
}

void SimNetwork::closeAll()
{
    // A copy of the keys, because the loop takes entries out of the map.
    const QList<ServerProcess *> processes = mLinks.keys();
    for (ServerProcess *process : processes) {
        Link *link = mLinks.take(process);
        // The listeners go before abort(), so that closing the connection does not call back into
        // this object during the teardown.
        process->addFederateDisconnectedListener(nullptr);
        process->addMessageReceivedListener(nullptr);
        mServer->peerDisconnected(link);
        ClientManager::instance()->removeKey(process);
        process->abort();
        delete process;
        delete link;
    }
    for (ClientAcceptor *acceptor : mAcceptors) {
        acceptor->cancelListen();
        delete acceptor;
    }
    mAcceptors.clear();
    mPorts.clear();
}

bool SimNetwork::listenOn(int firstPort, QString *error)
{
    const SimOptions &o = mServer->options();
    // Demo users with known passwords: never reachable from another machine.
    if (!o.address.isLoopback()) {
        *error = QStringLiteral("%1 is not a loopback address").arg(o.address.toString());
        return false;
    }
    const int count = o.secondPort ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        auto *acceptor = new ClientAcceptor;
        // Added to the list before anything can fail, so that closeAll() also frees an acceptor
        // that was only half set up.
        mAcceptors.append(acceptor);
        if (!acceptor->setCertificateFiles(o.certificateFile, o.keyFile)) {
            *error = QStringLiteral("cannot load the certificate %1 or the key %2")
                         .arg(o.certificateFile, o.keyFile);
            return false;
        }
        // The login rule and the listeners are set before listening starts, so the first
        // connection already finds them in place.
        acceptor->setLoginRequired(true);
        acceptor->addFederateConnectedListener(this);
        acceptor->addFederateDisconnectedListener(this);
        acceptor->addAcceptorErrorListener(this);
        acceptor->addMessageReceivedListener(this);
        // Built on the port really opened, not the one asked for: if 0 was asked and the system
        // chose 50000, the second is 50001.
        const int port = i == 0 ? firstPort : mPorts.first() + 1;
        if (!acceptor->startListen(port, o.address)) {
            *error = QStringLiteral("cannot listen on %1 port %2").arg(o.address.toString()).arg(port);
            return false;
        }
        mPorts.append(acceptor->getPort());
    }
    return true;
}

bool SimNetwork::listen(QString *error)
{
    const int port = mServer->options().port;
    // With port 0 the system picks the first port; its neighbour may be taken, so try again.
    const int attempts = port == 0 ? 20 : 1;
    // Each failed try closes what it had opened, so the next one starts from an empty list and a
    // newly chosen port. A fixed port gets one try. On failure, the error text is that of the last
    // try.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (listenOn(port, error)) {
            return true;
        }
        closeAll();
    }
    return false;
}

void SimNetwork::onFederateConnected(ServerProcess *process)
{
    // The client's clock may come before its login; everything else waits for the login.
    process->setPreLoginMessageIds({2, 3, 17});
    auto *link = new Link(process);
    mLinks.insert(process, link);
    mServer->peerConnected(link);
}

void SimNetwork::onFederateDisconnected(ServerProcess *process)
{
    // take() makes a repeated notice for the same process harmless: it finds no link and returns
    // before anything is freed twice.
    Link *link = mLinks.take(process);
    if (!link) {
        return;
    }
    mServer->peerDisconnected(link);
    ClientManager::instance()->removeKey(process);
    process->addFederateDisconnectedListener(nullptr);
    process->addMessageReceivedListener(nullptr);
    process->deleteLater(); // we are inside its signal handling
    delete link;
}

void SimNetwork::onAcceptorError(QAbstractSocket::SocketError error)
{
    qWarning() << "listener error" << error;
}

void SimNetwork::onMessageReceived(ServerProcess *process, vorn::ruvo::msg::Message &message)
{
    // A message from a process that has left the map is dropped, since its link is gone.
    Link *link = mLinks.value(process, nullptr);
    if (!link) {
        return;
    }
    mServer->messageReceived(link, message);
}

} // namespace simserver
