#ifndef VORN_RUVO_QORVEXAPI_H
#define VORN_RUVO_QORVEXAPI_H

namespace vorn {
namespace ruvo {
namespace amb {
class Ambassador;
}
namespace srvr {
class ClientAcceptor;
}

// Entry of the protocol library: process-wide data, the client connection and,
// for a server program, the client acceptor.
class QorvexApi
{
public:
    static constexpr int SERVER_ID = 0;
    static constexpr int RECEIVER_ID_FOR_SUBSCRIBERS = -1;
    static constexpr int RECEIVER_ID_FOR_ALL_FEDERATES = -2;
    static constexpr int UNKNOWN_VALUE = -1;
    static constexpr int UNKNOWN_SENDER_ID = -1;
    static constexpr int UNKNOWN_RECEIVER_ID = -3;

    QorvexApi() = delete;

    // True on the first call, which creates the library data.
    static bool initialize();
    static void finalize();
    // Null before initialize(); the caller owns the new connection.
    static amb::Ambassador *newAmbassador();
    // Null before initialize(); else the current acceptor, made when there is none.
    static srvr::ClientAcceptor *newClientAcceptor();
    static void removeAcceptor();
};

} // namespace ruvo
} // namespace vorn

#endif
