#ifndef SIMSERVER_SIMSERVER_H
#define SIMSERVER_SIMSERVER_H

#include "alarmengine.h"
#include "historyquery.h"
#include "peerlink.h"
#include "projectfiles.h"
#include "savedquerystore.h"
#include "sendmeter.h"
#include "servedproject.h"
#include "simoptions.h"
#include "tagsimulator.h"
#include "userstore.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QTimer>
#include <functional>
#include <memory>

namespace vorn {
namespace ruvo {
namespace msg {
class Message;
}
} // namespace ruvo
} // namespace vorn

namespace simserver {

// The simulated SCADA server: the protocol as the client expects it, on top of the
// plant simulation, the alarm engine and the project files. Connections reach it through
// PeerLink (SimNetwork makes them from the library's server half). Everything runs on the
// thread that owns the object.
class SimServer : public QObject
{
    Q_OBJECT
public:
    explicit SimServer(const SimOptions &options, QObject *parent = nullptr);
    ~SimServer() override;

    // Loads users, definitions, simulation and project; starts the timers. False with a
    // message when something needed is missing or broken.
    bool start(QString *error);

    // A control command ("help" lists them); returns the answer text.
    QString executeCommand(const QString &line);

    // Connection events from the network layer.
    void peerConnected(PeerLink *link);
    void messageReceived(PeerLink *link, const vorn::ruvo::msg::Message &message);
    void peerDisconnected(PeerLink *link);

    quint64 projectVersion() const { return mProjectVersion; }
    QByteArray projectArchive() const { return mArchive; }
    int sessionCount() const { return mSessions.size(); }
    // Requests of this message id whose answers wait for "hold-answers off".
    int heldRequests(int msgId) const { return mHeldIds.count(msgId); }
    int loggedInCount() const;
    const SimOptions &options() const { return mOptions; }
    void setScenario(const Scenario &scenario) { mOptions.scenario = scenario; }
    TagSimulator &tags() { return mTags; }
    const AlarmEngine &alarms() const { return mAlarms; }

    static QString commandHelp();

    // The clock of the simulated values and the stamps (default: the system clock); tests
    // fix it to compare values exactly. "clock-offset" moves the server's clock from it.
    void setTimeSource(std::function<qint64()> source) { mTimeSource = std::move(source); }

signals:
    void quitRequested();

private:
    struct Session;
    struct Transfer;

    // Setup.
    bool loadUsers(QString *error);
    // Tags, alarms and their simulation from the project folder. Loose: simulation
    // entries of tags the folder does not define are left out (a changed project).
    bool loadDefinitions(QString *error, bool loose = false);
    bool rebuildArchive(QString *error);
    void loadPageRights();

    // Sending.
    QByteArray frame(Session &session, vorn::ruvo::msg::Message &message, qint64 transactionId);
    void send(Session &session, vorn::ruvo::msg::Message &message, qint64 transactionId = -1);
    void writeFrame(Session &session, const QByteArray &frame);
    void pump(Session &session);
    bool silent() const;
    void sendGreeting(Session &session);
    void sendClock(Session &session);
    void sendAlarms(Session &session);
    void queueTransfer(Session &session, int responseType, const QByteArray &bytes, const QString &fileName,
                       qint64 transactionId, bool isProject);
    void sendNextPart(Session &session);

    // Handling.
    void handleRequest(Session &session, const vorn::ruvo::msg::Message &message);
    void answerRequest(Session &session, const vorn::ruvo::msg::Message &message);
    QString dropIn(const QString &kind);
    void handleConnectionRequest(Session &session);
    void handleLogin(Session &session, const vorn::ruvo::msg::Message &message);
    void handleTagRequest(Session &session, const vorn::ruvo::msg::Message &message);
    void handleWrite(Session &session, const vorn::ruvo::msg::Message &message);
    void handleTrendRequest(Session &session, const vorn::ruvo::msg::Message &message);
    void handleReportRequest(Session &session, const vorn::ruvo::msg::Message &message);
    void handleAcknowledge(Session &session, const vorn::ruvo::msg::Message &message);
    void handleProjectRequest(Session &session);
    void handleDbQuery(Session &session, const vorn::ruvo::msg::Message &message);
    void handleFileRequest(Session &session, const vorn::ruvo::msg::Message &message);
    void handleJson(Session &session, const vorn::ruvo::msg::Message &message);

    // Periodic work.
    void evaluateAlarms();
    void pushAlarms();
    void dropSilentSessions();
    void dropSession(Session &session, const QString &why);

    // Commands.
    // False with why in error when the version stays.
    bool bumpVersion(QString *error);
    // Serves the other project folder (the variant and back) as a new version.
    QString switchProject();
    void sendInfo(const QString &text);
    void dropAll();
    QString storm(const QString &argument);
    QString dropAnswers(const QString &argument);
    // True when the answer to this request of the kind is to be dropped
    // (`drop-answers`): the request is taken and never answered.
    bool answerDropped(const QString &kind);
    QString calmStorm();
    // The active alarms the session's rights let it see; level: the highest of their levels.
    QList<AlarmLog> visibleAlarms(const Session &session, int *level = nullptr) const;
    // "alarms seen: USER N, ..." over the logged-in sessions.
    QString alarmsSeen() const;
    // The one logged-in session a control command asks about (the argument may name a user,
    // "@USER"); *sessions: how many logged-in sessions it could mean.
    const Session *askedSession(const QString &argument, QString *rest, int *sessions) const;
    QString alarmStates(const QString &argument) const;
    QString acknowledgeAsOther(const QString &argument);
    // "tag values for USER: id:status:type:value:steadyMs ..." as the one
    // logged-in session (or the user's of "@USER") is answered now.
    QString tagValues(const QString &argument) const;
    QString grant(const QString &argument);
    QString flood(const QString &argument);
    void onAlarmPushTimer();

    Session *sessionOf(PeerLink *link);
    short nextFederateId();
    // Simulated time (values, stamps) and the real clock (silence, quiet windows, timeouts).
    qint64 now() const { return mTimeSource() + clockOffsetMs(); }
    qint64 clockOffsetMs() const { return qint64(mOptions.clockOffsetSeconds) * 1000; }
    static qint64 wallNow();
    // The next alarm log id, kept in the state folder from one run to the next.
    QString nextLogIdPath() const;
    void loadNextLogId();
    void saveNextLogId() const;
    // The project served and its version, kept in the state folder: a restart serves the
    // same folder as the same version, and never gives a number to other contents.
    QString servedProjectPath() const;
    ServedProject loadServedProject() const;
    QByteArray servedDigest() const;
    void chooseVersion(const ServedProject &saved);
    bool saveServedProject(quint64 version, quint64 highest, QString *error) const;
    void log(const QString &text) const;

    SimOptions mOptions;
    UserStore mUsers;
    TagSimulator mTags;
    AlarmEngine mAlarms;
    QList<pAlarmItem_t> mAlarmDefinitions; // for the alarm-log reports
    std::unique_ptr<ProjectFiles> mFiles;
    std::unique_ptr<SavedQueryStore> mQueries;
    HistoryQuery mHistory;
    SendMeter mMeter;
    QHash<QString, QPair<qint64, qint64>> mPageRights; // relative page path -> rights masks
    QByteArray mArchive;
    quint64 mProjectVersion = 0;
    quint64 mHighestVersion = 0; // of every version given with this state folder
    qint64 mSilentUntilMs = 0;
    QHash<QString, int> mDropAnswers; // request kind -> answers still to drop
    bool mChurn = false;              // storm and flood entries change state at every alarm push
    short mLastFederateId = 0;
    QHash<PeerLink *, Session *> mSessions;
    QList<std::function<void()>> mHeldAnswers; // answered, in order, when holding ends
    QList<int> mHeldIds;                       // the message ids of the held requests
    QList<Session *> mEndedSessions;           // disconnected, deleted from the event loop
    QTimer mAlarmEvaluateTimer;
    QTimer mAlarmPushTimer;
    QTimer mZombieTimer;
    QTimer mRuntimeTimer;
    std::function<qint64()> mTimeSource;
};

} // namespace simserver

#endif // SIMSERVER_SIMSERVER_H
