#ifndef VORN_CORE_SOCKET_SOCKETLISTENERS_H
#define VORN_CORE_SOCKET_SOCKETLISTENERS_H

#include <QAbstractSocket>

class QSslSocket;

// Socket-layer listener interfaces used inside the library by the private parts
// that own a socket. Listeners are not owned and never deleted through these.
namespace vorn {
namespace core {
namespace socket {

// Largest piece read from a socket at once: each piece is parsed before the
// next is read, so a parser's store stays bounded.
constexpr int ReadChunkSize = 256 * 1024;
// Received bytes a client's socket holds before the peer is made to wait (TCP's
// own flow control): a server faster than the client cannot fill its memory. Frames
// larger than it still come whole: they are collected piece by piece as they are read.
constexpr int SocketReadBufferSize = 4 * ReadChunkSize;

class ISocketConnectedListener
{
public:
    virtual void onSocketConnected() = 0;

protected:
    ~ISocketConnectedListener() = default;
};

class ISocketDisconnectedListener
{
public:
    virtual void onSocketDisconnected() = 0;

protected:
    ~ISocketDisconnectedListener() = default;
};

class IDataReceivedListener
{
public:
    virtual void onDataReceived(char *data, int size) = 0;

protected:
    ~IDataReceivedListener() = default;
};

class IDataSentListener
{
public:
    virtual void onDataSent(int count) = 0;

protected:
    ~IDataSentListener() = default;
};

class ISocketErrorListener
{
public:
    virtual void onSocketError(QAbstractSocket::SocketError error) = 0;

protected:
    ~ISocketErrorListener() = default;
};

// Server side: a client whose TLS handshake finished.
class IConnectionListener
{
public:
    virtual void onNewConnection(QSslSocket *socket) = 0;

protected:
    ~IConnectionListener() = default;
};

class IAcceptorErrorListener
{
public:
    virtual void onAcceptorError(QAbstractSocket::SocketError error) = 0;

protected:
    ~IAcceptorErrorListener() = default;
};

} // namespace socket
} // namespace core
} // namespace vorn

#endif
