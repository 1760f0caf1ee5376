#ifndef VORN_RUVO_NET_ICONNECTIONLISTENER_H
#define VORN_RUVO_NET_ICONNECTIONLISTENER_H

namespace vorn {
namespace ruvo {
namespace net {

// Connection events: the TCP connection stands, the server accepted us, the
// connection closed.
class IConnectionListener
{
public:
    virtual void onFederateConnected() = 0;
    virtual void onFederateAccepted() = 0;
    virtual void onFederateDisconnected() = 0;

protected:
    ~IConnectionListener() = default;
};

} // namespace net
} // namespace ruvo
} // namespace vorn

#endif
