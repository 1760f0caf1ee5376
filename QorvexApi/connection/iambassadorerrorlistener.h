/*
 * Callback interface for socket errors; the protected, non-virtual destructor keeps code that
 * holds only this interface from deleting the listener.
 */
#ifndef VORN_RUVO_NET_IAMBASSADORERRORLISTENER_H
#define VORN_RUVO_NET_IAMBASSADORERRORLISTENER_H

#include <QAbstractSocket>

namespace vorn {
namespace ruvo {
namespace net {

class IAmbassadorErrorListener
{
public:
    virtual void onAmbassadorError(QAbstractSocket::SocketError error) = 0;

protected:
    ~IAmbassadorErrorListener() = default;
};

} // namespace net
} // namespace ruvo
} // namespace vorn

#endif
