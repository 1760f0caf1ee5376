#pragma once

#include "applicationstate.h"
#include "binarydata.h"
#include "logingrants.h"

#include "QorvexApi/user/palarmitem.h"
#include "projectfiles/tagdatabase/petiketdef.h"
#include "projectfiles/tagdatabase/pkanaldef.h"
#include "projectfiles/tagdatabase/projectinformation.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class Comm;
class ProjectLoad;
class ProjectReadAhead;
class StatusMesageDialog;
struct FileDataTree;
struct FileReceiveSlot;
class TagChannelItemModel;

// Host and port of one connection attempt.
struct ServerEndpoint
{
    QString host;
    int port = 0;
};

// The application core: a state machine stepped every 250 ms that takes a
// login from the first connection attempt to a running client, downloads or
// reuses the cached project, loads it, recovers a lost connection and reloads
// a new project version. It announces what the window should show and do
// through its signals; it owns the protocol client and the tag database model.
class CoreApp : public QObject
{
    Q_OBJECT
public:
    static constexpr int StepMs = 250;
    static constexpr int DefaultPort = 3344;
    static constexpr int GiveUpSteps = 73;
    static constexpr int FirstRecoverSteps = 8;
    static constexpr int MaxRecoverSteps = 72;

    // The first call creates it with that parent; later calls ignore it.
    static CoreApp *instance(QObject *parent = nullptr);
    ~CoreApp() override;

    void startStateTimer();
    // Starts reading ahead the definitions of the project the login now set
    // will most likely load, while the window builds and the login runs;
    // a login starts it too.
    void readAhead();
    void logOff();
    ApplicationState appState() const { return m_appState; }
    void setAppState(ApplicationState state);
    QString appStateEnum() const { return applicationStateName(m_appState); }
    quint64 getProjectVersion() const { return m_loadedVersion; }
    bool backupConnection() const { return m_backupConnection; }
    static qint64 getRandomNumber();
    // Where a login's address, given port and backup flag lead.
    static ServerEndpoint endpointFor(const QString &address, int givenPort, bool backup);

    bool debugging() const { return m_debugging; }
    void setDebugging(bool on) { m_debugging = on; }
    void debugWinMessage(const QStringList &lines) { emit debugLinesReady(lines); }
    void displayReportData(const QByteArray &data) { emit reportDataReceived(data); }

    // Project folder, settings and definitions.
    void initPaths(const QString &projectName);
    ProjectInformation proInfo() const { return m_proInfo; }
    QString projectFolder() const { return m_proInfo.ProjectFolder; }
    TagChannelItemModel *getTagChannelItemModel() const { return m_model; }
    // Reads the project settings file of the project folder into the project record.
    // False when it is missing or unreadable: the record stays as it was and error
    // says why; the caller tells the operator, as it does for a version that does
    // not load (a running project keeps running).
    bool readIniFile(QString *error = nullptr);
    void stringToPageOrder(const QString &text) { m_proInfo.setPageOrderText(text); }
    void clearCacheFolder();
    bool saveFile(const QString &relativePath, const QByteArray &content);
    // The loaded tags, each held once by the tag database.
    const std::deque<pEtiketDef_t> &tags() const;
    // The definition of the tag with the id; null when the project has none.
    const pEtiketDef_t *tagDefinition(int tagId) const;
    const QList<pAlarmItem_t> &alarms() const { return m_alarms; }

    // Transfer parts handed over by the protocol client.
    void getProjectDataPart(const QByteArray &data, int partNo, int totalCount, unsigned short checksum);
    // Refuses the project download in progress (a corrupt or oversized
    // part); reason names the bound it passed. A running project keeps
    // running and the version is asked for again on the recovery schedule.
    void rejectProjectTransfer(const QString &reason);
    // A project download is asked for and not yet whole.
    bool projectTransferWaiting() const;
    // The serial of the project whose pages run (0 when none): requests of
    // those pages carry it, and answers with another one are dropped.
    quint64 projectSerial() const { return m_projectSerial; }
    void getTagTrendDataPart(const QByteArray &data, int partNo, int totalCount, unsigned short checksum,
                             long long transactionNo);
    void getFileDataPart(const QByteArray &data, int partNo, int totalCount, unsigned short checksum,
                         long long transactionNo);
    void getComxDataPart(const QByteArray &data, const QString &fileName, int partNo, int totalCount,
                         unsigned short checksum, long long transactionNo);

    // The step counters, for diagnostics and tests.
    int tryCount() const { return m_trycount; }
    int recoverStepLimit() const { return m_tryCountRecover; }
    bool isRecovering() const { return m_isRecovering; }
    bool isStateTimerActive() const { return m_stateTimer.isActive(); }
    // A downloaded archive is being unpacked on a worker; the load goes on when it is done.
    bool isUnpackingProject() const { return m_unpacking; }
    bool isProjectLoaded() const { return m_projectLoaded; }
    void setStepInterval(int ms) { m_stateTimer.setInterval(ms); }
    // An unattended (auto-login) station retries a refused login or a
    // version error on the recovery schedule instead of stopping.
    void setRetryRefusals(bool on) { m_retryRefusals = on; }

signals:
    // What the main window shows (GUI state and its text).
    void guiStateChanged(GuiStates state, const QString &text);
    // Remove the loaded pages (before a reload or a changed project).
    void unloadProjectRequested();
    // Remember the page shown so it is reopened after the reload.
    void bookmarkLatestPageRequested();
    // The project settings file has been read; the page list can be built.
    void projectSettingsRead();
    void fileReady(qint64 transactionNo);
    // A requested file that will not come (refused, broken, not saved); the
    // text says why. Each request ends in this or fileReady.
    void fileFailed(qint64 transactionNo, const QString &reason);
    // The client is logged in and running again (sessionUp() became true):
    // requests that the last connection ended can be asked again. Queued.
    void sessionRunning();
    // The server's project version could not be loaded: what the operator
    // is told for as long as that lasts (which version runs, why, what
    // becomes of writes); empty once it is over.
    void projectNoticeChanged(const QString &text);
    void reportDataReceived(const QByteArray &data);
    void debugLinesReady(const QStringList &lines);
    void progressRange(int minimum, int maximum);
    void progressValue(int value);

public:
    // A login is accepted and not being given up: a file asked for now is
    // answered on this connection, or failed when it ends.
    bool sessionUp() const;
    // A number for the session that is up now, new with every login that
    // comes up; 0 while none is up. A request asked in one session that
    // fails in another (or outside any) was ended by the connection, not by
    // the server.
    quint64 runningSession() const;
    // Ends the request for a file that will not come: its record goes and
    // fileFailed tells whoever waits for it why.
    void failFileRequest(qint64 transactionNo, const QString &reason);
    // A file request of that number still waits for parts.
    bool fileWaiting(qint64 transactionNo) const;

public slots:
    void checkState();
    void onServerConnectionLost();
    void onConnectionEnded();
    void onServerProjectUpdated();
    void onLoginGrantsTaken();
    void showInformationMessage(const QString &title, const QString &content);

private:
    explicit CoreApp(QObject *parent);
    // Counts and announces a session that comes up.
    void noteSessionState();

    void stepSoon();
    // Lets the window paint and messages and timers run, as a step does after
    // it changes what the window shows. False when what ran meanwhile (a log
    // off, a nested step, a new load) took the state machine elsewhere: the
    // step that yielded must then not go on with what it knew before.
    bool yieldForGui();
    void stepConnectionSetup();
    void stepWaitForProject();
    void stepReload();
    void stepGettingReady();
    void startRecovery();
    void failUnfinishedRequests();
    // While recovering: ends the attempt once it has had its steps without being
    // accepted (the wait for a login answer is not counted).
    void abandonLateAttempt();
    // The login just taken grants otherwise than the loaded pages were built for.
    bool grantsChanged() const;
    // The status text of a lost connection, with the reason when the client dropped it.
    QString connectionLostText() const;
    void retryOnRecoverySchedule();
    // The server turned the login away (refused the user, or a version that
    // does not fit): the connection and the session end.
    void endTurnedAwaySession();
    // Why the server's versions do not fit, for the login page.
    QString versionErrorText() const;
    // The line naming the writes a turned-away session left unconfirmed.
    QString lostWritesText(const QList<int> &tags) const;
    // Why the session ended, with that line under it.
    QString withLostWrites(const QString &why) const;
    void requestProject();
    // No project runs and the server's version did not load: the cached
    // last good project runs meanwhile when there is one; the version is
    // asked for again on the recovery schedule, without limit.
    void retryProjectLater(const QString &reason);
    bool cachedProjectUsable() const;
    // Tells the operator that the server's version did not load and why,
    // and refuses writes from the pages shown meanwhile.
    void noteProjectBehind(quint64 serverVersion, const QString &reason);
    void clearProjectNotice();
    // The band tells, while it lasts, that the pages went for the rights of a new login.
    void setRebuildingForRights(bool rebuilding);
    // The band's text: why the pages are being built again, and the server's version
    // that does not load.
    void showNotice();
    void scheduleVersionRetry();
    // A load attempt with a new serial; the one before it is dropped.
    ProjectLoad *beginLoad();
    // Drops the attempt in progress; its late completions are ignored.
    void dropLoad();
    void readDefinitions(ProjectLoad *load);
    void onDefinitionsRead(quint64 serial);
    // The downloaded archive is unpacked (or refused): the load goes on.
    void onProjectUnpacked(quint64 serial, bool unpacked);
    void loadFailed(const QString &reason);
    void installDefinitions(FileDataTree *tree);
    void retryFailedVersion();
    void cancelVersionRetry();
    void unloadProject();
    void updateGui(GuiStates state, const QString &text = QString()) { emit guiStateChanged(state, text); }
    ServerEndpoint currentEndpoint() const;
    // The login's server as "host:port", the backup left aside.
    QString loginServer() const;
    // What becomes of a completed file: ready (no failure), refused (the
    // failure says why), or announced later, once a worker is done with it.
    struct FileCompletion
    {
        QString failure;
        bool later = false;
    };
    // Adds the part to each requested file of the transaction and hands on
    // every one it completed to the handler.
    void receiveFilePart(const BinaryDataPart &part, qint64 transactionNo,
                         const std::function<FileCompletion(FileReceiveSlot &)> &onComplete);
    // Tells whoever waits for the file: fileReady, or fileFailed with the failure.
    void announceFile(qint64 transactionNo, const QString &failure);
    // Why a file that came while the station is behind the server's
    // project version is not kept.
    QString notOfTheShownVersion(const QString &fileName) const;
    // The component store has (or has not) added the package file the requests
    // waiting for it asked for.
    void onPackageLoaded(const QString &fileName, bool loaded);

    QList<pAlarmItem_t> m_alarms;
    TagChannelItemModel *m_model = nullptr;
    Comm *m_comm = nullptr;
    bool m_backupConnection = false;
    QTimer m_stateTimer;
    ApplicationState m_appState = A_CONNECTION_SETUP;
    ProjectInformation m_proInfo;
    quint64 m_loadedVersion = 0;
    bool m_logOff = false;
    bool m_stepQueued = false; // a step asked for by a connection change
    bool m_debugging = false;
    bool m_retryRefusals = false;
    QPointer<StatusMesageDialog> m_infoDialog; // the information messages shown

    int m_trycount = 0;
    int m_prevState = 0;
    bool m_isRecovering = false;
    // Kept by noteSessionState(); mutable for a look that comes first.
    mutable bool m_sessionWasUp = false;
    mutable quint64 m_sessionSerial = 0;
    bool m_versionChanged = false;
    int m_tryCountRecover = FirstRecoverSteps;

    bool m_projectLoaded = false;       // pages can be kept over a recovery
    bool m_cacheTried = false;          // the cached project stands in, or failed to, since it last loaded
    QString m_projectNotice;            // shown while the server's version does not load
    QString m_lostWrites;               // told on the login page until a login is accepted
    bool m_rebuildingForRights = false; // pages went for a login's other rights, not yet back
    QString m_shownNotice;              // what the band shows
    LoginGrants m_pagesGrants;          // the login grants the loaded pages were built for
    int m_silentExpiries = 0;           // watchdog expiries without download progress

    ProjectLoad *m_load = nullptr; // the download and load in progress
    ProjectReadAhead *m_readAhead = nullptr;
    QString m_projectName;       // as the server named it at the last accepted connection
    quint64 m_loadSerial = 0;    // bumped by every new attempt, log off and recovery
    bool m_unpacking = false;    // the download is unpacked on a worker
    quint64 m_projectSerial = 0; // serial of the attempt whose project runs
    QString m_pendingFailure;    // a refused download, handled by the next step
    // Per component package being decoded, the requests told once it is in.
    QHash<QString, QList<qint64>> m_packageWaiters;
    // A new version that failed while a project runs is asked for again
    // after m_retryWait steps; each failure waits two steps longer.
    quint64 m_failedVersion = 0;
    int m_retryWait = 0;
    int m_retrySteps = FirstRecoverSteps + 1;
};
