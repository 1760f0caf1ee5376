#ifndef VORN_RUVO_NET_SERVERLISTENERS_H
#define VORN_RUVO_NET_SERVERLISTENERS_H

#include <QAbstractSocket>

namespace vorn {
namespace ruvo {
namespace msg {
class Message;
}
namespace srvr {
class ServerProcess;
}
namespace net {

// Listener interfaces of the server half; listeners are not owned.

class IFederateConnectedListener
{
public:
    virtual void onFederateConnected(srvr::ServerProcess *process) = 0;

protected:
    ~IFederateConnectedListener() = default;
};

class IFederateDisconnectedListener
{
public:
    virtual void onFederateDisconnected(srvr::ServerProcess *process) = 0;

protected:
    ~IFederateDisconnectedListener() = default;
};

class IAcceptorErrorListener
{
public:
    virtual void onAcceptorError(QAbstractSocket::SocketError error) = 0;

protected:
    ~IAcceptorErrorListener() = default;
};

// The message has its header decoded (nodeId set to the process's node id)
// and its parameters not; the reference is valid only during the call.
class IMessageReceivedListener
{
public:
    virtual void onMessageReceived(srvr::ServerProcess *process, msg::Message &message) = 0;

protected:
    ~IMessageReceivedListener() = default;
};

} // namespace net
} // namespace ruvo
} // namespace vorn

#endif
