#ifndef VORN_RUVO_NET_IMESSAGELISTENER_H
#define VORN_RUVO_NET_IMESSAGELISTENER_H

namespace vorn {
namespace ruvo {
namespace msg {
class Message;
}
namespace net {

// Messages of the connection. The received message has its header decoded and
// its parameters not; the reference is valid only during the call.
class IMessageListener
{
public:
    virtual void onMessageReceived(msg::Message &message) = 0;
    virtual void onMessageWritten(const msg::Message &message) = 0;
    virtual void onMessageDataSent(int count) = 0;

protected:
    ~IMessageListener() = default;
};

} // namespace net
} // namespace ruvo
} // namespace vorn

#endif
