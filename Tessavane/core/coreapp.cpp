#include "coreapp.h"

#include "comm.h"
#include "definitionsfileread.h"
#include "instantsettings.h"
#include "projectfolder.h"
#include "projectsettings.h"
#include "transferlimits.h"

#include "pages/settingsfile/projectsettingsfile.h"
#include "projectfiles/components/componentfileprocessor.h"
#include "projectfiles/components/componentloader.h"
#include "projectfiles/foldercompressor.h"
#include "projectfiles/tagdatabase/projectfolderpath.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "projectfiles/tagdatabase/tgchfileprocessor.h"
#include "widgets/kit/statusmesagedialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QUuid>

#include <memory>

namespace {

CoreApp *s_core = nullptr;

void processPendingEvents()
{
    QCoreApplication::processEvents();
}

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
    connect(m_comm, &Comm::informationMessageReceived, this, &CoreApp::showInformationMessage);
    // A step that is due runs when the connection moves on, not on the
    // next tick of the state timer.
    connect(m_comm, &Comm::connectionStateChanged, this, &CoreApp::stepSoon);
    m_model = new TagChannelItemModel(this);
}

CoreApp::~CoreApp()
{
    m_stateTimer.stop();
    delete m_comm; // before the members it calls back into
    m_comm = nullptr;
    if (s_core == this)
        s_core = nullptr;
}

void CoreApp::setAppState(ApplicationState state)
{
    m_appState = state;
    qDebug().noquote() << "ApplicationState:" << applicationStateName(state);
}

void CoreApp::startStateTimer()
{
    qDebug().noquote() << "startStateTimer" << appStateEnum() << m_comm->conStateEnum();
    m_projectAttempts = 0;
    m_stateTimer.start();
}

void CoreApp::logOff()
{
    m_stateTimer.stop();
    m_comm->stopConTimer();
    m_comm->disconnectFromHost();
    setAppState(A_CONNECTION_SETUP);
    m_logOff = true;
    m_projectLoaded = false;
    m_projectAttempts = 0;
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
            updateGui(GUI_SERVER_NOT_RESPONDING);
            m_stateTimer.stop();
            m_comm->stopConTimer();
            // An attempt that connected after this would start a recovery
            // the user was just told would not happen.
            m_comm->disconnectFromHost();
            m_trycount = 0;
            m_prevState = 0;
        } else if (m_trycount > m_tryCountRecover && m_isRecovering) {
            m_prevState = 0;
            m_trycount = 0;
            setAppState(A_CONNECTION_RECOVER);
            if (m_tryCountRecover <= MaxRecoverSteps - 1)
                m_tryCountRecover += 2;
        }
        break;
    case E_CLINETSTATE_CONNECTION_PENDING:
        if (m_prevState != 2) {
            m_prevState = 2;
            updateGui(GUI_SECURE_CONNECTION);
            m_tryCountRecover = FirstRecoverSteps;
        }
        break;
    case E_CLINETSTATE_CONNECTION_ACCEPTED:
        if (m_prevState != 3) {
            m_prevState = 3;
            const InstantSettings *login = InstantSettings::instance();
            m_comm->authRequest(login->userName(), login->userPwd());
            m_tryCountRecover = FirstRecoverSteps;
        }
        break;
    case E_CLINETSTATE_AUTH_ACCEPTED:
        if (m_prevState != 4) {
            m_prevState = 4;
            updateGui(GUI_AUTHENTICATED);
            m_trycount = 0;
            processPendingEvents();
            m_loadedVersion = ProjectSettings::instance()->projectVersion();
            if (m_loadedVersion == static_cast<quint64>(m_comm->remoteProjectVersion())) {
                // Pages survive a recovery only when they were loaded.
                if (m_isRecovering && m_projectLoaded) {
                    setAppState(A_RUNNING);
                } else {
                    setAppState(A_GETTING_READY);
                    checkState();
                }
            } else {
                if (m_isRecovering)
                    m_versionChanged = true;
                requestProject(true);
                setAppState(A_WAITFOR_PROJECTDATA);
                updateGui(GUI_REQUESTING_PROJECT);
                processPendingEvents();
            }
        }
        break;
    case E_CLINETSTATE_AUTH_REJECTED:
        if (m_prevState != 5) {
            m_prevState = 5;
            m_comm->disconnectFromHost();
            // A refusal ends the session: the pages of the lost login go,
            // and the next login is a fresh one (which may be another user).
            if (m_isRecovering || m_projectLoaded) {
                m_isRecovering = false;
                m_versionChanged = false;
                unloadProject();
            }
            updateGui(GUI_LOGIN_ERROR);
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
            // Close the refused connection so the next login starts afresh.
            m_comm->disconnectFromHost();
            updateGui(GUI_VERSION_ERROR);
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

void CoreApp::stepWaitForProject()
{
    if (m_unpackFailed) {
        m_unpackFailed = false;
        retryProjectOrGiveUp(m_unpackError.isEmpty() ? tr("The project archive could not be unpacked")
                                                     : m_unpackError);
        return;
    }
    if (m_comm->prodatReceived()) {
        m_comm->setProdatReceived(false);
        m_loadedVersion = m_requestedVersion;
        // Stored only once the project has loaded, so a project that does
        // not load is downloaded again at the next login.
        m_versionUnrecorded = true;
        setAppState(A_GETTING_READY);
        checkState(); // loads at once
        return;
    }
    // The connection dropped during the download: recover instead of waiting.
    if (m_comm->conState() == E_CLINETSTATE_DISCONNECTED)
        startRecovery();
}

void CoreApp::stepReload()
{
    m_stateTimer.stop();
    updateGui(GUI_LOADING_PROJECT);
    processPendingEvents();
    unloadProject();
    requestProject(true);
    setAppState(A_WAITFOR_PROJECTDATA);
    updateGui(GUI_REQUESTING_PROJECT_AGAIN);
    processPendingEvents();
    m_stateTimer.start();
}

void CoreApp::stepGettingReady()
{
    // A step that arrives while the definitions are read (the read runs the
    // event loop) leaves that load to finish.
    if (m_readingDefinitions)
        return;
    m_stateTimer.stop();
    updateGui(GUI_LOADING_PROJECT);
    processPendingEvents();
    // Loading runs the event loop: a log off there ends this step.
    if (m_appState != A_GETTING_READY)
        return;
    if (m_isRecovering && !m_versionChanged && m_projectLoaded) {
        setAppState(A_RUNNING);
        checkState();
        return;
    }
    if (m_versionChanged)
        unloadProject();
    m_versionChanged = false;
    const bool loaded = loadProject();
    if (m_appState != A_GETTING_READY)
        return;
    if (loaded) {
        m_projectLoaded = true;
        m_projectAttempts = 0;
        if (m_versionUnrecorded) {
            m_versionUnrecorded = false;
            ProjectSettings::instance()->setProjectVersion(m_loadedVersion);
        }
        updateGui(GUI_PROJECT_LOADED, QStringLiteral("Temp"));
        if (m_appState != A_GETTING_READY)
            return; // logged off while the pages were built
        setAppState(A_RUNNING);
        checkState();
    } else {
        retryProjectOrGiveUp(!m_definitionsError.isEmpty()
                                 ? m_definitionsError
                                 : tr("Project information \n not found ! : \n %1")
                                       .arg(ProjectSettingsFile::path(projectFolder())));
    }
}

void CoreApp::requestProject(bool newVersion)
{
    if (newVersion)
        m_projectAttempts = 0;
    ++m_projectAttempts;
    // Parts of an earlier, broken-off transfer never join the new one.
    m_projectTransfer.reset();
    m_projectTransfer.setMaxBytes(TransferLimits::ProjectArchiveBytes);
    m_unpackFailed = false;
    m_unpackError.clear();
    m_versionUnrecorded = false;
    m_silentExpiries = 0;
    m_comm->setProdatReceived(false);
    m_requestedVersion = static_cast<quint64>(m_comm->remoteProjectVersion());
    m_comm->prodatRequest();
}

void CoreApp::retryProjectOrGiveUp(const QString &reason)
{
    if (m_projectAttempts < MaxProjectAttempts) {
        requestProject(false);
        setAppState(A_WAITFOR_PROJECTDATA);
        updateGui(GUI_REQUESTING_PROJECT_AGAIN);
        processPendingEvents();
        m_stateTimer.start();
        return;
    }
    qWarning().noquote() << "Project not usable after" << m_projectAttempts << "downloads:" << reason;
    m_stateTimer.stop();
    m_comm->stopConTimer();
    m_comm->disconnectFromHost();
    setAppState(A_CONNECTION_SETUP);
    m_prevState = 0;
    m_trycount = 0;
    m_isRecovering = false;
    m_versionChanged = false;
    m_projectAttempts = 0;
    // Pages of an earlier version were unloaded for the reload.
    unloadProject();
    const QString text = reason + QLatin1Char('\n') +
                         tr("The project could not be loaded after %1 downloads.").arg(MaxProjectAttempts);
    updateGui(GUI_PROJECT_ERROR, text);
    emit projectGivenUp(text);
}

void CoreApp::unloadProject()
{
    m_projectLoaded = false;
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
    updateGui(GUI_CONNECTION_LOST, connectionLostText());
    setAppState(A_CONNECTION_RECOVER);
    m_stateTimer.start();
    m_comm->stopConTimer();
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
    if (m_appState != A_RUNNING) {
        qDebug("ServerProjectUpdated() ignored while not running");
        return;
    }
    qDebug("ServerProjectUpdated()");
    emit bookmarkLatestPageRequested();
    setAppState(A_RELOAD_PROJECT);
    m_stateTimer.start();
}

void CoreApp::showInformationMessage(const QString &title, const QString &content)
{
    // Shown without blocking the dispatch, so received data keep flowing.
    // One dialog at a time: a flood of messages shows the latest and counts
    // the others instead of piling up windows.
    const QString caption = tr("Sentrova Client  -  %1").arg(title);
    if (m_infoDialog) {
        ++m_infoUnseen;
        m_infoDialog->setMessage(content + QLatin1Char('\n') +
                                     tr("(%n earlier message(s) not shown)", nullptr, m_infoUnseen),
                                 caption);
        return;
    }
    m_infoUnseen = 0;
    auto *dialog = new StatusMesageDialog(StatusMessage);
    m_infoDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTimered(10);
    dialog->showDialog(content, caption, IconWarning, QMessageBox::Ok);
    dialog->setModal(true);
    dialog->show();
}

// Project folder and loading.

void CoreApp::initPaths(const QString &projectName)
{
    const QString user = InstantSettings::instance()->userName();
    m_proInfo.ProjectFolder = ProjectFolder::projectPath(user, projectName);
    ProjectSettings::instance()->readProSpecSettings(projectName, user);
}

bool CoreApp::readIniFile()
{
    const QString folder = projectFolder();
    ProjectInformation info;
    if (!ProjectSettingsFile::readInformation(folder, &info)) {
        updateGui(GUI_PROJECT_ERROR,
                  tr("Project information \n not found ! : \n %1").arg(ProjectSettingsFile::path(folder)));
        return false;
    }
    info.ProjectFolder = folder;
    m_proInfo = info;
    return true;
}

bool CoreApp::load_project_information()
{
    ComponentLoader::instance()->setLoadPath(projectFolder() + QStringLiteral("components"));
    if (!readIniFile())
        return false;
    emit projectSettingsRead();
    return true;
}

bool CoreApp::loadProject()
{
    m_definitionsError.clear();
    if (!load_project_information())
        return false;
    qDebug("loadChTgData  starts..");
    return loadChTgData();
}

const std::deque<pEtiketDef_t> &CoreApp::tags() const
{
    return m_model->store().tags;
}

const pEtiketDef_t *CoreApp::tagDefinition(int tagId) const
{
    return m_model->tagRecordWithID(tagId);
}

bool CoreApp::loadChTgData()
{
    // The read runs the event loop: a second load asked for meanwhile waits for the next step.
    if (m_readingDefinitions) {
        m_definitionsError = tr("The definitions file is being read already");
        return false;
    }
    m_readingDefinitions = true;
    m_definitionsError.clear();
    emit progressRange(0, 100);
    DefinitionsFileRead read =
        DefinitionsFileRead::run(m_proInfo.EtiketFile, [this](int percent) { emit progressValue(percent); });
    m_readingDefinitions = false;
    if (read.opened && !read.tree) {
        m_definitionsError = tr("The definitions file %1 does not parse: %2")
                                 .arg(QFileInfo(m_proInfo.EtiketFile).fileName(), read.error);
        qWarning().noquote() << m_definitionsError;
        updateGui(GUI_PROJECT_ERROR, m_definitionsError);
        return false;
    }
    m_model->clear();
    m_alarms.clear();
    if (!read.tree)
        return true; // no definitions file: a project without tags

    // Each record goes to the tag database and leaves the tree at once, so
    // the two never hold the whole project side by side.
    FileDataTree &tree = *read.tree;
    emit progressRange(0, tree.channels.size());
    for (int i = 0; i < tree.channels.size(); ++i) {
        if (pKanalDef_t *channel = tree.channels.at(i))
            m_model->addChannel(*channel);
        if (i % 10 == 0)
            emit progressValue(i);
    }

    emit progressRange(0, tree.tags.size());
    for (int i = 0; i < tree.tags.size(); ++i) {
        std::unique_ptr<pEtiketDef_t> tag(tree.tags.at(i));
        tree.tags[i] = nullptr;
        if (!tag)
            continue;
        if (tag->Id >= 0)
            m_comm->defineTag(static_cast<unsigned long>(tag->Id), static_cast<quint32>(tag->VariableType));
        m_model->addTag(*tag);
        if (i % 100 == 0)
            emit progressValue(i);
        // A plant's tens of thousands of tags: the window stays answered and
        // the progress painted meanwhile.
        if (i % 4096 == 4095)
            processPendingEvents();
    }

    emit progressRange(0, tree.alarms.size());
    for (int i = 0; i < tree.alarms.size(); ++i) {
        if (const pAlarmItem_t *alarm = tree.alarms.at(i)) {
            m_alarms.append(*alarm);
            m_model->addAlarm(*alarm, false);
        }
        if (i % 100 == 0)
            emit progressValue(i);
    }
    return true;
}

void CoreApp::clearCacheFolder()
{
    ProjectFolder::removeFolder(projectFolder());
}

bool CoreApp::saveFile(const QString &relativePath, const QByteArray &content)
{
    const QString path = ProjectFolderPath::resolve(projectFolder(), relativePath);
    if (path.isEmpty() || relativePath.isEmpty() || !ProjectFolder::isInsideRoot(path)) {
        qWarning().noquote() << "File name leads outside the project folder, not saved:" << relativePath;
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        qWarning().noquote() << "Could not save" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

// Transfer parts.

void CoreApp::getProjectDataPart(const QByteArray &data, int partNo, int totalCount, unsigned short checksum)
{
    if (m_appState != A_WAITFOR_PROJECTDATA)
        return; // nothing was asked for: a stray part of an abandoned transfer
    const BinaryData::AddResult result = m_projectTransfer.addPart({data, partNo, totalCount, checksum});
    if (result == BinaryData::TooLarge) {
        rejectProjectTransfer(tr("The project download is larger than %1 MB; refused.")
                                  .arg(TransferLimits::ProjectArchiveBytes / TransferLimits::MiB));
        return;
    }
    if (result == BinaryData::PartRejected || result == BinaryData::PartIgnored) {
        qWarning() << "Project part" << partNo << "of" << totalCount << "not used";
        return;
    }
    m_silentExpiries = 0;
    updateGui(
        GUI_DOWNLOAD_PROGRESS,
        QStringLiteral("%1-%2").arg(m_projectTransfer.receivedCount()).arg(m_projectTransfer.totalCount()));
    if (result != BinaryData::TransferComplete)
        return;

    QByteArray archive = m_projectTransfer.data();
    m_projectTransfer.reset();
    const QString folder = projectFolder();
    // Unpacked beside the cached project and swapped in only when every
    // record unpacked and the new project's settings file reads; otherwise
    // the last good project stays.
    FolderCompressor unpacker;
    unpacker.setLimits(TransferLimits::ProjectFileBytes,
                       TransferLimits::projectUnpackedBytes(archive.size()));
    const auto loads = [](const QString &fresh) {
        const QString root = QDir(fresh).absolutePath() + QLatin1Char('/');
        ProjectInformation info;
        if (!ProjectSettingsFile::readInformation(root, &info))
            return false;
        if (QSettings(ProjectSettingsFile::path(root), QSettings::IniFormat).status() != QSettings::NoError)
            return false;
        return info.EtiketFile.isEmpty() || QFileInfo::exists(info.EtiketFile);
    };
    bool unpacked = false;
    const bool ok = ProjectFolder::isInsideRoot(folder) &&
                    unpacker.decompressBinaryReplacing(archive, QDir::cleanPath(folder), loads, &unpacked);
    archive.clear();
    qDebug().noquote() << "Prodir decompressed: " << (ok ? "true" : "false");
    if (ok) {
        m_comm->setProdatReceived(true);
        stepSoon();
    } else {
        rejectProjectTransfer(unpacked ? tr("The downloaded project has no readable project settings file %1")
                                             .arg(ProjectSettingsFile::fileName())
                                       : tr("The project archive could not be unpacked"));
    }
}

void CoreApp::rejectProjectTransfer(const QString &reason)
{
    if (m_appState != A_WAITFOR_PROJECTDATA || m_unpackFailed)
        return;
    m_projectTransfer.reset();
    m_unpackFailed = true;
    m_unpackError = reason;
    qWarning().noquote() << reason;
    updateGui(GUI_PROJECT_ERROR, reason);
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
                              const std::function<void(FileReceiveSlot &)> &onComplete)
{
    if (part.data.isEmpty())
        return;
    QList<FileReceiveSlot> &files = m_comm->fileReceiveBuffer();
    for (int i = 0; i < files.size(); ++i) {
        if (files[i].transactionNo != transactionNo)
            continue;
        if (files[i].data.addPart(part) == BinaryData::TransferComplete)
            onComplete(files[i]);
    }
}

void CoreApp::getFileDataPart(const QByteArray &data, int partNo, int totalCount, unsigned short checksum,
                              long long transactionNo)
{
    const auto save = [this, transactionNo](FileReceiveSlot &file) {
        const QString name = file.fileName;
        qDebug().noquote() << "received file : " << name;
        const bool saved = saveFile(name, file.data.data());
        file.data.releaseData(); // the record stays, its bytes go
        if (saved)
            emit fileReady(transactionNo);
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
        const bool package = isPlainFileName(fileName) && ComponentFileProcessor::isPackageFileName(fileName);
        const bool saved = package && saveFile(QStringLiteral("components/") + fileName, file.data.data());
        file.data.releaseData();
        if (!package) {
            qWarning().noquote() << "Component package refused: the name" << fileName
                                 << "is not a plain \".comx\" file name";
            return;
        }
        if (!saved)
            return;
        if (!ComponentLoader::instance()->loadNewComponent(fileName)) {
            qWarning().noquote() << "Component package" << fileName
                                 << "could not be loaded; its objects keep the load-error image";
            return;
        }
        emit fileReady(transactionNo);
    };
    receiveFilePart({data, partNo, totalCount, checksum}, transactionNo, install);
}
