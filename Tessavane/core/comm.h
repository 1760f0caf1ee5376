#pragma once

#include "commandqueueitem.h"
#include "connectionstate.h"
#include "logingrants.h"
#include "pendingrequests.h"
#include "pendingwrites.h"
#include "reportanswermatch.h"
#include "tagrequestwatch.h"
#include "tagstateintake.h"
#include "tagvaluetable.h"
#include "transferslots.h"

#include "QorvexApi/connection/ambassador.h"
#include "QorvexApi/connection/iambassadorerrorlistener.h"
#include "QorvexApi/connection/iconnectionlistener.h"
#include "QorvexApi/connection/imessagelistener.h"
#include "QorvexApi/user/alarmlog.h"
#include "QorvexApi/user/alarmlogframe.h"
#include "QorvexApi/user/filetransfermessage.h"
#include "QorvexApi/user/pqueryvaluerequest.h"
#include "QorvexApi/user/reportquerydata.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <functional>

class CoreApp;

// The client's one protocol client: owns the connection to the server,
// follows it through the ConnectionState values, logs in, keeps what the
// login grants, keeps the tag value table and polls it, sends every request
// and dispatches every received message.
class Comm : public QObject,
             private vorn::ruvo::net::IConnectionListener,
             private vorn::ruvo::net::IMessageListener,
             private vorn::ruvo::net::IAmbassadorErrorListener
{
    Q_OBJECT
public:
    static constexpr int ApiVersion = 105;
    static constexpr int ClientVersion = 9141; // "0.9.141" without its dots
    static constexpr int WatchdogMs = 25000;
    static constexpr int KeepAliveMs = 5000;
    static constexpr int PollMs = 500;
    // Poll periods a tag request may wait for its answer, after which the
    // values shown are marked stale (long before the watchdog runs out).
    static constexpr int StalePollPeriods = 4;
    // Stale values are fresh again only once the answers come within this
    // many poll periods, so answers about as late as the bound do not blink.
    static constexpr int LatePollPeriods = 3;
    // Role bit of a login that may not write values.
    static constexpr int NoWritesRole = 4;
    // A trend told late waits this many query timeouts more for a part before it ends.
    static constexpr int LateTrendWaits = 5;

    // The first call (from CoreApp) creates it with that owner and parent.
    static Comm *instance(CoreApp *owner = nullptr);
    ~Comm() override;

    // Connection and login.
    void connectToHost(int port, const QString &host);
    // Why the connection dropped the server by itself (an oversized or endless
    // message), for the operator; empty when it did not.
    QString dropReasonText() const;
    void connectToHost() { connectToHost(m_port, m_host); }
    void disconnectFromHost();
    bool isConnected() const;
    ConnectionState conState() const { return m_conState; }
    void setConState(ConnectionState state);
    QString conStateEnum(ConnectionState = E_CLINETSTATE_UNINIT) const
    {
        return connectionStateName(m_conState);
    }
    void authRequest(const QString &userName, const QString &password);
    // Lower-case hex SHA-1 of the password's UTF-8 bytes: what the login sends.
    static QString passwordDigest(const QString &password);

    void resetConTimer();
    void stopConTimer();
    void startConTimer();
    bool isConTimerActive() const { return m_watchdog.isActive(); }

    // Login grants.
    int getRoles() const { return m_roles; }
    qint64 getUserRight() const { return m_rights; }
    qint64 getUserRight2() const { return m_rights2; }
    int getClientCfaultTimeout() const { return m_cfaultTimeout; }
    QString getClientCfaultTxtColor() const { return m_cfaultTxtColor; }
    QString getClientCfaultBgColor() const { return m_cfaultBgColor; }
    QString getClientAccDenTxtColor() const { return m_accDenTxtColor; }
    QString getClientAccDenBgColor() const { return m_accDenBgColor; }
    QString getClientAlarmsIcon() const { return m_alarmsIcon; }
    QString getClientReportsIcon() const { return m_reportsIcon; }
    QString getClientWebviewIcon() const { return m_webviewIcon; }
    QString getClientAlarmsText() const { return m_alarmsText; }
    QString getClientReportsText() const { return m_reportsText; }
    QString getClientWebviewText() const { return m_webviewText; }
    bool getDisablePageSelector() const { return m_disablePageSelector; }
    // The grants of the last accepted login, taken together.
    LoginGrants loginGrants() const;
    void setDisablePageSelector(bool on) { m_disablePageSelector = on; }
    QString getProjectName() const { return m_projectName; }
    void setProjectName(const QString &name) { m_projectName = name; }
    qint64 remoteProjectVersion() const { return m_remoteProjectVersion; }
    // The protocol version the server of the last acceptance announced.
    int serverApiVersion() const { return m_serverApiVersion; }
    bool prodatReceived() const { return m_prodatReceived; }
    // From a lost connection, or from a tag request that has waited
    // StalePollPeriods poll periods for its answer (whatever numbers the
    // server answers under), until the answers catch up, every value in the
    // table is old; pages show them marked as stale.
    bool valuesStale() const { return m_valuesStale; }
    // Set by the connection's own handling (a loss, fresh tag states); open
    // so that the look of the pages can be driven without a server.
    void setValuesStale(bool stale);
    void setProdatReceived(bool received) { m_prodatReceived = received; }

    int portNo() const { return m_port; }
    QString ipAddress() const { return m_host; }
    QString userName() const { return m_userName; }
    bool rememberSettings() const { return m_remember; }

    // Tag value table and polling.
    int bus_read_etiket_value(QVariant *value, unsigned long tagId);
    // How many reads so far met a tag without a value yet: a page compares it
    // around its build and first pass to know whether it waits for first values.
    quint64 noValueReads() const { return m_noValueReads; }
    // The same read as the number the value stands for where it is shown or
    // computed with; NaN for a tag the loaded project does not define.
    double bus_read_etiket_number(unsigned long tagId);
    pEtiketItem_t *bus_get_etiket(unsigned long tagId);
    void bus_write_etiket_value(QVariant *value, unsigned long tagId);
    // What became of a write: sent (the server may still refuse it, which
    // writeUnconfirmed tells), or why nothing was sent.
    // Why a report query got no answer, as reportQueryUnanswered tells it.
    enum ReportUnanswered
    {
        ReportNotSent = 0,         // not logged in: nothing went out
        ReportNoAnswerInTime = 1,  // sent, and the time to answer passed
        ReportConnectionEnded = 2, // sent, and the connection ended first
    };
    enum WriteResult
    {
        WriteSent,
        WriteNoTag,         // an id outside 0..63999
        WriteDeviceLost,    // the tag's device connection is lost
        WriteNotLoggedIn,   // no accepted login
        WriteUndefinedTag,  // a tag the loaded project does not define
        WriteProjectBehind, // the server runs a project version this station has not loaded
        WriteBarredByRole,  // the login's roles bar value writes
    };
    WriteResult writeTagValue(const QVariant &value, unsigned long tagId);
    // While the server runs a project version that this station could not
    // load, the pages shown are of another version: a tag id in them may
    // now stand for another device, so no value write goes out.
    void setProjectBehind(bool behind) { m_projectBehind = behind; }
    bool projectBehind() const { return m_projectBehind; }
    PendingWrites *pendingWrites() { return &m_pendingWrites; }
    // Every request that waits for an answer, with the time it may wait.
    PendingRequests *pendingRequests() { return &m_requests; }
    bool check_etiket_disconnected(unsigned long tagId) const;
    static void readFromBuffer(QVariant *value, unsigned int typeCode, unsigned char *raw);
    static void writeToBuffer(QVariant *value, unsigned int typeCode, unsigned char *raw);
    void append_cmd_get(unsigned long tagId);
    // Gives a defined tag its id and type code when a project is loaded.
    void defineTag(unsigned long tagId, quint32 typeCode);
    // A project's load starts from "no value yet" for every tag: what an earlier
    // session or project was answered (a gone tag, another user's rights) is not its.
    void forgetTagValues();
    const TagValueTable &tagTable() const { return m_tags; }
    // Takes received tag states into the table.
    const TagStateIntake &tagStateIntake() const { return *m_stateIntake; }

    // Requests. Each one that expects an answer waits in pendingRequests():
    // one asked for outside a logged-in session is not sent, and one whose
    // answer does not come in time is ended; either way its waiter is told.
    void requestReport(const ReportQueryData &query);
    // The screens that asked the waiting report query are gone (the project
    // was unloaded): its answer, should it still come, is shown to nobody.
    void forgetReportQuery();
    // The session ended: the writes still waiting for their verdict are
    // forgotten unjudged. Returns the tags of those the server left unanswered.
    QList<int> forgetWrites() { return m_pendingWrites.forgetAll(); }
    // Saved report queries. The server does not answer a save or a removal:
    // true tells that the request went out on a connected socket, false that
    // it did not (not connected, or too long for the wire).
    bool requestSaveReport(const ReportQueryData &query);
    bool requestRemoveReport(const QString &name);
    bool requestGetReports();
    void requestTrendData(long long transactionNo, const ReportQueryData &query);
    void requestFile(long long transactionNo, const QString &fileName);
    void onWidgetRequestValue(long long transactionNo, const pQueryValueRequest_t &request);
    // False, and nothing sent, outside a logged-in session (the link down, a
    // new login under way): the server would never see it.
    bool sendAlarmAck(int alarmId, const QString &text, bool modifying);
    void prodatRequest();

    // The connection ended: no answer to a request sent on it will come. Each
    // is told now (value writes wait on: their timeout reports them);
    // transfers the core has ended already are only forgotten.
    void endRequestsOfLostConnection();

    // Pending transfers. Every trend requester looks for its answer through
    // takeTrendAnswer: a complete or refused answer leaves the list with it,
    // and a request without a slot (dropped meanwhile) counts as refused, so
    // no requester waits for an answer that cannot come. Parts of a transfer
    // no request waits for (by its response type and number) are dropped unread.
    bool transferWaited(int responseType, qint64 transactionNo) const;
    QList<TrendReceiveSlot> &trendReceiveBuffer() { return m_trendTransfers; }
    TrendAnswer takeTrendAnswer(qint64 transactionNo);
    // Forgets the slot of a request whose answer is no longer wanted (a
    // superseded request, a requester going away); parts still arriving for
    // it are then dropped.
    void cancelTrendData(qint64 transactionNo);
    QList<FileReceiveSlot> &fileReceiveBuffer() { return m_fileTransfers; }
    QList<FileReceiveSlot> getFileReceiveBuffer() const { return m_fileTransfers; }

    // File-request queue: pointers only, owned by the requesters.
    void appendCommand(CommandQueueItem *item) { m_commands.append(item); }
    void removeCommand(CommandQueueItem *item) { m_commands.removeOne(item); }
    QList<CommandQueueItem *> commands() const { return m_commands; }

    // Listener callbacks of the connection.
    void onFederateConnected() override;
    void onFederateAccepted() override;
    void onFederateDisconnected() override;
    void onMessageReceived(vorn::ruvo::msg::Message &message) override;
    void onMessageWritten(const vorn::ruvo::msg::Message &) override {}
    void onMessageDataSent(int) override {}
    void onAmbassadorError(QAbstractSocket::SocketError) override {}

    // Timing, shortened by tests.
    void setWatchdogInterval(int ms);
    void setKeepAliveInterval(int ms) { m_keepAlive.setInterval(ms); }
    // Asked, from the event loop, when the server has a newer client version;
    // true ends the program.
    void setNewerClientPrompt(std::function<bool()> prompt) { m_newerClientPrompt = std::move(prompt); }
    // Sees every message as it is sent (diagnostics and tests).
    void setMessageTap(std::function<void(const vorn::ruvo::msg::Message &)> tap) { m_tap = std::move(tap); }

signals:
    // A login answer that accepts the user has been taken: its grants hold from now on.
    void loginGrantsTaken();
    void authenticated(bool accepted);
    void serverConnectionLost();
    void valuesStaleChanged(bool stale);
    // The socket closed (or the handshake broke off) without our asking.
    void connectionEnded();
    void serverProjectUpdated();
    void widgetValueUpdate(qint64 transactionNo, double value);
    // The database-query value of that number will not come; the text says why.
    void widgetValueFailed(qint64 transactionNo, const QString &reason);
    // The report query sent last got no answer: why is one of ReportUnanswered.
    void reportQueryUnanswered(int why);
    // Every active-alarm list as its frame came, undecoded (the alarm hub compares it with
    // the last one where it lies).
    void activeAlarmFrameReceived(const vorn::ruvo::user::AlarmLogFrame &frame);
    // Saved report queries (JSON text) for the report window.
    void savedReportQueriesReceived(const QString &json);
    // A server information message to show (title and content).
    void informationMessageReceived(const QString &title, const QString &content);
    void aboutToDie(Comm *comm);
    // A write the server did not acknowledge in time: it was not carried out.
    void writeUnconfirmed(int tagId);
    void connectionStateChanged();
    // An answer to a tag request has been written into the tag table.
    void tagValuesReceived();

public slots:
    void comm_manager_check();
    void onAliveTimeout();
    void on_comm_etiket_recv(pEtiketItem_t item);
    void on_comm_disconnected() { setConState(E_CLINETSTATE_DISCONNECTED); }
    void on_comm_autenticated() { setConState(E_CLINETSTATE_AUTH_ACCEPTED); }

private:
    explicit Comm(CoreApp *owner);

    // True when the frame went out on a connected socket.
    bool send(vorn::ruvo::msg::Message &message);
    bool sendJson(int subId, const QString &text);
    void handleConnectionAccepted(const vorn::ruvo::msg::Message &message);
    void handleAuthAnswer(const vorn::ruvo::msg::Message &message);
    void handleClock(const vorn::ruvo::msg::Message &message);
    void handleActiveAlarms(vorn::ruvo::msg::Message &message);
    void handleTagStates(vorn::ruvo::msg::Message &message);
    void handleFileTransfer(const vorn::ruvo::msg::Message &message);
    // A part that does not unpack or came cut short ends the transfer it belongs to.
    void refuseTransferPart(const vorn::ruvo::user::FileTransferMessage &part, bool corrupt);
    void handleJson(const vorn::ruvo::msg::Message &message);
    void askNewerClient();
    void connectionLost();
    void onRequestExpired(const PendingRequests::Request &request);
    bool trendWaiting(qint64 transactionNo) const;
    // The transfer is answered or ended: neither of its waits goes on.
    void endTrendWait(qint64 transactionNo);
    // A request sent now is answered on this connection (always so without
    // a core, in tests that drive the protocol client alone).
    bool inSession() const;
    void ignoreOutOfState(const vorn::ruvo::msg::Message &message, const char *why);

    ConnectionState m_conState = E_CLINETSTATE_DISCONNECTED;
    qint16 m_serverVersion = 0;
    int m_serverApiVersion = ApiVersion;
    TagValueTable m_tags;
    QList<TrendReceiveSlot> m_trendTransfers;
    QList<FileReceiveSlot> m_fileTransfers;
    CoreApp *m_owner;
    QTimer *m_managerTimer;
    QTimer m_watchdog;
    QTimer m_keepAlive;
    vorn::ruvo::amb::Ambassador *m_connection = nullptr;
    int m_port = 0;
    QString m_host;
    QString m_trustedCaFile; // CA file whose certificates the connection holds
    QString m_userName;
    bool m_remember = false;
    QString m_projectName;
    qint64 m_remoteProjectVersion = 0;
    bool m_projectBehind = false;
    qint64 m_rights = 0;
    qint64 m_rights2 = 0;
    int m_roles = 0;
    QString m_cfaultBgColor;
    QString m_cfaultTxtColor;
    int m_cfaultTimeout = 0;
    QString m_accDenBgColor;
    QString m_accDenTxtColor;
    QString m_alarmsIcon;
    QString m_reportsIcon;
    QString m_webviewIcon;
    QString m_alarmsText;
    QString m_reportsText;
    QString m_webviewText;
    bool m_disablePageSelector = false;
    bool m_prodatReceived = false;
    bool m_valuesStale = false;
    quint64 m_noValueReads = 0;
    TagRequestWatch m_tagAnswers{StalePollPeriods, LatePollPeriods}; // tag requests waiting for answers
    bool m_tagNumbersTold = false;           // the connection's answers came under numbers of no request
    bool m_disconnecting = false;            // inside disconnectFromHost
    bool m_acceptancePending = false;        // the connection took an acceptance not yet handled
    bool m_authPending = false;              // a login request awaits its answer
    QVector<pEtiketItem_t> m_receivedStates; // the last tag-state frame's records
    TagStateIntake *m_stateIntake;           // takes them into m_tags
    QList<CommandQueueItem *> m_commands;
    PendingRequests m_requests;
    PendingWrites m_pendingWrites{&m_requests};
    ReportAnswerMatch m_reportAnswers;
    // Parameter bytes of the last active-alarm list passed on.
    std::function<bool()> m_newerClientPrompt;
    bool m_newerClientAsked = false; // the question is open or on its way
    std::function<void(const vorn::ruvo::msg::Message &)> m_tap;
};
