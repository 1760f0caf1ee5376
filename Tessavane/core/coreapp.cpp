#include "coreapp.h"

#include "comm.h"
#include "definitionsfileread.h"
#include "instantsettings.h"
#include "projectfolder.h"
#include "projectload.h"
#include "projectreadahead.h"
#include "projectsettings.h"
#include "transferlimits.h"

#include "pages/settingsfile/projectsettingsfile.h"
#include "projectfiles/components/componentfileprocessor.h"
#include "projectfiles/components/componentloader.h"
#include "projectfiles/foldercompressor.h"
#include "projectfiles/safefilewriter.h"
#include "projectfiles/tagdatabase/definitionscache.h"
#include "projectfiles/tagdatabase/projectfolderpath.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "projectfiles/tagdatabase/tgchfileprocessor.h"
#include "widgets/kit/nestedloop.h"
#include "widgets/kit/statusmesagedialog.h"

#include "QorvexApi/slicing/workslicer.h"
#include "widgets/kit/dialoghost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

CoreApp *s_core = nullptr;

// A component package name from the server must stay one file in "components".
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

CoreApp *CoreApp::instance(QObject *parent)
{
    if (!s_core)
        s_core = new CoreApp(parent);
    return s_core;
}

CoreApp::CoreApp(QObject *parent)
    : QObject(parent)
{
    s_core = this;
    m_stateTimer.setInterval(StepMs);
    connect(&m_stateTimer, &QTimer::timeout, this, &CoreApp::checkState);
    setAppState(A_CONNECTION_SETUP);
    m_comm = Comm::instance(this);
    connect(m_comm, &Comm::serverConnectionLost, this, &CoreApp::onServerConnectionLost);
    connect(m_comm, &Comm::connectionEnded, this, &CoreApp::onConnectionEnded);
    connect(m_comm, &Comm::serverProjectUpdated, this, &CoreApp::onServerProjectUpdated);
    connect(m_comm, &Comm::loginGrantsTaken, this, &CoreApp::onLoginGrantsTaken);
    connect(m_comm, &Comm::informationMessageReceived, this, &CoreApp::showInformationMessage);
    // A step that is due runs when the connection moves on, not on the
    // next tick of the state timer.
    connect(m_comm, &Comm::connectionStateChanged, this, &CoreApp::stepSoon);
    connect(m_comm, &Comm::connectionStateChanged, this, &CoreApp::noteSessionState);
    m_model = new TagChannelItemModel(this);
    m_model->setEventPass([this] { NestedLoop::yield(this); });
    m_readAhead = new ProjectReadAhead(this);
    noteSessionState();
    // What loads cut short by a kill or power cut left beside the projects.
    const int leftovers = ProjectFolder::removeLeftovers();
    if (leftovers > 0)
        qDebug() << "Removed" << leftovers << "folders left by interrupted project loads";
}

CoreApp::~CoreApp()
{
    m_stateTimer.stop();
    dropLoad();
    delete m_comm; // before the members it calls back into
    m_comm = nullptr;
    if (s_core == this)
        s_core = nullptr;
}

void CoreApp::setAppState(ApplicationState state)
{
    m_appState = state;
    qDebug().noquote() << "ApplicationState:" << applicationStateName(state);
    noteSessionState();
}

quint64 CoreApp::runningSession() const
{
    if (!sessionUp())
        return 0;
    if (!m_sessionWasUp) {
        // Up before its change was noted (the connection state set directly).
        m_sessionWasUp = true;
        ++m_sessionSerial;
    }
    return m_sessionSerial;
}

void CoreApp::noteSessionState()
{
    if (!m_comm)
        return; // under construction
    const bool up = sessionUp();
    if (up == m_sessionWasUp)
        return;
    m_sessionWasUp = up;
    if (!up)
        return;
    ++m_sessionSerial;
    // Outside the step that brought the session up: whoever asks again then
    // finds the state settled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (sessionUp())
                emit sessionRunning();
        },
        Qt::QueuedConnection);
}

void CoreApp::startStateTimer()
{
    qDebug().noquote() << "startStateTimer" << appStateEnum() << m_comm->conStateEnum();
    m_cacheTried = false;
    // A login starts a new session: nothing of an earlier one's load lands in it.
    if (m_appState == A_CONNECTION_SETUP)
        dropLoad();
    readAhead();
    m_stateTimer.start();
    // The first step (the connect) runs on the next pass of the event loop,
    // not a whole step later: the handshake overlaps what the window still builds.
    stepSoon();
}

void CoreApp::readAhead()
{
    const InstantSettings *login = InstantSettings::instance();
    if (m_projectLoaded || m_load || login->userName().isEmpty() || login->serverIp().isEmpty())
        return;
    m_readAhead->start(login->userName(), loginServer());
}

void CoreApp::logOff()
{
    m_readAhead->drop();
    m_stateTimer.stop();
    m_comm->stopConTimer();
    m_comm->disconnectFromHost();
    // Leaving on purpose tells no connection end: the session's report query ends
    // here, or its wait would run out on the next session's Reports tab.
    m_comm->forgetReportQuery();
    // And no write of the ended session is told over the login page: the
    // operator left while it waited.
    m_comm->forgetWrites();
    m_lostWrites.clear();
    setAppState(A_CONNECTION_SETUP);
    m_logOff = true;
    m_projectLoaded = false;
    m_projectSerial = 0;
    m_cacheTried = false;
    dropLoad();
    cancelVersionRetry();
    m_rebuildingForRights = false;
    clearProjectNotice();
}

qint64 CoreApp::getRandomNumber()
{
    QString text = QUuid::createUuid().toString();
    for (const char *cut : {"-", "0x", "}", "{"})
        text.remove(QLatin1String(cut));
    return text.mid(10, 15).toLongLong(nullptr, 16);
}

ServerEndpoint CoreApp::endpointFor(const QString &address, int givenPort, bool backup)
{
    const QStringList parts = address.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() == 2)
        return {parts.at(0), parts.at(1).toInt() + (backup ? 1 : 0)};
    if (givenPort >= 1)
        return {address, givenPort + (backup ? 1 : 0)};
    return {address, DefaultPort};
}

ServerEndpoint CoreApp::currentEndpoint() const
{
    const InstantSettings *login = InstantSettings::instance();
    return endpointFor(login->serverIp(), login->serverPort(), m_backupConnection);
}

QString CoreApp::loginServer() const
{
    const InstantSettings *login = InstantSettings::instance();
    const ServerEndpoint e = endpointFor(login->serverIp(), login->serverPort(), false);
    return e.host + QLatin1Char(':') + QString::number(e.port);
}

// The step.

void CoreApp::stepSoon()
{
    if (m_stepQueued || !m_stateTimer.isActive())
        return;
    m_stepQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_stepQueued = false;
            if (!m_stateTimer.isActive())
                return;
            m_stateTimer.start(); // the next tick a whole step later
            checkState();
        },
        Qt::QueuedConnection);
}

void CoreApp::checkState()
{
    if (m_logOff) {
        m_versionChanged = false;
        m_trycount = 0;
        m_prevState = 0;
        m_tryCountRecover = FirstRecoverSteps;
        m_isRecovering = false;
        m_logOff = false;
    }
    ++m_trycount;

    switch (m_appState) {
    case A_CONNECTION_SETUP:
        stepConnectionSetup();
        break;
    case A_WAITFOR_PROJECTDATA:
        stepWaitForProject();
        break;
    case A_RELOAD_PROJECT:
        stepReload();
        break;
    case A_GETTING_READY:
        stepGettingReady();
        break;
    case A_RUNNING:
        // The connection may have ended while the project was loading.
        if (m_comm->conState() == E_CLINETSTATE_DISCONNECTED) {
            startRecovery();
            break;
        }
        m_isRecovering = false;
        m_comm->startConTimer();
        if (m_retryWait > 0 && --m_retryWait == 0)
            retryFailedVersion();
        break;
    case A_CONNECTION_RECOVER: {
        m_isRecovering = true;
        m_comm->disconnectFromHost();
        setAppState(A_CONNECTION_SETUP);
        m_backupConnection = !m_backupConnection;
        updateGui(GUI_CONNECTION_LOST, connectionLostText());
        break;
    }
    case A_CONNECTION_SETUP_FROMRECOVER:
        break;
    }
}

bool CoreApp::yieldForGui()
{
    const auto mark = std::make_tuple(m_appState, m_prevState, m_loadSerial, m_logOff);
    NestedLoop::yield(this);
    return mark == std::make_tuple(m_appState, m_prevState, m_loadSerial, m_logOff);
}

void CoreApp::stepConnectionSetup()
{
    switch (m_comm->conState()) {
    case E_CLINETSTATE_DISCONNECTED:
        if (m_prevState != 1) {
            m_prevState = 1;
            const ServerEndpoint e = currentEndpoint();
            updateGui(GUI_CONNECTING, tr("Connecting server %1 on port %2").arg(e.host).arg(e.port));
            m_comm->connectToHost(e.port, e.host);
        }
        if (m_trycount >= GiveUpSteps && !m_isRecovering) {
            m_readAhead->drop();
            updateGui(GUI_SERVER_NOT_RESPONDING);
            m_stateTimer.stop();
            m_comm->stopConTimer();
            // An attempt that connected after this would start a recovery
            // the user was just told would not happen.
            m_comm->disconnectFromHost();
            m_trycount = 0;
            m_prevState = 0;
        } else {
            abandonLateAttempt();
        }
        break;
    case E_CLINETSTATE_CONNECTION_PENDING:
        if (m_prevState != 2) {
            m_prevState = 2;
            updateGui(GUI_SECURE_CONNECTION);
        }
        // A server that is up greets and accepts a connection at once. In a
        // recovery, one left waiting for that (its greeting lost while the
        // server was silent, say) is given up on the schedule, like an attempt
        // that never connected, so the client is back soon after the server
        // speaks again. A first login waits for the watchdog.
        if (m_isRecovering)
            abandonLateAttempt();
        else
            m_trycount = 0;
        break;
    case E_CLINETSTATE_CONNECTION_ACCEPTED:
        if (m_prevState != 3) {
            m_prevState = 3;
            const InstantSettings *login = InstantSettings::instance();
            m_comm->authRequest(login->userName(), login->userPwd());
            // The server speaks: the schedule starts short again.
            m_tryCountRecover = FirstRecoverSteps;
        }
        // Waiting for the login answer does not count towards abandoning the
        // attempt, so a server slow to log in gets through; one that stays
        // silent is ended by the watchdog, which every message from it restarts.
        m_trycount = 0;
        break;
    case E_CLINETSTATE_AUTH_ACCEPTED:
        if (m_prevState != 4) {
            m_prevState = 4;
            m_lostWrites.clear();
            updateGui(GUI_AUTHENTICATED);
            m_trycount = 0;
            // Attempts start short again after the next loss.
            m_tryCountRecover = FirstRecoverSteps;
            if (!yieldForGui())
                break;
            m_loadedVersion = ProjectSettings::instance()->projectVersion();
            if (m_loadedVersion == static_cast<quint64>(m_comm->remoteProjectVersion())) {
                // The server runs the version shown (again): nothing is behind.
                clearProjectNotice();
                // Pages survive a recovery when they are loaded: pages built for
                // other rights went when the login answer came.
                if (m_isRecovering && m_projectLoaded) {
                    setAppState(A_RUNNING);
                } else {
                    setAppState(A_GETTING_READY);
                    checkState();
                }
            } else {
                if (m_isRecovering)
                    m_versionChanged = true;
                requestProject();
                setAppState(A_WAITFOR_PROJECTDATA);
                updateGui(GUI_REQUESTING_PROJECT);
                yieldForGui();
            }
        }
        break;
    case E_CLINETSTATE_AUTH_REJECTED:
        if (m_prevState != 5) {
            m_prevState = 5;
            endTurnedAwaySession();
            updateGui(GUI_LOGIN_ERROR, m_lostWrites);
            if (m_retryRefusals) {
                retryOnRecoverySchedule();
                break;
            }
            m_stateTimer.stop();
            m_trycount = 0;
        }
        break;
    case E_CLINETSTATE_VERSION_ERROR:
        if (m_prevState != 6) {
            m_trycount = 0;
            m_prevState = 0;
            endTurnedAwaySession();
            updateGui(GUI_VERSION_ERROR, withLostWrites(versionErrorText()));
            if (m_retryRefusals) {
                retryOnRecoverySchedule();
                break;
            }
            m_stateTimer.stop();
        }
        break;
    case E_CLINETSTATE_UNINIT:
        break;
    }
}

QString CoreApp::versionErrorText() const
{
    const int server = m_comm->serverApiVersion();
    if (server != Comm::ApiVersion)
        return tr("The server speaks protocol version %1; this client speaks version %2.")
            .arg(server)
            .arg(Comm::ApiVersion);
    return tr("The server announced project version 0: it has no project to serve.");
}

QString CoreApp::lostWritesText(const QList<int> &tags) const
{
    QStringList named;
    for (int tag : tags)
        named << QStringLiteral("'%1' (%2)").arg(m_model->getTagNameWithID(tag)).arg(tag);
    return tr("The session ended before the server confirmed the writes to %1: the values may not have "
              "been written.")
        .arg(named.join(QLatin1String(", ")));
}

QString CoreApp::withLostWrites(const QString &why) const
{
    return m_lostWrites.isEmpty() ? why : why + QLatin1Char('\n') + m_lostWrites;
}

void CoreApp::endTurnedAwaySession()
{
    m_readAhead->drop();
    // Closed, so the next login starts afresh.
    m_comm->disconnectFromHost();
    // Their verdict can no longer come, and no notice may outlive the session:
    // the login page says which may not have been written (named while the
    // project's tags are still loaded). A refused retry keeps saying it.
    if (const QList<int> lost = m_comm->forgetWrites(); !lost.isEmpty())
        m_lostWrites = lostWritesText(lost);
    // The login page that says so ends the session: the pages of the lost
    // login go (a recovery's too), and the next login is a fresh one (which
    // may be another user).
    if (m_isRecovering || m_projectLoaded) {
        m_isRecovering = false;
        m_versionChanged = false;
        unloadProject();
    }
    // Nothing is shown that could be behind the server's version.
    cancelVersionRetry();
    m_rebuildingForRights = false;
    clearProjectNotice();
}

void CoreApp::onLoginGrantsTaken()
{
    // A login answer's rights hold from that answer on: pages built for other
    // rights go before anything can show, poll, open or write from them, and
    // the state machine builds the pages again for these rights (from the
    // cache, or with the project version the answer names), the page shown
    // reopened when it is still allowed.
    if (!m_projectLoaded || !grantsChanged())
        return;
    emit bookmarkLatestPageRequested();
    unloadProject();
    setRebuildingForRights(true);
}

bool CoreApp::grantsChanged() const
{
    if (m_comm->loginGrants() == m_pagesGrants)
        return false;
    qDebug("The new login grants other rights than the pages were built for: they are built again");
    return true;
}

void CoreApp::abandonLateAttempt()
{
    if (!m_isRecovering || m_trycount <= m_tryCountRecover)
        return;
    m_prevState = 0;
    m_trycount = 0;
    // The attempt's watchdog goes with it.
    m_comm->stopConTimer();
    setAppState(A_CONNECTION_RECOVER);
    // Each abandoned attempt is given longer, so retries against a server
    // that stays away thin out.
    if (m_tryCountRecover <= MaxRecoverSteps - 1)
        m_tryCountRecover += 2;
}

void CoreApp::stepWaitForProject()
{
    if (!m_pendingFailure.isEmpty()) {
        const QString reason = m_pendingFailure;
        m_pendingFailure.clear();
        retryProjectLater(reason);
        return;
    }
    // The connection dropped during the download: recover instead of waiting.
    if (m_comm->conState() == E_CLINETSTATE_DISCONNECTED) {
        startRecovery();
        return;
    }
    // No project runs and the last download failed: the next one on the schedule.
    if (!m_load && m_retryWait > 0 && --m_retryWait == 0)
        retryFailedVersion();
}

void CoreApp::stepReload()
{
    // The pages keep running until the new version has loaded completely.
    m_stateTimer.stop();
    updateGui(GUI_LOADING_PROJECT);
    if (!yieldForGui())
        return; // logged off meanwhile
    requestProject();
    setAppState(A_WAITFOR_PROJECTDATA);
    updateGui(GUI_REQUESTING_PROJECT_AGAIN);
    if (!yieldForGui())
        return; // a log off stopped the machine: it must stay stopped
    m_stateTimer.start();
}

void CoreApp::stepGettingReady()
{
    // A step that arrives while the cached project is read leaves that load to finish.
    if (m_load)
        return;
    m_stateTimer.stop();
    updateGui(GUI_LOADING_PROJECT);
    if (!yieldForGui())
        return; // logged off meanwhile
    if (m_isRecovering && !m_versionChanged && m_projectLoaded) {
        setAppState(A_RUNNING);
        checkState();
        return;
    }
    m_versionChanged = false;
    ProjectLoad *load = beginLoad();
    if (!load->readSettings(projectFolder())) {
        loadFailed(load->error());
        return;
    }
    readDefinitions(load);
}

ProjectLoad *CoreApp::beginLoad()
{
    dropLoad();
    m_load = new ProjectLoad(m_loadSerial, this);
    // Queued: the attempt may be dropped by the slot, never inside its own signal.
    connect(m_load, &ProjectLoad::definitionsRead, this, &CoreApp::onDefinitionsRead, Qt::QueuedConnection);
    connect(m_load, &ProjectLoad::unpacked, this, &CoreApp::onProjectUnpacked, Qt::QueuedConnection);
    connect(m_load, &ProjectLoad::progress, this, &CoreApp::progressValue);
    return m_load;
}

void CoreApp::dropLoad()
{
    ++m_loadSerial;
    m_unpacking = false;
    delete m_load; // its parts, staging folder and read go with it
    m_load = nullptr;
}

void CoreApp::readDefinitions(ProjectLoad *load)
{
    updateGui(GUI_LOADING_PROJECT);
    emit progressRange(0, 100);
    qDebug("loadChTgData  starts..");
    // A load of the cached project may find its definitions read ahead.
    DefinitionsReader *ahead = nullptr;
    if (load->isDownload())
        m_readAhead->drop();
    else
        ahead = m_readAhead->take(projectFolder(), static_cast<quint64>(m_comm->remoteProjectVersion()),
                                  load->info().EtiketFile);
    load->readDefinitions(ahead);
}

void CoreApp::onDefinitionsRead(quint64 serial)
{
    if (!m_load || serial != m_load->serial()) {
        qDebug() << "Definitions read of a dropped load ignored";
        return;
    }
    ProjectLoad *load = m_load;
    DefinitionsFileRead read = load->takeDefinitions();
    const QString etiketFile = load->info().EtiketFile;
    if (read.opened && !read.tree) {
        loadFailed(tr("The definitions file %1 does not parse: %2")
                       .arg(QFileInfo(etiketFile).fileName(), read.error));
        return;
    }
    if (!read.opened && load->isDownload() && !QFileInfo(etiketFile).isDir()) {
        loadFailed(tr("The definitions file %1 named by the project settings is missing or unreadable.")
                       .arg(QFileInfo(etiketFile).fileName()));
        return;
    }
    // Everything loaded: only now the cached project is replaced and the
    // running one gives way.
    if (!load->swapInto(projectFolder())) {
        loadFailed(load->error());
        return;
    }
    // The project record is read from the folder the pages will be built from.
    QString settingsError;
    if (!readIniFile(&settingsError)) {
        loadFailed(settingsError);
        return;
    }
    const quint64 version = load->version();
    if (m_projectLoaded)
        unloadProject();
    dropLoad(); // done: its staging folder is the project folder now
    const quint64 session = m_loadSerial;
    m_projectSerial = session;
    m_packageWaiters.clear(); // the packages of the project before are dropped
    ComponentLoader::instance()->setLoadPath(projectFolder() + QStringLiteral("components"));
    emit projectSettingsRead();
    if (session != m_loadSerial)
        return;
    installDefinitions(read.tree.get());
    if (session != m_loadSerial)
        return; // logged off while the definitions went in
    m_projectLoaded = true;
    // The folder holds a project that loads: it may stand in again, for pages
    // that go later (a login with other rights) while the server's version fails.
    m_cacheTried = false;
    const bool behind =
        version == 0 && m_loadedVersion != static_cast<quint64>(m_comm->remoteProjectVersion());
    if (behind) {
        // The cached project stands in for the server's version, which is
        // asked for again on the schedule; the notice stays.
        if (m_retryWait == 0)
            scheduleVersionRetry();
    } else {
        cancelVersionRetry();
        clearProjectNotice();
    }
    if (version != 0) {
        // Recorded only once the project has loaded, so a project that
        // does not load is downloaded again at the next login.
        m_loadedVersion = version;
        ProjectSettings::instance()->setProjectVersion(version);
    }
    ProjectReadAhead::remember(InstantSettings::instance()->userName(), loginServer(), m_projectName);
    m_pagesGrants = m_comm->loginGrants(); // what the pages are built for now
    updateGui(GUI_PROJECT_LOADED, QStringLiteral("Temp"));
    if (session != m_loadSerial)
        return; // logged off while the pages were built
    if (m_projectLoaded)
        setRebuildingForRights(false); // the pages are back
    setAppState(A_RUNNING);
    if (behind)
        m_stateTimer.start(); // its steps ask for the server's version again
    checkState();
}

void CoreApp::loadFailed(const QString &reason)
{
    qWarning().noquote() << reason;
    updateGui(GUI_PROJECT_ERROR, reason);
    const bool cacheFailed = m_load && !m_load->isDownload();
    quint64 version = m_load ? m_load->version() : 0;
    if (version == 0)
        version = static_cast<quint64>(m_comm->remoteProjectVersion());
    dropLoad(); // nothing of this attempt survives into the next
    if (cacheFailed && !m_projectLoaded) {
        m_cacheTried = true; // it cannot stand in for anything
        if (m_loadedVersion == version) {
            // The cache of the version the server runs is broken, and
            // nothing is behind: the project is downloaded at once.
            requestProject();
            setAppState(A_WAITFOR_PROJECTDATA);
            updateGui(GUI_REQUESTING_PROJECT_AGAIN);
            m_stateTimer.start();
            return;
        }
    }
    if (m_projectLoaded) {
        noteProjectBehind(version, reason);
        if (m_comm->conState() == E_CLINETSTATE_AUTH_ACCEPTED) {
            // The running project keeps running and polling; the new version
            // is asked for again on the recovery schedule.
            m_failedVersion = version;
            scheduleVersionRetry();
            m_versionChanged = false;
        }
        // Otherwise the step that follows recovers the connection.
        setAppState(A_RUNNING);
        m_stateTimer.start();
        return;
    }
    if (m_appState == A_WAITFOR_PROJECTDATA) {
        // Inside the message dispatch: the next step asks again or gives up.
        m_pendingFailure = reason;
        m_stateTimer.start();
        return;
    }
    retryProjectLater(reason);
}

void CoreApp::retryFailedVersion()
{
    qDebug() << "Asking again for project version" << m_failedVersion;
    requestProject();
    setAppState(A_WAITFOR_PROJECTDATA);
    updateGui(GUI_REQUESTING_PROJECT_AGAIN);
}

void CoreApp::cancelVersionRetry()
{
    m_retryWait = 0;
    m_retrySteps = FirstRecoverSteps + 1;
    m_failedVersion = 0;
}

void CoreApp::scheduleVersionRetry()
{
    m_retryWait = m_retrySteps;
    m_retrySteps = qMin(m_retrySteps + 2, GiveUpSteps);
}

void CoreApp::requestProject()
{
    m_retryWait = 0;
    m_readAhead->drop();
    // A fresh attempt: parts of an earlier, broken-off transfer never join it.
    m_pendingFailure.clear();
    ProjectLoad *load = beginLoad();
    load->setVersion(static_cast<quint64>(m_comm->remoteProjectVersion()));
    m_silentExpiries = 0;
    m_comm->setProdatReceived(false);
    m_comm->prodatRequest();
}

bool CoreApp::cachedProjectUsable() const
{
    // Recorded only once a project has loaded completely, and replaced only
    // by one that has: the folder holds the last good project.
    return m_loadedVersion != 0 && QFileInfo::exists(ProjectSettingsFile::path(projectFolder()));
}

void CoreApp::retryProjectLater(const QString &reason)
{
    const auto wanted = static_cast<quint64>(m_comm->remoteProjectVersion());
    m_failedVersion = wanted;
    scheduleVersionRetry();
    noteProjectBehind(wanted, reason);
    if (!m_cacheTried && cachedProjectUsable()) {
        // The download failed before anything of the cached project was
        // touched: it runs meanwhile.
        qDebug() << "Project version" << wanted << "not loaded; the cached version" << m_loadedVersion
                 << "runs meanwhile";
        m_cacheTried = true;
        setAppState(A_GETTING_READY);
        m_stateTimer.start();
        stepSoon();
        return;
    }
    // Nothing is shown: the band says so, not that pages are coming.
    setRebuildingForRights(false);
    qDebug() << "Project version" << wanted << "not loaded; asked for again in" << m_retryWait << "steps";
    // Waiting, with no load in progress, until the schedule asks again.
    setAppState(A_WAITFOR_PROJECTDATA);
    m_stateTimer.start();
}

void CoreApp::noteProjectBehind(quint64 serverVersion, const QString &reason)
{
    const QString why = reason.simplified();
    QString text;
    // The cached project is about to stand in, unless it has failed already.
    if (m_projectLoaded || (!m_cacheTried && cachedProjectUsable())) {
        text = tr("The server runs project version %1; this station still shows version %2. "
                  "Version %1 could not be loaded: %3")
                   .arg(serverVersion)
                   .arg(m_loadedVersion)
                   .arg(why);
        text +=
            QLatin1Char('\n') + tr("Value writes from this station are refused until version %1 is loaded. "
                                   "The client asks the server for it again every few seconds.")
                                    .arg(serverVersion);
    } else {
        text = tr("The server runs project version %1, which could not be loaded: %2")
                   .arg(serverVersion)
                   .arg(why);
        text +=
            QLatin1Char('\n') + tr("No project is shown. The client asks the server for it again every few "
                                   "seconds.");
    }
    m_comm->setProjectBehind(true);
    m_projectNotice = text;
    showNotice();
}

void CoreApp::clearProjectNotice()
{
    m_comm->setProjectBehind(false);
    m_projectNotice.clear();
    showNotice();
}

void CoreApp::setRebuildingForRights(bool rebuilding)
{
    m_rebuildingForRights = rebuilding;
    showNotice();
}

void CoreApp::showNotice()
{
    QStringList parts;
    if (m_rebuildingForRights)
        parts << tr("Your rights changed: the pages are being prepared again.");
    if (!m_projectNotice.isEmpty())
        parts << m_projectNotice;
    const QString text = parts.join(QLatin1Char('\n'));
    if (text == m_shownNotice)
        return;
    m_shownNotice = text;
    emit projectNoticeChanged(text);
}

void CoreApp::unloadProject()
{
    m_projectLoaded = false;
    m_projectSerial = 0; // answers to the pages' requests are no longer wanted
    // Nor the Reports tab's: the next project's tab never asked for it.
    m_comm->forgetReportQuery();
    emit unloadProjectRequested();
}

QString CoreApp::connectionLostText() const
{
    const ServerEndpoint e = currentEndpoint();
    QString text = tr("Connection lost. Trying to connect server %1 on port %2 ").arg(e.host).arg(e.port);
    const QString reason = m_comm->dropReasonText();
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return text;
}

void CoreApp::startRecovery()
{
    qDebug("ServerConnectionLost()");
    // A download of another version that the loss cuts off leaves the
    // station behind the server until that version has loaded.
    const quint64 cut = m_load && m_load->isDownload() ? m_load->version() : 0;
    dropLoad(); // the new login decides afresh what to load
    // Recovering before the waits end: their requesters see the session gone.
    setAppState(A_CONNECTION_RECOVER);
    failUnfinishedRequests();
    m_retryWait = 0;
    m_stateTimer.start();
    m_comm->stopConTimer();
    if (cut != 0 && cut != m_loadedVersion) {
        const QString reason = tr("The connection ended before the download was complete.");
        if (!m_projectLoaded && !m_cacheTried && cachedProjectUsable()) {
            // The cached last good project runs meanwhile; its running step
            // then finds the connection gone and recovers it.
            noteProjectBehind(cut, reason);
            m_cacheTried = true;
            setAppState(A_GETTING_READY);
            stepSoon();
            return;
        }
        if (m_projectLoaded)
            noteProjectBehind(cut, reason);
    }
    updateGui(GUI_CONNECTION_LOST, connectionLostText());
}

void CoreApp::failUnfinishedRequests()
{
    // Parts broken off with the connection never come: the next session
    // knows nothing of the request. A trend's requester learns why at its
    // next look.
    for (TrendReceiveSlot &slot : m_comm->trendReceiveBuffer()) {
        if (slot.refusal.isEmpty() && !slot.data.isComplete())
            slot.refusal = tr("The connection ended before the trend answer came.");
    }
    QList<QPair<qint64, QString>> unfinished;
    for (const FileReceiveSlot &file : qAsConst(m_comm->fileReceiveBuffer())) {
        if (!file.data.isComplete())
            unfinished << qMakePair(
                file.transactionNo,
                tr("The connection ended before the file %1 arrived.").arg(file.fileName));
    }
    for (const auto &file : qAsConst(unfinished))
        failFileRequest(file.first, file.second);
    m_comm->endRequestsOfLostConnection();
}

bool CoreApp::sessionUp() const
{
    return m_comm && m_comm->conState() == E_CLINETSTATE_AUTH_ACCEPTED && m_appState != A_CONNECTION_RECOVER;
}

bool CoreApp::fileWaiting(qint64 transactionNo) const
{
    for (const FileReceiveSlot &file : qAsConst(m_comm->fileReceiveBuffer())) {
        if (file.transactionNo == transactionNo && !file.data.isComplete())
            return true;
    }
    return false;
}

void CoreApp::failFileRequest(qint64 transactionNo, const QString &reason)
{
    QList<FileReceiveSlot> &files = m_comm->fileReceiveBuffer();
    bool current = false;
    for (int i = 0; i < files.size(); ++i) {
        if (files.at(i).transactionNo != transactionNo)
            continue;
        // Asked for by pages that have since gone: nobody to tell.
        current = current || files.at(i).projectSerial == m_projectSerial;
        files.removeAt(i--);
    }
    if (!current)
        return;
    qWarning().noquote() << reason;
    emit fileFailed(transactionNo, reason);
}

void CoreApp::retryOnRecoverySchedule()
{
    // The refusal stays on screen until the schedule's next attempt.
    m_isRecovering = true;
    m_prevState = 1; // waiting, not connecting
    m_trycount = 0;
}

void CoreApp::onConnectionEnded()
{
    switch (m_appState) {
    case A_RUNNING:
    case A_WAITFOR_PROJECTDATA:
        // A closed socket is known at once; a download in flight cannot go on.
        startRecovery();
        break;
    case A_CONNECTION_SETUP:
        if (!m_stateTimer.isActive())
            break; // logged off, refused or given up
        if (m_isRecovering)
            m_prevState = 1; // the next attempt comes on the schedule
        else
            startRecovery();
        break;
    default:
        // The download step and the end of loading look at the connection.
        break;
    }
}

void CoreApp::onServerConnectionLost()
{
    // Loading runs the event loop inside its step; a recovery started there
    // would be overwritten when the load ends. The running step that follows
    // sees a closed socket, and the watchdog it starts a silent one.
    if (m_appState == A_GETTING_READY) {
        if (m_comm->conState() != E_CLINETSTATE_DISCONNECTED)
            m_comm->resetConTimer();
        return;
    }
    const bool busyWithProject = m_appState == A_WAITFOR_PROJECTDATA;
    if (busyWithProject && m_comm->conState() != E_CLINETSTATE_DISCONNECTED) {
        // Loading blocks the event loop, so silence then says nothing; a
        // download that stays silent twice in a row has stalled.
        if (++m_silentExpiries < 2) {
            m_comm->resetConTimer();
            return;
        }
    }
    startRecovery();
}

void CoreApp::onServerProjectUpdated()
{
    // Only a running client reloads; during a download or load the version
    // is settled when that ends, and a login compares versions anyway.
    if (m_appState == A_WAITFOR_PROJECTDATA && !m_load && m_retryWait > 0 &&
        static_cast<quint64>(m_comm->remoteProjectVersion()) != m_failedVersion) {
        // Waiting after a failed version, with nothing to run: another
        // version is asked for at once.
        qDebug("ServerProjectUpdated() while waiting to ask again");
        retryFailedVersion();
        return;
    }
    if (m_appState != A_RUNNING) {
        qDebug("ServerProjectUpdated() ignored while not running");
        return;
    }
    if (m_retryWait > 0 && static_cast<quint64>(m_comm->remoteProjectVersion()) == m_failedVersion) {
        qDebug("ServerProjectUpdated() to the version that failed: asked again on the schedule");
        return;
    }
    qDebug("ServerProjectUpdated()");
    emit bookmarkLatestPageRequested();
    setAppState(A_RELOAD_PROJECT);
    m_stateTimer.start();
}

namespace {

// Titles servers send in English: shown in the operator's language when the
// translation knows them, others as sent.
const char *const kKnownServerTexts[] = {QT_TRANSLATE_NOOP("ServerTexts", "Server information")};

QString serverText(const QString &text)
{
    for (const char *known : kKnownServerTexts) {
        if (text == QLatin1String(known))
            return QCoreApplication::translate("ServerTexts", known);
    }
    return text;
}

} // namespace

void CoreApp::showInformationMessage(const QString &title, const QString &content)
{
    // Shown without blocking the dispatch, so received data keep flowing.
    // One dialog at a time: a flood of messages is kept in it for the
    // operator to step through instead of piling up windows.
    const QString caption = tr("Sentrova Client  -  %1").arg(serverText(title));
    if (m_infoDialog) {
        m_infoDialog->addMessage(content, caption);
        return;
    }
    auto *dialog = new StatusMesageDialog(StatusMessage, DialogHost::windowFor(this));
    m_infoDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTimered(10);
    dialog->showDialog(content, caption, IconWarning, QMessageBox::Ok);
    dialog->addMessage(content, caption);
    dialog->setModal(true);
    dialog->show();
}

// Project folder and loading.

void CoreApp::initPaths(const QString &projectName)
{
    const QString user = InstantSettings::instance()->userName();
    m_projectName = projectName;
    m_proInfo.ProjectFolder = ProjectFolder::projectPath(user, projectName);
    ProjectSettings::instance()->readProSpecSettings(projectName, user);
}

bool CoreApp::readIniFile(QString *error)
{
    const QString folder = projectFolder();
    return ProjectLoad::readInformation(folder, &m_proInfo, error, folder);
}

const std::deque<pEtiketDef_t> &CoreApp::tags() const
{
    return m_model->store().tags;
}

const pEtiketDef_t *CoreApp::tagDefinition(int tagId) const
{
    return m_model->tagRecordWithID(tagId);
}

void CoreApp::installDefinitions(FileDataTree *tree)
{
    m_model->clear();
    m_comm->forgetTagValues();
    m_alarms.clear();
    if (!tree)
        return; // no definitions file: a project without tags
    m_model->reserve(tree->channels.size(), tree->tags.size(), tree->alarms.size());

    // Each record goes to the tag database and leaves the tree at once, so
    // the two never hold the whole project side by side.
    const quint64 serial = m_loadSerial;
    // A plant's tens of thousands of tags and alarms: the window stays
    // answered and the progress painted whenever the turn's time is spent;
    // false when a log off there ended the install.
    auto breathe = [this, serial] {
        if (vorn::core::TurnBudget::current().hasTime())
            return true;
        NestedLoop::yield(this);
        return serial == m_loadSerial;
    };
    emit progressRange(0, tree->channels.size());
    for (int i = 0; i < tree->channels.size(); ++i) {
        if (pKanalDef_t *channel = tree->channels.at(i))
            m_model->addChannel(*channel);
        if (i % 10 == 0)
            emit progressValue(i);
        if (!breathe())
            return;
    }

    emit progressRange(0, tree->tags.size());
    for (int i = 0; i < tree->tags.size(); ++i) {
        std::unique_ptr<pEtiketDef_t> tag(tree->tags.at(i));
        tree->tags[i] = nullptr;
        if (!tag)
            continue;
        if (tag->Id >= 0)
            m_comm->defineTag(static_cast<unsigned long>(tag->Id), static_cast<quint32>(tag->VariableType));
        m_model->addTag(std::move(*tag));
        if (i % 100 == 0)
            emit progressValue(i);
        if (!breathe())
            return;
    }

    emit progressRange(0, tree->alarms.size());
    m_alarms.reserve(tree->alarms.size());
    for (int i = 0; i < tree->alarms.size(); ++i) {
        if (const pAlarmItem_t *alarm = tree->alarms.at(i)) {
            m_alarms.append(*alarm);
            m_model->addAlarm(*alarm, false);
        }
        if (i % 100 == 0)
            emit progressValue(i);
        if (!breathe())
            return;
    }
    m_model->announceRows();
}

void CoreApp::clearCacheFolder()
{
    const QString folder = projectFolder();
    if (folder.isEmpty())
        return;
    ProjectFolder::removeFolder(folder);
    // What the cache keeps beside the folder goes with it: the definitions
    // copy, the leftovers of interrupted loads and the record that this
    // login last loaded the project (which would start a read ahead).
    const QString copy = DefinitionsCache::pathFor(folder);
    if (ProjectFolder::isInsideRoot(copy))
        QFile::remove(copy);
    ProjectFolder::removeLeftovers(folder);
    ProjectReadAhead::forget(InstantSettings::instance()->userName(), loginServer());
}

bool CoreApp::saveFile(const QString &relativePath, const QByteArray &content)
{
    const QString path = ProjectFolderPath::resolve(projectFolder(), relativePath);
    if (path.isEmpty() || relativePath.isEmpty() || !ProjectFolder::isInsideRoot(path)) {
        qWarning().noquote() << "File name leads outside the project folder, not saved:" << relativePath;
        return false;
    }
    QString error;
    if (!SafeFileWriter::writeFile(path, content, &error, SafeFileWriter::MakeFolder)) {
        qWarning().noquote() << error;
        return false;
    }
    return true;
}

// Transfer parts.

void CoreApp::getProjectDataPart(const QByteArray &data, int partNo, int totalCount, unsigned short checksum)
{
    if (!projectTransferWaiting())
        return; // nothing was asked for: a stray part of an abandoned transfer
    if (totalCount < 1 || totalCount > BinaryData::MaxPartCount) {
        rejectProjectTransfer(tr("The project download announces %1 parts; the client takes 1 to %2.")
                                  .arg(totalCount)
                                  .arg(BinaryData::MaxPartCount));
        return;
    }
    BinaryData &transfer = m_load->transfer();
    const BinaryData::AddResult result = transfer.addPart({data, partNo, totalCount, checksum});
    if (result == BinaryData::TooLarge) {
        rejectProjectTransfer(tr("The project download is larger than %1 MB; refused.")
                                  .arg(TransferLimits::ProjectArchiveBytes / TransferLimits::MiB));
        return;
    }
    if (result == BinaryData::PartRejected) {
        rejectProjectTransfer(tr("Part %1 of the project download does not fit a transfer of %2 parts.")
                                  .arg(partNo)
                                  .arg(totalCount));
        return;
    }
    if (result == BinaryData::PartIgnored) {
        qWarning() << "Project part" << partNo << "of" << totalCount << "came again; not used";
        return;
    }
    m_silentExpiries = 0;
    updateGui(GUI_DOWNLOAD_PROGRESS,
              QStringLiteral("%1-%2").arg(transfer.receivedCount()).arg(transfer.totalCount()));
    if (result != BinaryData::TransferComplete)
        return;

    QByteArray archive = transfer.data();
    transfer.releaseData();
    // Unpacked beside the cached project, which is replaced only once the
    // new project has loaded completely.
    m_unpacking = true;
    m_load->unpack(archive, projectFolder());
}

void CoreApp::onProjectUnpacked(quint64 serial, bool unpacked)
{
    m_unpacking = false;
    if (!m_load || serial != m_load->serial())
        return; // an attempt dropped meanwhile
    ProjectLoad *load = m_load;
    qDebug().noquote() << "Prodir decompressed: " << (unpacked ? "true" : "false");
    if (!unpacked) {
        loadFailed(load->error());
        return;
    }
    if (!load->readSettings(projectFolder())) {
        loadFailed(load->error());
        return;
    }
    m_comm->setProdatReceived(true);
    readDefinitions(load);
}

bool CoreApp::projectTransferWaiting() const
{
    return m_appState == A_WAITFOR_PROJECTDATA && m_load && !m_load->transfer().isComplete();
}

void CoreApp::rejectProjectTransfer(const QString &reason)
{
    if (!projectTransferWaiting())
        return;
    loadFailed(reason);
}

void CoreApp::getTagTrendDataPart(const QByteArray &data, int partNo, int totalCount, unsigned short checksum,
                                  long long transactionNo)
{
    if (data.isEmpty())
        return;
    for (TrendReceiveSlot &slot : m_comm->trendReceiveBuffer()) {
        qDebug() << "incoming: " << transactionNo << "; waiting for:  " << slot.transactionNo;
        if (slot.transactionNo != transactionNo || !slot.refusal.isEmpty())
            continue;
        // A refused answer ends its request: its requester learns why at its
        // next look and goes on without it.
        switch (slot.data.addPart({data, partNo, totalCount, checksum})) {
        case BinaryData::TooLarge:
            slot.refusal = tr("The trend answer is larger than %1 MB; refused.")
                               .arg(TransferLimits::TrendBytes / TransferLimits::MiB);
            qWarning().noquote() << slot.refusal;
            break;
        case BinaryData::PartRejected:
            slot.refusal = tr("The trend answer arrived broken; refused.");
            qWarning().noquote() << slot.refusal;
            break;
        default:
            break;
        }
    }
}

void CoreApp::receiveFilePart(const BinaryDataPart &part, qint64 transactionNo,
                              const std::function<FileCompletion(FileReceiveSlot &)> &onComplete)
{
    if (part.data.isEmpty())
        return;
    // Every request ends in one announcement, ready or failed, so whatever
    // waits for the file (a page, its picture, a component) is always told.
    QList<QPair<qint64, QString>> ended;
    QList<FileReceiveSlot> &files = m_comm->fileReceiveBuffer();
    for (int i = 0; i < files.size(); ++i) {
        if (files[i].transactionNo != transactionNo)
            continue;
        // Asked for by pages that have since gone (log out, another project):
        // neither saved nor announced.
        if (files[i].projectSerial != m_projectSerial) {
            files[i].data.releaseData();
            continue;
        }
        QString failure;
        switch (files[i].data.addPart(part)) {
        case BinaryData::TransferComplete: {
            const FileCompletion completion = onComplete(files[i]);
            files[i].data.releaseData(); // the record stays, its bytes go
            if (completion.later)
                continue;
            failure = completion.failure;
            break;
        }
        case BinaryData::TooLarge:
            failure = tr("The file %1 from the server is larger than %2 MB; refused.")
                          .arg(files[i].fileName)
                          .arg(TransferLimits::FileBytes / TransferLimits::MiB);
            break;
        case BinaryData::PartRejected:
            failure = tr("The file %1 from the server arrived broken; refused.").arg(files[i].fileName);
            break;
        default:
            continue; // more parts to come
        }
        ended << qMakePair(transactionNo, failure);
    }
    // After the walk: the receivers change the list.
    for (const auto &e : qAsConst(ended))
        announceFile(e.first, e.second);
}

void CoreApp::announceFile(qint64 transactionNo, const QString &failure)
{
    // Ended: later parts of it find no record, and the file may be asked for again.
    if (!failure.isEmpty()) {
        failFileRequest(transactionNo, failure);
        return;
    }
    // A receiver may build a page with the file, which lets the event loop
    // in: that starts once the received frame's handling is over.
    vorn::core::TurnBudget::outsideSteps(this, [this, transactionNo] { emit fileReady(transactionNo); });
}

void CoreApp::onPackageLoaded(const QString &fileName, bool loaded)
{
    const QList<qint64> waiting = m_packageWaiters.take(fileName);
    const QString failure =
        loaded ? QString()
               : tr("Component package %1 could not be loaded; its objects keep the load-error image.")
                     .arg(fileName);
    for (qint64 no : waiting) {
        // Asked for by pages that have since gone: nobody to tell.
        const QList<FileReceiveSlot> &files = m_comm->fileReceiveBuffer();
        const bool current = std::any_of(files.cbegin(), files.cend(), [this, no](const FileReceiveSlot &f) {
            return f.transactionNo == no && f.projectSerial == m_projectSerial;
        });
        if (current)
            announceFile(no, failure);
    }
}

QString CoreApp::notOfTheShownVersion(const QString &fileName) const
{
    // The server sends its own version's file; kept in the folder of the
    // version shown, it would pass for that version's file from then on.
    return tr("The file %1 was not kept: the server runs project version %2, not version %3 shown here.")
        .arg(fileName)
        .arg(m_comm->remoteProjectVersion())
        .arg(m_loadedVersion);
}

void CoreApp::getFileDataPart(const QByteArray &data, int partNo, int totalCount, unsigned short checksum,
                              long long transactionNo)
{
    const auto save = [this](FileReceiveSlot &file) {
        qDebug().noquote() << "received file : " << file.fileName;
        if (m_comm->projectBehind())
            return FileCompletion{notOfTheShownVersion(file.fileName)};
        if (!saveFile(file.fileName, file.data.data()))
            return FileCompletion{tr("The file %1 from the server could not be saved in the project folder.")
                                      .arg(file.fileName)};
        return FileCompletion();
    };
    receiveFilePart({data, partNo, totalCount, checksum}, transactionNo, save);
}

void CoreApp::getComxDataPart(const QByteArray &data, const QString &fileName, int partNo, int totalCount,
                              unsigned short checksum, long long transactionNo)
{
    const auto install = [this, &fileName, transactionNo](FileReceiveSlot &file) {
        qDebug().noquote() << "received file : " << fileName;
        // Only a plain "*.comx" name is a package the store can load; anything
        // else is neither kept nor reported as ready.
        if (!isPlainFileName(fileName) || !ComponentFileProcessor::isPackageFileName(fileName))
            return FileCompletion{
                tr("Component package refused: the name %1 is not a plain \".comx\" file name.")
                    .arg(fileName)};
        if (m_comm->projectBehind())
            return FileCompletion{notOfTheShownVersion(QStringLiteral("components/") + fileName)};
        if (!saveFile(QStringLiteral("components/") + fileName, file.data.data()))
            return FileCompletion{tr("The file %1 from the server could not be saved in the project folder.")
                                      .arg(QStringLiteral("components/") + fileName)};
        // Decoded on a worker; the request is told once the component is in
        // (onPackageLoaded). Pages keep the images they show until then.
        ComponentLoader *store = ComponentLoader::instance();
        connect(store, &ComponentLoader::packageLoaded, this, &CoreApp::onPackageLoaded,
                Qt::UniqueConnection);
        if (!store->loadNewComponent(fileName, file.data.data()))
            return FileCompletion{
                tr("Component package %1 could not be loaded; its objects keep the load-error image.")
                    .arg(fileName)};
        m_packageWaiters[fileName].append(transactionNo);
        return FileCompletion{QString(), true};
    };
    receiveFilePart({data, partNo, totalCount, checksum}, transactionNo, install);
}
