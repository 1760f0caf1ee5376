#pragma once

#include "applicationstate.h"
#include "binarydata.h"

#include "QorvexApi/user/palarmitem.h"
#include "projectfiles/tagdatabase/petiketdef.h"
#include "projectfiles/tagdatabase/pkanaldef.h"
#include "projectfiles/tagdatabase/projectinformation.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class Comm;
class StatusMesageDialog;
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
    // Downloads of one project version before the core stops and says so.
    static constexpr int MaxProjectAttempts = 3;

    // The first call creates it with that parent; later calls ignore it.
    static CoreApp *instance(QObject *parent = nullptr);
    ~CoreApp() override;

    void startStateTimer();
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
    bool load_project_information();
    bool readIniFile();
    void stringToPageOrder(const QString &text) { m_proInfo.setPageOrderText(text); }
    // Reads the definitions file into the tag database. False when the file
    // does not parse (definitionsError() says why): the tag database keeps
    // the last project loaded. A file that cannot be opened gives an empty one.
    bool loadChTgData();
    QString definitionsError() const { return m_definitionsError; }
    // Component folder, project settings file and definitions; false when
    // the project settings file is missing or the definitions do not parse.
    bool loadProject();
    void clearCacheFolder();
    bool saveFile(const QString &relativePath, const QByteArray &content);
    // The loaded tags, each held once by the tag database.
    const std::deque<pEtiketDef_t> &tags() const;
    // The definition of the tag with the id; null when the project has none.
    const pEtiketDef_t *tagDefinition(int tagId) const;
    const QList<pAlarmItem_t> &alarms() const { return m_alarms; }

    // Transfer parts handed over by the protocol client.
    void getProjectDataPart(const QByteArray &data, int partNo, int totalCount, unsigned short checksum);
    // Drops the project download in progress (a corrupt or oversized part);
    // the download is asked for again or the core gives up and says why.
    void rejectProjectTransfer(const QString &reason);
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
    // The project could not be downloaded or loaded; the core has stopped
    // and waits for a new login. The text says why.
    void projectGivenUp(const QString &text);
    void reportDataReceived(const QByteArray &data);
    void debugLinesReady(const QStringList &lines);
    void progressRange(int minimum, int maximum);
    void progressValue(int value);

public slots:
    void checkState();
    void onServerConnectionLost();
    void onConnectionEnded();
    void onServerProjectUpdated();
    void showInformationMessage(const QString &title, const QString &content);

private:
    explicit CoreApp(QObject *parent);

    void stepSoon();
    void stepConnectionSetup();
    void stepWaitForProject();
    void stepReload();
    void stepGettingReady();
    void startRecovery();
    // While recovering: ends the attempt once it has had its steps without a login.
    void abandonLateAttempt();
    // The status text of a lost connection, with the reason when the client dropped it.
    QString connectionLostText() const;
    void retryOnRecoverySchedule();
    void requestProject(bool newVersion);
    void retryProjectOrGiveUp(const QString &reason);
    void unloadProject();
    void updateGui(GuiStates state, const QString &text = QString()) { emit guiStateChanged(state, text); }
    ServerEndpoint currentEndpoint() const;
    // Adds the part to each requested file of the transaction and hands on
    // every one it completed.
    void receiveFilePart(const BinaryDataPart &part, qint64 transactionNo,
                         const std::function<void(FileReceiveSlot &)> &onComplete);

    QList<pAlarmItem_t> m_alarms;
    QString m_definitionsError;
    bool m_readingDefinitions = false;
    TagChannelItemModel *m_model = nullptr;
    Comm *m_comm = nullptr;
    bool m_backupConnection = false;
    QTimer m_stateTimer;
    ApplicationState m_appState = A_CONNECTION_SETUP;
    ProjectInformation m_proInfo;
    quint64 m_loadedVersion = 0;
    BinaryData m_projectTransfer;
    bool m_logOff = false;
    bool m_stepQueued = false; // a step asked for by a connection change
    bool m_debugging = false;
    bool m_retryRefusals = false;
    QPointer<StatusMesageDialog> m_infoDialog; // the information messages shown

    int m_trycount = 0;
    int m_prevState = 0;
    bool m_isRecovering = false;
    bool m_versionChanged = false;
    int m_tryCountRecover = FirstRecoverSteps;

    bool m_projectLoaded = false;   // pages can be kept over a recovery
    quint64 m_requestedVersion = 0; // server version when the project was asked for
    int m_projectAttempts = 0;      // downloads of the current version
    bool m_unpackFailed = false;
    QString m_unpackError;            // why the download in progress failed
    bool m_versionUnrecorded = false; // recorded once the new project loaded
    int m_silentExpiries = 0;         // watchdog expiries without download progress
};
