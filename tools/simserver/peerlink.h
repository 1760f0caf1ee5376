#ifndef SIMSERVER_PEERLINK_H
#define SIMSERVER_PEERLINK_H

#include <QByteArray>
#include <QString>

namespace simserver {

// One client connection as the simulator sees it: the network layer (or a test) makes
// one per accepted client and reports its messages and its end to SimServer.
class PeerLink
{
public:
    virtual ~PeerLink() = default;

    // The node id the connection was given; stamped into the server's headers.
    virtual int nodeId() const = 0;
    virtual QString remoteAddress() const = 0;
    // Writes bytes as they are (frames, or pieces of frames in the split scenarios).
    virtual void writeBytes(const QByteArray &bytes) = 0;
    // Ends the connection at once; the network layer then reports the disconnection.
    virtual void close() = 0;
    // The login was accepted: the network layer lets the session's requests through from now
    // on, also when the login was answered late, with no message of the client's to tell it.
    virtual void loggedIn() = 0;
};

} // namespace simserver

#endif // SIMSERVER_PEERLINK_H
