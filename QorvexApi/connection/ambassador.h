#ifndef VORN_RUVO_AMB_AMBASSADOR_H
#define VORN_RUVO_AMB_AMBASSADOR_H

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

#include <memory>

namespace vorn {
namespace ruvo {
namespace msg {
class Message;
class MessageParser;
} // namespace msg
namespace net {
class IMessageListener;
class IConnectionListener;
class IAmbassadorErrorListener;
} // namespace net
namespace amb {

class AmbassadorPrivate;

// The client's one connection to the server over TLS: answers the server's
// greeting, learns the client's peer id, stamps and writes outgoing messages
// and reports messages, connection events and socket errors to its listeners.
// The server's certificate and host name are always verified.
class Ambassador : public QObject
{
    Q_OBJECT

public:
    explicit Ambassador(QObject *parent = nullptr);
    ~Ambassador() override;

    void addMessageListener(net::IMessageListener *listener);
    void addConnectionListener(net::IConnectionListener *listener);
    void addAmbassadorErrorListener(net::IAmbassadorErrorListener *listener);

    // CA certificates trusted besides the system's, applied before each connect.
    void addTrustedCaCertificates(const QList<QSslCertificate> &certificates);
    // Replaces the added CAs, so one taken out of the settings is trusted no more.
    void setTrustedCaCertificates(const QList<QSslCertificate> &certificates);
    QList<QSslCertificate> trustedCaCertificates() const { return mTrustedCaCertificates; }

    // The received frames are handed to the listeners in slices within the
    // thread's turn budget (core::TurnBudget); the rest follows in the next
    // turns, so the thread's input, painting and timers go on under a flood.

    // False, and nothing done, for a port outside 1..65535.
    bool connectToHost(const QString &host, int port);
    void disconnectFromHost();
    // Stamps sender and time and writes the frame. False when the frame cannot
    // be sent faithfully (a text or array too long for its count: nothing is
    // written) or the socket refused it.
    bool sendMessage(msg::Message &message);

    bool isConnected() const;
    bool isAccepted() const { return mFederateId != -1; }
    int getFederateId() const { return mFederateId; }
    int getNodeId() const { return mNodeId; }
    int getPrevFederateId() const { return mPrevFederateId; }
    int getPrevNodeId() const { return mPrevNodeId; }
    int getFederateTypeId() const { return mFederateTypeId; }
    int getFederateTagNo() const { return mFederateTagNo; }
    QString getRemoteIP() const;
    QString getLocalIP() const;
    int getRemotePort() const;
    QString getErrorString() const { return mErrorString; }

    // Why the connection itself dropped the peer (the socket then disconnects as
    // usual); reset by the next connectToHost.
    enum class DropReason
    {
        None,
        ReceiveStoreFull,
        FrameTooLarge,
        UntrustedServer // the server's certificate did not verify
    };
    DropReason lastDropReason() const { return mDropReason; }
    // The length announced by the frame refused for FrameTooLarge.
    int lastRefusedFrameLength() const { return mRefusedFrameLength; }
    // The TLS library's texts of the errors behind UntrustedServer, one a line.
    QString lastCertificateErrors() const { return mCertificateErrors; }
    // Received bytes not yet handed on as frames: in the socket and in the parser.
    long long receivedBytesWaiting() const;

    bool initialize();
    void finalize();
    void onTimeout(int timerId);
    void startAliveIntervalTimer(int aliveInterval);
    long long getServerClock() const { return -1; }

public slots:
    void onSocketConnected();
    void onSocketDisconnected();
    void onDataSent(qint64 count);
    void onNetworkError(QAbstractSocket::SocketError error);
    void sslError(const QList<QSslError> &errors);

private:
    friend class AmbassadorPrivate;

    void handleConnected();
    void handleDisconnected();
    void handleDataSent(int count);
    void handleSocketError(QAbstractSocket::SocketError error);
    // Takes received bytes into the parser; false when its store is full,
    // and then the connection is dropped.
    bool appendReceived(const char *data, int size);
    // Reads up to `size` bytes of `socket` straight into the parser's store when it can take
    // them there: the bytes read, 0 when it cannot (then appendReceived takes them), -1 when
    // the read failed or the store could not take what was read (the connection is dropped).
    qint64 readReceived(QIODevice &socket, int size);
    void dropFullStore();
    // Hands the next whole frame the parser holds to the listeners; false
    // when it holds none (a frame too long to take drops the connection).
    bool dispatchNextFrame();
    // The same for one message; `reusable` tells whether the message may take the next frame.
    bool handOnNextFrame(msg::Message &message, bool *reusable);
    void answerGreeting();
    void resetIds();

    int mNodeId = -1;
    int mFederateId = -1;
    int mFederateTypeId = -1;
    int mFederateTagNo = -1;
    int mPrevNodeId = -1;
    int mPrevFederateId = -1;
    QString mErrorString;
    DropReason mDropReason = DropReason::None;
    int mRefusedFrameLength = 0;
    QString mCertificateErrors;
    QList<QSslCertificate> mTrustedCaCertificates;
    msg::MessageParser *mParser = nullptr;
    std::unique_ptr<msg::Message> mSpareMessage; // takes the next frame received; kept up to 64 KiB
    AmbassadorPrivate *mPrivate = nullptr;
    net::IMessageListener *mMessageListener = nullptr;
    net::IConnectionListener *mConnectionListener = nullptr;
    net::IAmbassadorErrorListener *mErrorListener = nullptr;
};

} // namespace amb
} // namespace ruvo
} // namespace vorn

#endif
