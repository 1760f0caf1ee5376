#ifndef VORN_RUVO_SRVR_SERVERPROCESS_H
#define VORN_RUVO_SRVR_SERVERPROCESS_H

#include "QorvexApi/server/userdata.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QTimer>

class QSslSocket;

namespace vorn {
namespace ruvo {
namespace msg {
class Message;
class MessageParser;
} // namespace msg
namespace net {
class IMessageReceivedListener;
class IFederateDisconnectedListener;
} // namespace net
namespace srvr {

class ServerProcessPrivate;

// One accepted client: cuts its frames, stamps them with the process's node id
// and hands them to the message-received listener; writes frames back.
class ServerProcess : public QObject
{
    Q_OBJECT

public:
    // A client that does not close within this time after disconnectFromHost is aborted.
    static constexpr int DisconnectTimeoutMs = 30000;

    explicit ServerProcess(QSslSocket *socket, QObject *parent = nullptr);
    ~ServerProcess() override;

    void addMessageReceivedListener(net::IMessageReceivedListener *listener);
    void addFederateDisconnectedListener(net::IFederateDisconnectedListener *listener);

    // Writes the frame as it is (the server program sets the header). False,
    // and nothing written, when the frame has a write error.
    bool sendMessage(msg::Message &message);
    // Writes bytes that need not be frames, for test servers.
    void writeRawData(const QByteArray &bytes);
    // Asks the client to close and returns at once; `finished` follows when the
    // socket reports the disconnection (or after DisconnectTimeoutMs, aborting it).
    void disconnectFromHost();
    // Drops the connection at once.
    void abort();
    bool isConnected() const;
    QString getRemoteIP() const;

    int getNodeId() const { return mNodeId; }
    int sessionKey() const { return mSessionKey; }
    void setSessionKey(int key) { mSessionKey = key; }
    bool getIsFederateAuthOk() const { return mFederateAuthOk; }
    void setIsFederateAuthOk(bool ok) { mFederateAuthOk = ok; }
    // Liveness mark: set by the server program on traffic, cleared by the
    // manager's sweep. A new process starts with it set.
    bool getConnectionCheck() const { return mConnectionCheck; }
    void setConnectionCheck(bool check) { mConnectionCheck = check; }
    UserData_t getUserdat() const { return mUserData; }
    void setUserdat(const UserData_t &data) { mUserData = data; }
    QString getUserName() const { return mUserData.userName(); }

    // With login required, a peer not yet authenticated (getIsFederateAuthOk)
    // gets only the pre-login message ids through; the others are dropped.
    void setLoginRequired(bool required) { mLoginRequired = required; }
    bool isLoginRequired() const { return mLoginRequired; }
    void setPreLoginMessageIds(const QSet<int> &ids) { mPreLoginMessageIds = ids; }
    QSet<int> preLoginMessageIds() const { return mPreLoginMessageIds; }
    // Connection request, user login and reporter login.
    static QSet<int> defaultPreLoginMessageIds();

    void onDataReceived(char *data, int size);
    void onSocketDisconnected();
    void onNetworkError(QAbstractSocket::SocketError error);
    void onDataSent(int count);

signals:
    void error(QAbstractSocket::SocketError socketError);
    void error(const QString &text);
    void disconnected(vorn::ruvo::srvr::ServerProcess *process);
    void finished();

public slots:
    void process();
    void onDataReady();

private:
    bool mFederateAuthOk = false;
    int mSessionKey = -1;
    bool mConnectionCheck = true;
    bool mLoginRequired = false;
    bool mFinishPending = false;
    QSet<int> mPreLoginMessageIds;
    UserData_t mUserData;
    msg::MessageParser *mParser = nullptr;
    ServerProcessPrivate *mPrivate = nullptr;
    int mNodeId = 0;
    QTimer mDisconnectTimer;
    QByteArray mScratch;
    net::IMessageReceivedListener *mMessageListener = nullptr;
    net::IFederateDisconnectedListener *mDisconnectedListener = nullptr;
};

} // namespace srvr
} // namespace ruvo
} // namespace vorn

#endif
