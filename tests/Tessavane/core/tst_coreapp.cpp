#include "core/comm.h"
#include "core/coreapp.h"
#include "core/definitionsfileread.h"
#include "core/instantsettings.h"
#include "core/projectfolder.h"
#include "coretestenv.h"
#include "support/onestepperturn.h"

#include "QorvexApi/slicing/workslicer.h"
#include "QorvexApi/user/messages.h"
#include "projectfiles/components/componentloader.h"
#include "projectfiles/components/scadacomponentdata.h"
#include "projectfiles/foldercompressor.h"
#include "projectfiles/tagdatabase/definitionscache.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "projectfiles/tagdatabase/tgchfileprocessor.h"

#include <QLockFile>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

using namespace vorn::ruvo;

namespace {

template <class M>
void feed(Comm *comm, M &out)
{
    msg::Message in;
    in.setBuffer(out.getBuffer(), out.getBufferSize());
    comm->onMessageReceived(in);
}

// How the definitions file of a fixture archive is broken.
enum class Definitions
{
    Good,
    Cut,         // cut off inside the tag list
    InvalidUtf8, // a byte no UTF-8 text holds
    DeepNesting, // elements nested far beyond any real document
};

// A project archive as the server sends it: settings file, definitions file
// with one channel, one float tag (id 100) and one alarm, and a page file.
QByteArray makeArchive(bool withSettingsFile, Definitions definitions = Definitions::Good,
                       const QString &tagName = QStringLiteral("Level"), int alarms = 1)
{
    QTemporaryDir dir;
    if (withSettingsFile) {
        QSettings ini(dir.filePath(QStringLiteral("TolvarinScada.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Proje/PAGE_ORDER"), QStringLiteral("3-1"));
        ini.setValue(QStringLiteral("EtiketDosyasi/EtiketFile"), QStringLiteral("defs.xml"));
    }
    FileDataTree tree;
    auto *channel = new pKanalDef_t;
    channel->Name = QStringLiteral("Line 1");
    channel->Id = 1;
    tree.channels.append(channel);
    auto *tag = new pEtiketDef_t;
    tag->Name = tagName;
    tag->Id = 100;
    tag->Kanal_Id = 1;
    tag->VariableType = 6;
    tree.tags.append(tag);
    for (int id = 1; id <= alarms; ++id) {
        auto *alarm = new pAlarmItem_t;
        alarm->Id = id;
        alarm->alarm_name = id == 1 ? QStringLiteral("Level high") : QStringLiteral("Level high %1").arg(id);
        alarm->tagID = 100;
        tree.alarms.append(alarm);
    }
    if (!TgchFileProcessor::writeToFile(&tree, dir.filePath(QStringLiteral("defs.xml"))))
        qFatal("fixture definitions not written");
    if (definitions != Definitions::Good) {
        QFile defs(dir.filePath(QStringLiteral("defs.xml")));
        defs.open(QIODevice::ReadWrite);
        QByteArray text = defs.readAll();
        const int tagAt = text.indexOf("<Tag>");
        if (definitions == Definitions::Cut)
            text.truncate(tagAt + 10);
        else if (definitions == Definitions::InvalidUtf8)
            text.insert(tagAt + 5, "<Name>\xff\xfe</Name>");
        else
            text.insert(tagAt + 5, QByteArray("<x>").repeated(5000) + QByteArray("</x>").repeated(5000));
        defs.resize(0);
        defs.write(text);
    }
    QDir(dir.path()).mkpath(QStringLiteral("pages"));
    QFile page(dir.filePath(QStringLiteral("pages/p1.sca")));
    page.open(QIODevice::WriteOnly);
    page.write("<page/>");
    page.close();

    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("project.bin"));
    if (!FolderCompressor().compressFolder(dir.path(), file))
        qFatal("fixture archive not written");
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A transfer part carrying packed bytes exactly as given.
class RawPart : public user::FileTransferMessage
{
public:
    RawPart(const QByteArray &packed, int no, int total, int type = ProjectDataResponse)
    {
        setResponseType(FileResponseType(type));
        mFileData = packed;
        setCurrentPartNo(no);
        setTotalPartCount(total);
    }
};

} // namespace

// The state machine stepped by hand (its timer never fires), the connection
// states set directly and the server's answers fed as received messages.
class TstCoreApp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void endpoints_data();
    void endpoints();
    void randomNumbers();
    void firstConnectionGivesUpAfter73Steps();
    void recoveryScheduleInSteps();
    void recoveryWaitsForTheLoginAnswerOnly_data();
    void recoveryWaitsForTheLoginAnswerOnly();
    void downloadLoadAndReuseCache();
    void installOfManyAlarmsLetsTheLoopRun();
    void installPassesTheLoopEvery500Rows_data();
    void installPassesTheLoopEvery500Rows();
    void refusedLogin();
    void versionErrorClosesConnection_data();
    void versionErrorClosesConnection();
    void recoveryKeepsPagesWithSameVersion();
    void versionBumpReloads();
    void loadForgetsEarlierTagValues_data();
    void loadForgetsEarlierTagValues();
    void clockDuringDownloadDoesNotRestartIt();
    void dropDuringDownloadRecoversWithFreshTransfer();
    void silentDownloadRecoversAfterSecondExpiry();
    void missingSettingsFileAskedAgainWithoutLimit();
    void leftoversOfInterruptedLoadsGoAtStart();
    void requestedFiles_data();
    void requestedFiles();
    void refusedFileIsAnnouncedAsFailed();
    void fileOfAVersionNotShownIsNotKept();
    void fileArrivedInAFrameIsAnnouncedAfterItsStep();
    void connectionLossFailsFilesOnTheirWay();
    void fileRequestedOutsideASessionFails_data();
    void fileRequestedOutsideASessionFails();
    void componentPackage_data();
    void componentPackage();
    void componentPackageDecodedAfterItsFrame();
    void failedWriteIsAnnouncedAsFailed();
    void badVersionKeepsRunningProject_data();
    void badVersionKeepsRunningProject();
    void settingsReadOfARunningProjectLeavesItRunning_data();
    void settingsReadOfARunningProjectLeavesItRunning();
    void failedVersionIsAskedForOnRecoverySchedule();
    void sessionChangeDuringDefinitionsReadDropsTheLoad();
    void connectionEndsLeadToRecovery_data();
    void connectionEndsLeadToRecovery();
    void stepOvertakenWhileYielding_data();
    void stepOvertakenWhileYielding();
    void autoLoginRetriesRefusals_data();
    void autoLoginRetriesRefusals();
    void readAheadUsedOnlyForTheProjectNamed_data();
    void readAheadUsedOnlyForTheProjectNamed();
    void readAheadFreedWhenTheLoginEnds_data();
    void readAheadFreedWhenTheLoginEnds();
    void recordOfLastProjectsNamesNoUserFolder();

private:
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            m_core->checkState();
    }
    void connectAndLogin(quint64 version, const QString &project = QStringLiteral("Plant"));
    void completeDownload(const QByteArray &archive, int parts = 3);
    void downloadProject(quint64 version);
    int readersLeft() const { return m_core->findChildren<DefinitionsReader *>().size(); }
    void clock(quint64 version);
    int sent(int msgId) const { return m_sent.count(msgId); }
    QList<int> guiStates() const
    {
        QList<int> s;
        for (const auto &g : m_gui)
            s << g.first;
        return s;
    }
    QString lastGuiText(int state) const
    {
        for (int i = m_gui.size() - 1; i >= 0; --i)
            if (m_gui.at(i).first == state)
                return m_gui.at(i).second;
        return QString();
    }

    std::unique_ptr<CoreTestEnv> m_env;
    CoreApp *m_core = nullptr;
    Comm *m_comm = nullptr;
    QList<int> m_sent;
    QList<std::pair<int, QString>> m_gui;
    QByteArray m_archive;
};

void TstCoreApp::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    m_archive = makeArchive(true);
}

void TstCoreApp::init()
{
    QDir(ProjectFolder::rootPath()).removeRecursively();
    ProjectSettings::instance()->readProSpecSettings(QString(), QString());
    m_core = CoreApp::instance();
    m_core->setStepInterval(3600 * 1000);
    m_comm = Comm::instance();
    m_sent.clear();
    m_gui.clear();
    m_comm->setMessageTap([this](const msg::Message &m) { m_sent << m.getMsgId(); });
    connect(m_core, &CoreApp::guiStateChanged, this, [this](GuiStates s, const QString &text) {
        m_gui.append({int(s), text});
    });
    InstantSettings::instance()->setServerIp(QStringLiteral("127.0.0.1:1"));
    InstantSettings::instance()->setServerPort(0);
    InstantSettings::instance()->setUserName(QStringLiteral("op"));
    InstantSettings::instance()->setUserPwd(QStringLiteral("pw"));
}

void TstCoreApp::cleanup()
{
    delete m_core;
    m_core = nullptr;
}

void TstCoreApp::connectAndLogin(quint64 version, const QString &project)
{
    m_comm->setConState(E_CLINETSTATE_CONNECTION_PENDING);
    step();
    user::ConnectionAcceptedMessage accepted;
    accepted.setVornApiVersion(105);
    accepted.setProjectName(project);
    m_comm->onFederateAccepted();
    feed(m_comm, accepted);
    step(); // sends the login
    user::UserAuthAcceptMessage answer;
    answer.setAuthState(true);
    answer.setProjectVersion(version);
    feed(m_comm, answer);
    step();
}

void TstCoreApp::completeDownload(const QByteArray &archive, int parts)
{
    const int size = (archive.size() + parts - 1) / parts;
    for (int no = parts; no >= 1; --no) { // last part first: order must not matter
        user::FileTransferMessage part;
        part.setResponseType(ProjectDataResponse);
        part.setFileData(archive.mid((no - 1) * size, size));
        part.setCurrentPartNo(no);
        part.setTotalPartCount(parts);
        feed(m_comm, part);
    }
    // A whole archive is unpacked on a worker; the load goes on after it.
    QTRY_VERIFY(!m_core->isUnpackingProject());
}

void TstCoreApp::downloadProject(quint64 version)
{
    m_core->startStateTimer();
    connectAndLogin(version);
    QCOMPARE(m_core->appState(), A_WAITFOR_PROJECTDATA);
    completeDownload(m_archive);
    step(2);
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
}

void TstCoreApp::clock(quint64 version)
{
    user::ClockUpdateMessage c;
    c.setProjectVersion(version);
    feed(m_comm, c);
}

void TstCoreApp::endpoints_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("given");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host:port") << "plant:4000" << 0 << false << "plant" << 4000;
    QTest::newRow("host:port backup") << "plant:4000" << 0 << true << "plant" << 4001;
    QTest::newRow("given port") << "plant" << 4000 << false << "plant" << 4000;
    QTest::newRow("given port backup") << "plant" << 4000 << true << "plant" << 4001;
    QTest::newRow("no port") << "plant" << 0 << false << "plant" << 3344;
    QTest::newRow("no port backup") << "plant" << 0 << true << "plant" << 3344;
    QTest::newRow("empty port") << "plant:" << 0 << false << "plant" << 0;
    QTest::newRow("empty port backup") << "plant:" << 0 << true << "plant" << 1;
    QTest::newRow("two colons") << "a:b:5" << 7 << false << "a:b:5" << 7;
}

void TstCoreApp::endpoints()
{
    QFETCH(QString, address);
    QFETCH(int, given);
    QFETCH(bool, backup);
    QFETCH(QString, host);
    QFETCH(int, port);
    const ServerEndpoint e = CoreApp::endpointFor(address, given, backup);
    QCOMPARE(e.host, host);
    QCOMPARE(e.port, port);
}

void TstCoreApp::randomNumbers()
{
    const qint64 a = CoreApp::getRandomNumber();
    const qint64 b = CoreApp::getRandomNumber();
    QVERIFY(a != b);
    for (qint64 n : {a, b})
        QVERIFY(n >= 0 && n < (qint64(1) << 60));
}

void TstCoreApp::firstConnectionGivesUpAfter73Steps()
{
    // A server that would take the connection only after the machine gave up
    // (events are not processed while stepping by hand).
    QTcpServer late;
    QVERIFY(late.listen(QHostAddress::LocalHost));
    InstantSettings::instance()->setServerIp(QStringLiteral("127.0.0.1:%1").arg(late.serverPort()));
    m_core->startStateTimer();
    step(72);
    QVERIFY(!guiStates().contains(GUI_SERVER_NOT_RESPONDING));
    QVERIFY(m_core->isStateTimerActive());
    step();
    QCOMPARE(guiStates().count(GUI_SERVER_NOT_RESPONDING), 1);
    QVERIFY(!m_core->isStateTimerActive());
    QCOMPARE(guiStates().count(GUI_CONNECTING), 1);
    // The abandoned attempt is closed: no late connection, no watchdog.
    QTest::qWait(50);
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_DISCONNECTED);
    QVERIFY(!m_comm->isConTimerActive());
}

void TstCoreApp::recoveryScheduleInSteps()
{
    // Ports beyond 65535: the connection refuses them at once, so the steps
    // run without real connection attempts.
    InstantSettings::instance()->setServerIp(QStringLiteral("127.0.0.1:70000"));
    m_core->setAppState(A_RUNNING);
    m_core->onServerConnectionLost();
    QCOMPARE(m_core->appState(), A_CONNECTION_RECOVER);
    QList<int> intervals;
    QList<int> ports;
    int steps = 0;
    while (intervals.size() < 35) {
        const int before = m_gui.size();
        step();
        ++steps;
        for (int i = before; i < m_gui.size(); ++i)
            if (m_gui.at(i).first == GUI_CONNECTING)
                ports << m_gui.at(i).second.section(QLatin1Char(' '), -1).toInt();
        if (m_core->appState() == A_CONNECTION_RECOVER) {
            intervals << steps;
            steps = 0;
        }
    }
    QCOMPARE(intervals.first(), 9);
    for (int k = 1; k < intervals.size(); ++k)
        QCOMPARE(intervals.at(k), qMin(9 + 2 * k, 73));
    for (int k = 0; k < ports.size(); ++k)
        QCOMPARE(ports.at(k), k % 2 == 0 ? 70001 : 70000);
}

void TstCoreApp::recoveryWaitsForTheLoginAnswerOnly_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("counts");
    // Connected, waiting for the server's greeting and acceptance, which a server that is
    // up sends at once (a greeting lost while the server was silent never comes).
    QTest::newRow("pending") << int(E_CLINETSTATE_CONNECTION_PENDING) << true;
    // Accepted, waiting for the login answer, which a server may be slow to give.
    QTest::newRow("accepted") << int(E_CLINETSTATE_CONNECTION_ACCEPTED) << false;
}

// During a recovery, an attempt still waiting for the server's acceptance is given up on
// the schedule like one that never connected, while the steps spent waiting for the login
// answer do not count: a server slow to log in gets through. An attempt the server
// accepted starts the next one short again.
void TstCoreApp::recoveryWaitsForTheLoginAnswerOnly()
{
    QFETCH(int, state);
    QFETCH(bool, counts);
    m_core->setAppState(A_RUNNING);
    m_core->onServerConnectionLost();
    step(9 + 11 + 1); // two attempts abandoned, the third begun
    QCOMPARE(m_core->recoverStepLimit(), 12);
    m_comm->setConState(ConnectionState(state));
    if (counts) {
        step(11);
        QCOMPARE(m_core->appState(), A_CONNECTION_SETUP);
        step();
        QCOMPARE(m_core->appState(), A_CONNECTION_RECOVER);
        QCOMPARE(m_core->recoverStepLimit(), 14);
        return;
    }
    step(4 * CoreApp::GiveUpSteps);
    QCOMPARE(m_core->appState(), A_CONNECTION_SETUP);
    QCOMPARE(m_core->recoverStepLimit(), CoreApp::FirstRecoverSteps);

    // The connection ends: the attempt has its steps from then on.
    m_comm->setConState(E_CLINETSTATE_DISCONNECTED);
    step(CoreApp::FirstRecoverSteps);
    QCOMPARE(m_core->appState(), A_CONNECTION_SETUP);
    step();
    QCOMPARE(m_core->appState(), A_CONNECTION_RECOVER);
}

void TstCoreApp::downloadLoadAndReuseCache()
{
    QSignalSpy settingsRead(m_core, &CoreApp::projectSettingsRead);
    downloadProject(7);
    QCOMPARE(sent(17), 1);
    QCOMPARE(sent(32), 1);
    const QList<int> states = guiStates();
    for (int s : {GUI_SECURE_CONNECTION, GUI_AUTHENTICATED, GUI_REQUESTING_PROJECT, GUI_DOWNLOAD_PROGRESS,
                  GUI_LOADING_PROJECT, GUI_PROJECT_LOADED})
        QVERIFY2(states.contains(s), qPrintable(QString::number(s)));
    QCOMPARE(lastGuiText(GUI_DOWNLOAD_PROGRESS), QStringLiteral("0-3"));
    QCOMPARE(settingsRead.size(), 1);
    QCOMPARE(ProjectSettings::instance()->projectVersion(), quint64(7));
    QCOMPARE(m_core->getProjectVersion(), quint64(7));
    QCOMPARE(m_core->tags().size(), 1);
    QCOMPARE(m_core->alarms().size(), 1);
    QCOMPARE(m_comm->tagTable().peek(100)->typeCode, 6u);
    QCOMPARE(m_core->proInfo().PageOrder.size(), 2);
    QVERIFY(QFile::exists(m_core->projectFolder() + QStringLiteral("pages/p1.sca")));
    QVERIFY(m_core->projectFolder().startsWith(ProjectFolder::rootPath()));

    // The read left a binary copy of the definitions beside the project folder.
    QVERIFY(QFile::exists(DefinitionsCache::pathFor(m_core->projectFolder())));

    // The next login with the same version uses the cache, its definitions from the copy.
    m_core->logOff();
    m_sent.clear();
    // Expected before the timer starts: the read ahead begins there, on a worker that may
    // print before this thread runs again.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Definitions read from the cache "));
    m_core->startStateTimer();
    connectAndLogin(7);
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    QCOMPARE(sent(32), 0);
    QVERIFY(m_core->isProjectLoaded());
    QCOMPARE(m_core->tags().size(), 1);
    QCOMPARE(m_core->alarms().size(), 1);
    QCOMPARE(m_comm->tagTable().peek(100)->typeCode, 6u);
}

// A plant's alarm definitions go in with the event loop running whenever the turn's time
// is spent, as its tags do: with every turn a single step, a probe posting itself again
// runs while some of them are in and others not yet.
void TstCoreApp::installOfManyAlarmsLetsTheLoopRun()
{
    constexpr int Alarms = 50;
    m_archive = makeArchive(true, Definitions::Good, QStringLiteral("Level"), Alarms);
    const OneStepPerTurn oneStep;
    QObject context;
    QList<int> seen;
    bool probing = true;
    std::function<void()> probe = [&] {
        seen << m_core->alarms().size();
        if (probing)
            QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    downloadProject(7);
    probing = false;
    QCOMPARE(m_core->alarms().size(), Alarms);
    QVERIFY(std::any_of(seen.cbegin(), seen.cend(), [](int n) { return n > 0 && n < Alarms; }));
    m_archive = makeArchive(true);
}

// However much time the turn has left, the loop runs once whenever the alarm model's rows
// reach a multiple of 500: a plant's definitions never hold the window for all its rows.
void TstCoreApp::installPassesTheLoopEvery500Rows_data()
{
    QTest::addColumn<int>("alarms");
    QTest::addColumn<QList<int>>("passesAt"); // alarms in when the loop ran, short of all
    QTest::newRow("1200 alarms") << 1200 << QList<int>{500, 1000};
    QTest::newRow("499 alarms") << 499 << QList<int>{};
}

void TstCoreApp::installPassesTheLoopEvery500Rows()
{
    QFETCH(int, alarms);
    QFETCH(QList<int>, passesAt);
    m_archive = makeArchive(true, Definitions::Good, QStringLiteral("Level"), alarms);
    const TimelessTurn timeless;
    QObject context;
    QList<int> seen;
    bool probing = true;
    std::function<void()> probe = [&] {
        const int in = m_core->alarms().size();
        if (in > 0 && in < alarms && !seen.contains(in))
            seen << in;
        if (probing)
            QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    downloadProject(7);
    probing = false;
    QCOMPARE(m_core->alarms().size(), alarms);
    QCOMPARE(seen, passesAt);
    m_archive = makeArchive(true);
}

void TstCoreApp::refusedLogin()
{
    m_core->startStateTimer();
    m_comm->setConState(E_CLINETSTATE_AUTH_REJECTED);
    step();
    QCOMPARE(guiStates().last(), int(GUI_LOGIN_ERROR));
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_DISCONNECTED);
    QVERIFY(!m_core->isStateTimerActive());
}

void TstCoreApp::versionErrorClosesConnection_data()
{
    QTest::addColumn<int>("api");
    QTest::addColumn<quint64>("version");
    QTest::newRow("api 104") << 104 << quint64(7);
    QTest::newRow("project version 0") << 105 << quint64(0);
}

void TstCoreApp::versionErrorClosesConnection()
{
    QFETCH(int, api);
    QFETCH(quint64, version);
    m_core->startStateTimer();
    m_comm->setConState(E_CLINETSTATE_CONNECTION_PENDING);
    step();
    user::ConnectionAcceptedMessage accepted;
    accepted.setVornApiVersion(short(api));
    m_comm->onFederateAccepted();
    feed(m_comm, accepted);
    step();
    if (api == 105) {
        user::UserAuthAcceptMessage answer;
        answer.setAuthState(true);
        answer.setProjectVersion(version);
        feed(m_comm, answer);
        step();
    }
    QCOMPARE(guiStates().last(), int(GUI_VERSION_ERROR));
    QVERIFY(!m_core->isStateTimerActive());
    // The connection is closed, so the next login starts from the beginning.
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_DISCONNECTED);
    m_core->startStateTimer();
    step();
    QCOMPARE(guiStates().last(), int(GUI_CONNECTING));
}

void TstCoreApp::recoveryKeepsPagesWithSameVersion()
{
    downloadProject(7);
    QSignalSpy unload(m_core, &CoreApp::unloadProjectRequested);
    m_core->onServerConnectionLost();
    step(); // recover step
    QVERIFY(m_core->isRecovering());
    m_sent.clear();
    connectAndLogin(7);
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    QCOMPARE(unload.size(), 0);
    QCOMPARE(sent(32), 0);
    step();
    QVERIFY(!m_core->isRecovering());

    // With another version on the server the pages are replaced.
    m_core->onServerConnectionLost();
    step();
    connectAndLogin(8);
    QCOMPARE(m_core->appState(), A_WAITFOR_PROJECTDATA);
    completeDownload(m_archive);
    step(2);
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    QCOMPARE(unload.size(), 1);
    QCOMPARE(m_core->getProjectVersion(), quint64(8));
}

void TstCoreApp::versionBumpReloads()
{
    downloadProject(7);
    QSignalSpy bookmark(m_core, &CoreApp::bookmarkLatestPageRequested);
    QSignalSpy unload(m_core, &CoreApp::unloadProjectRequested);
    m_sent.clear();
    clock(7);
    QCOMPARE(bookmark.size(), 0);
    clock(8);
    QCOMPARE(bookmark.size(), 1);
    QCOMPARE(m_core->appState(), A_RELOAD_PROJECT);
    step();
    QCOMPARE(sent(32), 1);
    QCOMPARE(m_core->appState(), A_WAITFOR_PROJECTDATA);
    // The pages keep running until the new version has loaded.
    QCOMPARE(unload.size(), 0);
    completeDownload(m_archive);
    step(2);
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    QCOMPARE(unload.size(), 1);
    QCOMPARE(ProjectSettings::instance()->projectVersion(), quint64(8));
}

void TstCoreApp::loadForgetsEarlierTagValues_data()
{
    QTest::addColumn<bool>("newVersion");
    QTest::newRow("new project version") << true;
    QTest::newRow("log out and in again") << false;
}

// A value the server gave for a tag in an earlier load (a tag the new project no longer
// defines, or one the next user may not read and the server leaves unanswered) is not
// shown by the next load: it starts from "no value yet".
void TstCoreApp::loadForgetsEarlierTagValues()
{
    QFETCH(bool, newVersion);
    downloadProject(7);
    user::TagStateMessage states;
    pEtiketItem_t defined;
    defined.tagId = 100;
    defined.typeCode = 6;
    defined.rawValue[0] = 0x40;
    pEtiketItem_t undefined;
    undefined.tagId = 555;
    undefined.typeCode = 2;
    undefined.rawValue[3] = 7;
    states.setTagData({defined, undefined});
    feed(m_comm, states);
    QCOMPARE(m_comm->tagTable().peek(100)->status, 0);
    QCOMPARE(m_comm->tagTable().peek(555)->status, 0);

    if (newVersion) {
        clock(8);
        step();
        QCOMPARE(m_core->appState(), A_WAITFOR_PROJECTDATA);
        completeDownload(m_archive);
        step(2);
    } else {
        // Read ahead on another thread once the machine starts: expected before it can come.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Definitions read from the cache "));
        m_core->logOff();
        m_core->startStateTimer();
        connectAndLogin(7);
    }
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    for (unsigned long id : {100ul, 555ul})
        QCOMPARE(m_comm->tagTable().peek(id)->status, TagValueTable::NoValueStatus);
    // The defined tag keeps the type its definition gives.
    QCOMPARE(m_comm->tagTable().peek(100)->typeCode, 6u);
    QCOMPARE(m_comm->tagTable().peek(555)->typeCode, 0u);
}

void TstCoreApp::clockDuringDownloadDoesNotRestartIt()
{
    m_core->startStateTimer();
    connectAndLogin(7);
    m_sent.clear();
    clock(7);
    clock(9);
    step();
    QCOMPARE(m_core->appState(), A_WAITFOR_PROJECTDATA);
    QCOMPARE(sent(32), 0);
    completeDownload(m_archive);
    step(2);
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    // What was asked for is what is stored; the newer version reloads next.
    QCOMPARE(m_core->getProjectVersion(), quint64(7));
    clock(9);
    QCOMPARE(m_core->appState(), A_RELOAD_PROJECT);
}

void TstCoreApp::dropDuringDownloadRecoversWithFreshTransfer()
{
    m_core->startStateTimer();
    connectAndLogin(7);
    // One part of a three-part transfer, then the connection drops.
    user::FileTransferMessage stale;
    stale.setResponseType(ProjectDataResponse);
    stale.setFileData("stale bytes");
    stale.setCurrentPartNo(1);
    stale.setTotalPartCount(3);
    feed(m_comm, stale);
    m_comm->onFederateDisconnected();
    // A closed socket starts the recovery at once, without the watchdog.
    QCOMPARE(m_core->appState(), A_CONNECTION_RECOVER);
    QVERIFY(m_comm->valuesStale());
    step();
    connectAndLogin(7);
    QCOMPARE(m_core->appState(), A_WAITFOR_PROJECTDATA);
    completeDownload(m_archive); // part 1 arrives last: a kept stale part would win
    step(2);
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    QCOMPARE(m_core->tags().size(), 1);
}

void TstCoreApp::silentDownloadRecoversAfterSecondExpiry()
{
    m_core->startStateTimer();
    connectAndLogin(7);
    // Socket still up, server silent.
    m_core->onServerConnectionLost();
    QCOMPARE(m_core->appState(), A_WAITFOR_PROJECTDATA);
    QVERIFY(m_comm->isConTimerActive());
    m_core->onServerConnectionLost();
    QCOMPARE(m_core->appState(), A_CONNECTION_RECOVER);
}

// With nothing cached to run, a version that does not load is asked for
// again without limit, each time a little later, until one loads.
void TstCoreApp::missingSettingsFileAskedAgainWithoutLimit()
{
    const QByteArray noSettings = makeArchive(false);
    QSignalSpy notice(m_core, &CoreApp::projectNoticeChanged);
    m_core->startStateTimer();
    connectAndLogin(7);
    QList<int> waits;
    while (waits.size() < 6) {
        completeDownload(noSettings);
        step(); // the failure is taken up
        QVERIFY(lastGuiText(GUI_PROJECT_ERROR).contains(QStringLiteral("TolvarinScada.ini")));
        QVERIFY(m_core->isStateTimerActive());
        const int asked = sent(32);
        int steps = 0;
        while (sent(32) == asked && steps < 200) {
            step();
            ++steps;
        }
        waits << steps;
    }
    QCOMPARE(waits, (QList<int>{9, 11, 13, 15, 17, 19}));
    QVERIFY(!m_core->isProjectLoaded());
    QVERIFY(!notice.isEmpty());
    const QString text = notice.last().first().toString();
    QVERIFY2(text.contains(QStringLiteral("version 7")) && text.contains(QStringLiteral("TolvarinScada.ini")),
             qPrintable(text));

    completeDownload(m_archive);
    step(2);
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    QCOMPARE(m_core->getProjectVersion(), quint64(7));
    QCOMPARE(notice.last().first().toString(), QString());
}

// Folders that loads cut short by a kill or power cut left beside the
// projects go at the next start; a load another client runs meanwhile, and
// anything else, stays.
void TstCoreApp::leftoversOfInterruptedLoadsGoAtStart()
{
    delete m_core;
    m_core = nullptr;
    const QString user = ProjectFolder::rootPath() + QStringLiteral("/op/");
    const auto put = [](const QString &path) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    };
    // A lock as a client writes it, held by a process that has ended.
    QTemporaryDir scratch;
    QByteArray deadLock;
    {
        QLockFile probe(scratch.filePath(QStringLiteral("probe.lock")));
        QVERIFY(probe.tryLock(0));
        QFile file(scratch.filePath(QStringLiteral("probe.lock")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        deadLock = file.readAll();
    }
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    QVERIFY(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    deadLock = QByteArray::number(endedPid) + deadLock.mid(deadLock.indexOf('\n'));

    const QStringList gone{
        QStringLiteral(".Plant-staging-a1B2c3"), // killed before it took its lock
        QStringLiteral(".Plant-staging-d4E5f6"), // killed while it held it
        QStringLiteral(".Plant-old-0123456789abcdef0123456789abcdef"),
        QStringLiteral(".Other-old-fedcba9876543210fedcba9876543210"),
    };
    for (const QString &name : gone)
        put(user + name + QStringLiteral("/pages/p1.sca"));
    put(user + QStringLiteral(".Plant-staging-d4E5f6.lock"));
    {
        QFile lock(user + QStringLiteral(".Plant-staging-d4E5f6.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(deadLock);
    }
    // A load another client runs now holds its lock.
    put(user + QStringLiteral(".Plant-staging-g7H8i9/pages/p1.sca"));
    QLockFile running(user + QStringLiteral(".Plant-staging-g7H8i9.lock"));
    running.setStaleLockTime(0);
    QVERIFY(running.tryLock(0));
    // A project folder another client's swap has just set aside, which it
    // still needs should the swap be rolled back.
    put(user + QStringLiteral(".Plant-old-ffffffffffffffffffffffffffffffff/pages/p1.sca"));
    QLockFile swapping(user + QStringLiteral(".Plant-old-ffffffffffffffffffffffffffffffff.lock"));
    swapping.setStaleLockTime(0);
    QVERIFY(swapping.tryLock(0));
    const QStringList kept{
        QStringLiteral(".Plant-old-ffffffffffffffffffffffffffffffff/pages/p1.sca"),
        QStringLiteral("Plant/TolvarinScada.ini"),
        QStringLiteral(".Plant.definitions-cache"),
        QStringLiteral(".Plant-staging-g7H8i9/pages/p1.sca"),
        QStringLiteral("Plant-staging-j1K2l3/p"), // not a name a load gives
        QStringLiteral(".Plant-old-notahexname/p"),
    };
    for (const QString &name : kept)
        put(user + name);
    // Projects the server names as leftovers are named: their folders are
    // projects, at the start and when another project's cache is cleared.
    const QStringList projects{
        QStringLiteral(".Plant-old-0123456789abcdef0123456789abcdef"),
        QStringLiteral(".Plant-staging-abc123"),
        QStringLiteral(".Plant-staging-abc123.lock"),
    };
    for (const QString &name : projects)
        put(ProjectFolder::projectPath(QStringLiteral("op"), name) + QStringLiteral("TolvarinScada.ini"));
    // A link named as a leftover goes, never what it leads to.
    QTemporaryDir outside;
    put(outside.filePath(QStringLiteral("precious.txt")));
    QVERIFY(
        QFile::link(outside.path(), user + QStringLiteral(".Plant-old-00000000000000000000000000000000")));

    m_core = CoreApp::instance();
    for (const QString &name : gone)
        QVERIFY2(!QFileInfo::exists(user + name), qPrintable(name));
    QVERIFY(!QFileInfo::exists(user + QStringLiteral(".Plant-staging-d4E5f6.lock")));
    QVERIFY(!QFileInfo(user + QStringLiteral(".Plant-old-00000000000000000000000000000000")).isSymLink());
    QVERIFY(QFileInfo::exists(outside.filePath(QStringLiteral("precious.txt"))));
    for (const QString &name : kept)
        QVERIFY2(QFileInfo::exists(user + name), qPrintable(name));
    QVERIFY(QFileInfo::exists(user + QStringLiteral(".Plant-staging-g7H8i9.lock")));
    QVERIFY(QFileInfo::exists(user + QStringLiteral(".Plant-old-ffffffffffffffffffffffffffffffff.lock")));
    const auto projectGone = [&projects] {
        for (const QString &name : projects) {
            if (!QFileInfo::exists(ProjectFolder::projectPath(QStringLiteral("op"), name) +
                                   QStringLiteral("TolvarinScada.ini")))
                return name;
        }
        return QString();
    };
    QCOMPARE(projectGone(), QString());
    m_core->initPaths(QStringLiteral("Plant"));
    m_core->clearCacheFolder();
    QVERIFY(!QFileInfo::exists(user + QStringLiteral("Plant")));
    QCOMPARE(projectGone(), QString());
}

void TstCoreApp::requestedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");
    QTest::newRow("page in new folder") << "pages/new/p2.sca" << true;
    QTest::newRow("climbs out") << "../../../evil.txt" << false;
    QTest::newRow("absolute") << "/tmp/evil.txt" << false;
}

void TstCoreApp::requestedFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, saved);
    downloadProject(7);
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    QSignalSpy failed(m_core, &CoreApp::fileFailed);
    m_comm->requestFile(55, name);
    QCOMPARE(sent(39), 1);
    if (!saved)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("not saved|could not be saved")));
    for (int no : {2, 1}) {
        user::FileTransferMessage part;
        part.setResponseType(FileDataResponse);
        part.setTransactionId(55);
        part.setFileData(no == 1 ? "<pa" : "ge/>");
        part.setCurrentPartNo(no);
        part.setTotalPartCount(2);
        feed(m_comm, part);
    }
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/evil.txt")));
    // Either way the requester is told, once.
    QCOMPARE(ready.size(), saved ? 1 : 0);
    QCOMPARE(failed.size(), saved ? 0 : 1);
    const QList<FileReceiveSlot> files = m_comm->getFileReceiveBuffer();
    if (!saved) {
        QCOMPARE(failed.first().first().toLongLong(), 55);
        QVERIFY(failed.first().at(1).toString().contains(name));
        QVERIFY(files.isEmpty()); // ended: it may be asked for again
        return;
    }
    QCOMPARE(ready.first().first().toLongLong(), 55);
    QFile f(m_core->projectFolder() + name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("<page/>"));
    // The record stays (asked once), without its bytes.
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first().fileName, name);
    QVERIFY(files.first().data.isComplete());
    QVERIFY(files.first().data.data().isEmpty());
}

// While the server's newer version does not load, a page of the version
// shown asks for a file: the server answers with its own version's file,
// which is not kept in the folder of the version shown (it would pass for
// that version's file from then on).
void TstCoreApp::fileOfAVersionNotShownIsNotKept()
{
    downloadProject(7);
    clock(8);
    step();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    completeDownload(makeArchive(false));
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    QVERIFY(m_comm->projectBehind());
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    QSignalSpy failed(m_core, &CoreApp::fileFailed);
    m_comm->requestFile(58, QStringLiteral("pages/p5.sca"));
    user::FileTransferMessage part;
    part.setResponseType(FileDataResponse);
    part.setTransactionId(58);
    part.setFileData("<page/>");
    part.setCurrentPartNo(1);
    part.setTotalPartCount(1);
    feed(m_comm, part);
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(ready.size(), 0);
    QVERIFY2(failed.first().at(1).toString().contains(QStringLiteral("version 8")),
             qPrintable(failed.first().at(1).toString()));
    QVERIFY(!QFile::exists(m_core->projectFolder() + QStringLiteral("pages/p5.sca")));
}

// A file completed by a received frame is announced once that frame's step is
// over: a page built with it lets the event loop in, which no step may do.
void TstCoreApp::fileArrivedInAFrameIsAnnouncedAfterItsStep()
{
    downloadProject(7);
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    m_comm->requestFile(57, QStringLiteral("pages/p4.sca"));
    user::FileTransferMessage part;
    part.setResponseType(FileDataResponse);
    part.setTransactionId(57);
    part.setFileData("<page/>");
    part.setCurrentPartNo(1);
    part.setTotalPartCount(1);
    int readyInStep = -1;
    vorn::core::WorkSlicer frame("received frame", [&] {
        feed(m_comm, part);
        readyInStep = ready.size();
        return false;
    });
    frame.finish();
    QCOMPARE(readyInStep, 0);
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(ready.first().first().toLongLong(), 57);
}

// A file whose parts are refused ends its request: the requester is told why,
// later parts of it are dropped.
void TstCoreApp::refusedFileIsAnnouncedAsFailed()
{
    const QString reason = QStringLiteral("The file pages/p3.sca from the server arrived broken; refused.");
    downloadProject(7);
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    QSignalSpy failed(m_core, &CoreApp::fileFailed);
    m_comm->requestFile(56, QStringLiteral("pages/p3.sca"));
    user::FileTransferMessage part;
    part.setResponseType(FileDataResponse);
    part.setTransactionId(56);
    part.setFileData("<page/>");
    part.setCurrentPartNo(3);
    part.setTotalPartCount(2);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(reason));
    feed(m_comm, part);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toLongLong(), 56);
    QCOMPARE(failed.first().at(1).toString(), reason);
    // A late good part of the ended request completes nothing.
    for (int no : {1, 2}) {
        part.setFileData("<p/>");
        part.setCurrentPartNo(no);
        feed(m_comm, part);
    }
    QCOMPARE(ready.size(), 0);
    QCOMPARE(failed.size(), 1);
}

// Parts cut off with the connection never come: every file still on its way
// is announced as failed when the connection is lost; one already saved is not.
void TstCoreApp::connectionLossFailsFilesOnTheirWay()
{
    InstantSettings::instance()->setServerIp(QStringLiteral("127.0.0.1:70000"));
    downloadProject(7);
    m_core->setStepInterval(3600 * 1000);
    QSignalSpy failed(m_core, &CoreApp::fileFailed);
    m_comm->requestFile(57, QStringLiteral("pages/half.sca"));
    m_comm->requestFile(58, QStringLiteral("pages/whole.sca"));
    m_comm->requestTrendData(59, ReportQueryData());
    user::FileTransferMessage part;
    part.setResponseType(FileDataResponse);
    part.setFileData("<page/>");
    part.setTotalPartCount(2);
    part.setTransactionId(57);
    part.setCurrentPartNo(1);
    feed(m_comm, part);
    part.setTotalPartCount(1);
    part.setTransactionId(58);
    feed(m_comm, part);
    const QString reason = QStringLiteral("The connection ended before the file pages/half.sca arrived.");
    QTest::ignoreMessage(QtWarningMsg, qPrintable(reason));
    m_comm->onFederateDisconnected();
    QCOMPARE(m_core->appState(), A_CONNECTION_RECOVER);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toLongLong(), 57);
    QCOMPARE(failed.first().at(1).toString(), reason);
    // A trend answer on its way is ended the same way.
    const TrendAnswer trend = m_comm->takeTrendAnswer(59);
    QCOMPARE(trend.state, TrendAnswer::Refused);
    QCOMPARE(trend.refusal, QStringLiteral("The connection ended before the trend answer came."));
}

// A request made while no login is accepted, or while a lost one is being
// given up, goes to no server and no later session answers it: it fails at
// once, after the caller has returned, and only once.
void TstCoreApp::fileRequestedOutsideASessionFails_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("never connected") << "idle";
    QTest::newRow("login pending") << "login";
    QTest::newRow("connection closed") << "closed";
    QTest::newRow("server silent") << "silent";
}

void TstCoreApp::fileRequestedOutsideASessionFails()
{
    QFETCH(QString, when);
    InstantSettings::instance()->setServerIp(QStringLiteral("127.0.0.1:70000"));
    if (when == QLatin1String("login")) {
        m_comm->setConState(E_CLINETSTATE_CONNECTION_ACCEPTED);
    } else if (when != QLatin1String("idle")) {
        downloadProject(7);
        m_core->setStepInterval(3600 * 1000);
        if (when == QLatin1String("closed"))
            m_comm->onFederateDisconnected();
        else
            m_core->onServerConnectionLost();
        QCOMPARE(m_core->appState(), A_CONNECTION_RECOVER);
    }
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    QSignalSpy failed(m_core, &CoreApp::fileFailed);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("pages/p9.sca was not requested")));
    const int asked = sent(39);
    m_comm->requestFile(80, QStringLiteral("pages/p9.sca"));
    QCOMPARE(sent(39), asked);
    QCOMPARE(failed.size(), 0); // the caller has not finished its own bookkeeping yet
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toLongLong(), 80);
    QVERIFY(failed.first().at(1).toString().contains(QStringLiteral("pages/p9.sca")));
    for (const FileReceiveSlot &file : m_comm->getFileReceiveBuffer())
        QVERIFY(file.transactionNo != 80);
    m_comm->onFederateDisconnected(); // a later loss has nothing of it left to fail
    QCoreApplication::processEvents();
    QCOMPARE(failed.size(), 1);
    QCOMPARE(ready.size(), 0);

    // A trend asked for then is not sent either; its requester learns why at its next look.
    QTest::ignoreMessage(QtWarningMsg,
                         "The trend request was not sent: the client is not logged in to the server.");
    const int trendsAsked = sent(user::TagTrendRequestMessage::MessageId);
    m_comm->requestTrendData(81, ReportQueryData());
    QCOMPARE(sent(user::TagTrendRequestMessage::MessageId), trendsAsked);
    const TrendAnswer trend = m_comm->takeTrendAnswer(81);
    QCOMPARE(trend.state, TrendAnswer::Refused);
    QVERIFY(trend.refusal.contains(QStringLiteral("not logged in")));
}

void TstCoreApp::componentPackage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("kept");   // saved in "components"
    QTest::addColumn<bool>("loaded"); // in the store and announced as ready
    QTest::addColumn<QString>("warning");
    QTest::newRow("package") << "pump.comx" << QByteArray("<Component><Uid>u7</Uid></Component>") << true
                             << true << QString();
    QTest::newRow("outside the folder")
        << "../pump.comx" << QByteArray("<Component/>") << false << false << "Component package refused";
    QTest::newRow("not a package name")
        << "pump.xml" << QByteArray("<Component/>") << false << false << "Component package refused";
    QTest::newRow("broken package") << "broken.comx" << QByteArray("not xml") << true << false
                                    << "could not be loaded";
}

void TstCoreApp::componentPackage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, payload);
    QFETCH(bool, kept);
    QFETCH(bool, loaded);
    QFETCH(QString, warning);
    downloadProject(7);
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    QSignalSpy failed(m_core, &CoreApp::fileFailed);
    m_comm->requestFile(60, QStringLiteral("req_comx_file_x"));
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    if (name == QLatin1String("broken.comx"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not a valid package")));
    user::FileTransferMessage p;
    p.setResponseType(ComxDataResponse);
    p.setTransactionId(60);
    p.setFileName(name);
    p.setFileData(payload);
    p.setCurrentPartNo(1);
    p.setTotalPartCount(1);
    const int before = ComponentLoader::instance()->componentsData().size();
    feed(m_comm, p);
    QTRY_COMPARE(ready.size() + failed.size(), 1);
    QCOMPARE(ready.size(), loaded ? 1 : 0);
    QCOMPARE(ComponentLoader::instance()->componentsData().size(), before + (loaded ? 1 : 0));
    QCOMPARE(QFile::exists(m_core->projectFolder() + QStringLiteral("components/") + name), kept);
}

// A package is decoded once its frame's handling is over, off the GUI thread; a newer
// copy of the same file arriving meanwhile supersedes it, and both requests are told
// once the newer is in.
void TstCoreApp::componentPackageDecodedAfterItsFrame()
{
    downloadProject(7);
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    QSignalSpy failed(m_core, &CoreApp::fileFailed);
    m_comm->requestFile(61, QStringLiteral("req_comx_file_big"));
    m_comm->requestFile(62, QStringLiteral("req_comx_file_big"));
    const auto part = [](qint64 transaction, const QString &name) {
        user::FileTransferMessage p;
        p.setResponseType(ComxDataResponse);
        p.setTransactionId(transaction);
        p.setFileName(QStringLiteral("big.comx"));
        // Pictures of many kilobytes each: a package of several megabytes.
        QString images;
        for (int i = 0; i < 32; ++i)
            images += QStringLiteral("<ImageData Index=\"%1\" Suffix=\"png\">%2</ImageData>")
                          .arg(i)
                          .arg(QString::fromLatin1(QByteArray(96 * 1024, char('A' + i)).toBase64()));
        p.setFileData(
            QStringLiteral("<Component><Name>%1</Name><Uid>big</Uid><ImageList>%2</ImageList></Component>")
                .arg(name, images)
                .toUtf8());
        p.setCurrentPartNo(1);
        p.setTotalPartCount(1);
        return p;
    };
    ComponentLoader *store = ComponentLoader::instance();
    bool probeRan = false; // queued ahead of anything the worker posts
    QMetaObject::invokeMethod(
        this, [&] { probeRan = true; }, Qt::QueuedConnection);
    user::FileTransferMessage older = part(61, QStringLiteral("Big"));
    feed(m_comm, older);
    QVERIFY(!store->checkComponent(QStringLiteral("big"))); // not inside the frame's handling
    user::FileTransferMessage newer = part(62, QStringLiteral("Big mk2"));
    feed(m_comm, newer);
    QCOMPARE(ready.size(), 0);
    QTRY_COMPARE(ready.size(), 2);
    QVERIFY(probeRan);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(ready.at(0).first().toLongLong(), 61);
    QCOMPARE(ready.at(1).first().toLongLong(), 62);
    int copies = 0;
    for (ScadaComponentData *component : store->componentsData()) {
        if (component->uid() == QLatin1String("big")) {
            ++copies;
            QCOMPARE(component->name(), QStringLiteral("Big mk2"));
            QCOMPARE(component->images().size(), 32);
            QCOMPARE(*component->images().at(31)->data, QByteArray(96 * 1024, char('A' + 31)));
        }
    }
    QCOMPARE(copies, 1);
    QVERIFY(!store->isDecoding());
}

void TstCoreApp::failedWriteIsAnnouncedAsFailed()
{
    downloadProject(7);
    // A folder stands where the file should go.
    QVERIFY(QFile::remove(m_core->projectFolder() + QStringLiteral("pages/p1.sca")));
    QVERIFY(QDir().mkpath(m_core->projectFolder() + QStringLiteral("pages/p1.sca/inside")));
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    QSignalSpy failed(m_core, &CoreApp::fileFailed);
    m_comm->requestFile(70, QStringLiteral("pages/p1.sca"));
    user::FileTransferMessage p;
    p.setResponseType(FileDataResponse);
    p.setTransactionId(70);
    p.setFileData("data");
    p.setCurrentPartNo(1);
    p.setTotalPartCount(1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be written")));
    QTest::ignoreMessage(QtWarningMsg,
                         "The file pages/p1.sca from the server could not be saved in the project folder.");
    feed(m_comm, p);
    QCOMPARE(ready.size(), 0);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toLongLong(), 70);
}

// A step lets events run after it changes what the window shows; what runs
// there (a log off, the connection ending) must not be undone by the rest of
// the step: a logged-off client stays stopped, a lost login asks for nothing.
void TstCoreApp::stepOvertakenWhileYielding_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("guiState"); // the step's yield that the event meets
    QTest::newRow("log off as a new version is asked for") << "reload" << int(GUI_REQUESTING_PROJECT_AGAIN);
    QTest::newRow("log off as a broken version is asked again")
        << "retry" << int(GUI_REQUESTING_PROJECT_AGAIN);
    QTest::newRow("connection ends as the login is accepted") << "login" << int(GUI_AUTHENTICATED);
}

void TstCoreApp::stepOvertakenWhileYielding()
{
    QFETCH(QString, when);
    QFETCH(int, guiState);
    const bool logOff = when != QLatin1String("login");
    if (when == QLatin1String("reload"))
        downloadProject(7);
    // Posted: it runs in the step's own event pass.
    connect(m_core, &CoreApp::guiStateChanged, this, [this, guiState, logOff](GuiStates s) {
        if (int(s) != guiState)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, logOff] {
                if (logOff) {
                    m_core->logOff();
                    return;
                }
                m_comm->setConState(E_CLINETSTATE_DISCONNECTED);
                m_core->onConnectionEnded();
            },
            Qt::QueuedConnection);
    });
    m_sent.clear();
    if (when == QLatin1String("reload")) {
        clock(8);
        step();
    } else if (when == QLatin1String("retry")) {
        m_core->startStateTimer();
        connectAndLogin(7);
        completeDownload(makeArchive(false));
        // Asked again on the schedule; the log off comes in the pass after.
        const int asked = sent(32);
        for (int i = 0; i < 50 && sent(32) == asked; ++i)
            step();
        QCOMPARE(sent(32), asked + 1);
        QCoreApplication::processEvents();
    } else {
        m_core->startStateTimer();
        connectAndLogin(7);
    }
    if (logOff) {
        QVERIFY2(!m_core->isStateTimerActive(), "the state machine runs again after a log off");
        QCOMPARE(m_core->appState(), A_CONNECTION_SETUP);
    } else {
        QCOMPARE(sent(32), 0);
        QCOMPARE(m_core->appState(), A_CONNECTION_RECOVER);
    }
}

void TstCoreApp::badVersionKeepsRunningProject_data()
{
    // How the download of the new version is broken: a whole archive, or the
    // good archive's first two thirds with a raw third part, or one part
    // announcing a transfer of absurdly many parts.
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QByteArray>("rawLastPart");
    QTest::addColumn<int>("partCount");
    QTest::addColumn<QStringList>("says"); // the cause and the bound passed

    const QByteArray third = m_archive.mid(2 * ((m_archive.size() + 2) / 3));
    QByteArray badStream = qCompress(third, 1);
    badStream.replace(6, 8, QByteArray(8, '\xff'));
    QByteArray lyingSize = qCompress(third, 1);
    lyingSize[0] = char(0x01); // announces 16 MB more than it holds
    const QString announced = QString::number(0x01000000 + third.size());
    QByteArray outside = m_archive;
    {
        QDataStream stream(&outside, QIODevice::Append);
        stream << QStringLiteral("/../evil.txt") << qCompress(QByteArray("x"));
    }
    QByteArray bomb = m_archive; // a good project plus 80 MB of zeros, about 100 kB
    {
        QDataStream stream(&bomb, QIODevice::Append);
        stream << QStringLiteral("/zeros.bin") << qCompress(QByteArray(80 * 1024 * 1024, '\0'), 9);
    }

    const QByteArray none;
    QTest::newRow("corrupt zlib stream in a part")
        << m_archive << badStream << 3 << QStringList{"part 3 of 3", "does not unpack"};
    QTest::newRow("size word of a part lies")
        << m_archive << lyingSize << 3 << QStringList{"part 3 of 3", announced + " bytes"};
    QTest::newRow("absurd part count") << m_archive << none << BinaryData::MaxPartCount + 1
                                       << QStringList{QString::number(BinaryData::MaxPartCount)};
    QTest::newRow("no settings file") << makeArchive(false) << none << 3 << QStringList{"TolvarinScada.ini"};
    QTest::newRow("definitions cut off")
        << makeArchive(true, Definitions::Cut) << none << 3 << QStringList{"defs.xml does not parse"};
    QTest::newRow("definitions not UTF-8")
        << makeArchive(true, Definitions::InvalidUtf8) << none << 3 << QStringList{"defs.xml does not parse"};
    QTest::newRow("definitions nested too deep") << makeArchive(true, Definitions::DeepNesting) << none << 3
                                                 << QStringList{"defs.xml does not parse", "256 levels"};
    QTest::newRow("unpacks far beyond its size")
        << bomb << none << 3 << QStringList{"zeros.bin", QStringLiteral("%1 MB").arg(64)};
    QTest::newRow("file name leads outside the folder")
        << outside << none << 3 << QStringList{"/../evil.txt", "outside"};
}

void TstCoreApp::badVersionKeepsRunningProject()
{
    QFETCH(QByteArray, archive);
    QFETCH(QByteArray, rawLastPart);
    QFETCH(int, partCount);
    QFETCH(QStringList, says);
    downloadProject(7);
    const QString folder = m_core->projectFolder();
    const QString onlyInCache = folder + QStringLiteral("keep.txt");
    QVERIFY(QFile(onlyInCache).open(QIODevice::WriteOnly));
    const QStringList besideBefore =
        QDir(folder + QStringLiteral("..")).entryList(QDir::AllEntries | QDir::Hidden);
    QSignalSpy unload(m_core, &CoreApp::unloadProjectRequested);
    QSignalSpy settingsRead(m_core, &CoreApp::projectSettingsRead);
    m_sent.clear();
    clock(8);
    step(); // the new version is asked for; the pages stay meanwhile
    QCOMPARE(sent(32), 1);
    QCOMPARE(unload.size(), 0);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    if (partCount != 3) {
        RawPart part(qCompress(archive), 1, partCount);
        feed(m_comm, part);
    } else if (rawLastPart.isEmpty()) {
        completeDownload(archive);
    } else {
        const int size = (archive.size() + 2) / 3;
        for (int no = 1; no <= 2; ++no) {
            RawPart part(qCompress(archive.mid((no - 1) * size, size)), no, 3);
            feed(m_comm, part);
        }
        RawPart last(rawLastPart, 3, 3);
        feed(m_comm, last);
    }
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    const QString shown = lastGuiText(GUI_PROJECT_ERROR);
    for (const QString &part : says)
        QVERIFY2(shown.contains(part, Qt::CaseInsensitive), qPrintable(shown));

    // The running project keeps running and polling, its cache untouched;
    // nothing of the refused attempt is left beside it.
    QVERIFY(m_core->isProjectLoaded());
    QCOMPARE(unload.size(), 0);
    QCOMPARE(settingsRead.size(), 0);
    QVERIFY(m_comm->isConTimerActive());
    QVERIFY(QFile::exists(onlyInCache));
    QCOMPARE(QDir(folder + QStringLiteral("..")).entryList(QDir::AllEntries | QDir::Hidden), besideBefore);
    QCOMPARE(ProjectSettings::instance()->projectVersion(), quint64(7));
    QCOMPARE(m_core->getProjectVersion(), quint64(7));
    QCOMPARE(m_core->getTagChannelItemModel()->getTagNameWithID(100), QStringLiteral("Level"));

    // Asked again on the recovery schedule, and a good download then
    // replaces the project, its cache and its version.
    step(CoreApp::FirstRecoverSteps);
    QCOMPARE(sent(32), 1);
    step();
    QCOMPARE(sent(32), 2);
    completeDownload(m_archive);
    step(2);
    QTRY_COMPARE(settingsRead.size(), 1);
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    QCOMPARE(unload.size(), 1);
    QVERIFY(!QFile::exists(onlyInCache));
    QVERIFY(QFile::exists(folder + QStringLiteral("pages/p1.sca")));
    QCOMPARE(ProjectSettings::instance()->projectVersion(), quint64(8));
    QCOMPARE(QDir(folder + QStringLiteral("..")).entryList(QDir::AllEntries | QDir::Hidden), besideBefore);
}

void TstCoreApp::settingsReadOfARunningProjectLeavesItRunning_data()
{
    QTest::addColumn<bool>("running");  // a project runs when the new version comes
    QTest::addColumn<bool>("asFolder"); // the settings file's name is taken by a folder
    QTest::newRow("first load, file missing") << false << false;
    QTest::newRow("running, file missing") << true << false;
    QTest::newRow("running, a folder in its place") << true << true;
}

// A downloaded version without a readable project settings file: the window's error
// state says so with the file's place in the project folder, and a running project
// keeps running, its record as it was, until a version that loads comes.
void TstCoreApp::settingsReadOfARunningProjectLeavesItRunning()
{
    QFETCH(bool, running);
    QFETCH(bool, asFolder);
    QByteArray archive = makeArchive(false);
    if (asFolder) {
        QDataStream stream(&archive, QIODevice::Append);
        stream << QStringLiteral("/TolvarinScada.ini/stray.txt") << qCompress(QByteArray("x"));
    }
    ProjectInformation before;
    if (running) {
        downloadProject(7);
        before = m_core->proInfo();
        QVERIFY(before.EtiketFile.endsWith(QStringLiteral("defs.xml")));
    }
    QSignalSpy unload(m_core, &CoreApp::unloadProjectRequested);
    QSignalSpy notice(m_core, &CoreApp::projectNoticeChanged);
    m_gui.clear();
    if (running) {
        clock(8);
        step(); // the new version is asked for
    } else {
        m_core->startStateTimer();
        connectAndLogin(8);
    }
    QCOMPARE(m_core->appState(), A_WAITFOR_PROJECTDATA);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    completeDownload(archive);
    step(2);
    const QString settings = m_core->projectFolder() + QStringLiteral("TolvarinScada.ini");
    const QString expected = asFolder ? QStringLiteral("Project information \n cannot be read ! : \n %1")
                                      : QStringLiteral("Project information \n not found ! : \n %1");
    QTRY_COMPARE(lastGuiText(GUI_PROJECT_ERROR), expected.arg(settings));
    QTRY_VERIFY(!notice.isEmpty());
    const QString told = notice.last().first().toString();
    QVERIFY2(told.contains(QStringLiteral("version 8")), qPrintable(told));
    QCOMPARE(unload.size(), 0);
    QCOMPARE(m_core->isProjectLoaded(), running);
    if (running) {
        QCOMPARE(m_core->appState(), A_RUNNING);
        QCOMPARE(m_core->getProjectVersion(), quint64(7));
        QCOMPARE(m_core->proInfo().EtiketFile, before.EtiketFile);
        QCOMPARE(m_core->proInfo().ProjectFolder, before.ProjectFolder);
        QCOMPARE(m_core->getTagChannelItemModel()->getTagNameWithID(100), QStringLiteral("Level"));
    }
}

void TstCoreApp::failedVersionIsAskedForOnRecoverySchedule()
{
    downloadProject(7);
    m_sent.clear();
    clock(8);
    step();
    // Each refused download waits a little longer than the one before; the
    // client never gives up while it has a project to run.
    QList<int> waits;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    while (waits.size() < 5) {
        completeDownload(QByteArray(300, 'x')); // not an archive
        QVERIFY(lastGuiText(GUI_PROJECT_ERROR).contains(QStringLiteral("could not be unpacked")));
        QTRY_COMPARE(m_core->appState(), A_RUNNING);
        const int asked = sent(32);
        int steps = 0;
        while (sent(32) == asked && steps < 200) {
            step();
            ++steps;
        }
        waits << steps;
    }
    QCOMPARE(waits, (QList<int>{9, 11, 13, 15, 17}));
    QVERIFY(m_core->isProjectLoaded());
    QVERIFY(m_core->isStateTimerActive());
    // Another version announced meanwhile is asked for at once.
    completeDownload(QByteArray(300, 'x'));
    const int asked = sent(32);
    clock(8); // the failed one: left to the schedule
    QCOMPARE(sent(32), asked);
    clock(9);
    step();
    QCOMPARE(sent(32), asked + 1);
    completeDownload(m_archive);
    step(2);
    QTRY_COMPARE(m_core->getProjectVersion(), quint64(9));
    QCOMPARE(ProjectSettings::instance()->projectVersion(), quint64(9));
}

void TstCoreApp::sessionChangeDuringDefinitionsReadDropsTheLoad()
{
    downloadProject(7);
    m_core->logOff();
    // What the window is told, in order: a load may build pages only from a
    // page list read after the last unload.
    QStringList events;
    connect(m_core, &CoreApp::unloadProjectRequested, this, [&] { events << "unload"; });
    connect(m_core, &CoreApp::projectSettingsRead, this, [&] { events << "settings"; });
    connect(m_core, &CoreApp::guiStateChanged, this, [&](GuiStates s) {
        if (s == GUI_PROJECT_LOADED)
            events << "loaded";
    });
    // Once the definitions are being read, log out and in again (the window
    // unloads its pages on a log out).
    bool switched = false;
    const auto connection = connect(m_core, &CoreApp::progressRange, this, [&] {
        if (switched)
            return;
        switched = true;
        QTimer::singleShot(0, this, [&] {
            m_core->logOff();
            events << "unload";
            m_core->startStateTimer();
            connectAndLogin(7);
        });
    });
    m_core->startStateTimer();
    connectAndLogin(7); // the cached project: its definitions are read
    QTRY_VERIFY(switched);
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    // The dropped read has ended (it deletes itself once its worker is done).
    QTRY_VERIFY(m_core->findChildren<DefinitionsReader *>().isEmpty());
    disconnect(connection);
    const QStringList afterLastUnload = events.mid(events.lastIndexOf(QStringLiteral("unload")) + 1);
    QCOMPARE(afterLastUnload, (QStringList{"settings", "loaded"}));
    QCOMPARE(events.count(QStringLiteral("loaded")), 1);
    QCOMPARE(m_core->tags().size(), 1);
    QVERIFY(m_core->isProjectLoaded());
}

void TstCoreApp::connectionEndsLeadToRecovery_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("running") << "running";
    QTest::newRow("during the first handshake") << "handshake";
    QTest::newRow("after the greeting") << "greeting";
}

void TstCoreApp::connectionEndsLeadToRecovery()
{
    QFETCH(QString, when);
    // Ports beyond 65535 are refused at once: no real attempts are made.
    InstantSettings::instance()->setServerIp(QStringLiteral("127.0.0.1:70000"));
    if (when == QLatin1String("running")) {
        downloadProject(7);
        m_core->setStepInterval(3600 * 1000);
    } else {
        m_core->startStateTimer();
        step(); // connecting
        m_comm->onFederateConnected();
        if (when == QLatin1String("handshake"))
            step(); // the machine saw the pending connection, or not: both must recover
        else
            clock(7); // the greeting restarts the watchdog, nothing else
    }
    m_gui.clear();
    m_comm->onFederateDisconnected(); // the server closes
    QCOMPARE(m_core->appState(), A_CONNECTION_RECOVER);
    QVERIFY(m_core->isStateTimerActive());
    QVERIFY(guiStates().contains(GUI_CONNECTION_LOST));
    // The schedule goes on: attempts, never the give-up.
    step(2 * CoreApp::GiveUpSteps);
    QVERIFY(!guiStates().contains(GUI_SERVER_NOT_RESPONDING));
    QVERIFY(guiStates().count(GUI_CONNECTING) >= 3);
    QVERIFY(m_core->isStateTimerActive());
}

void TstCoreApp::autoLoginRetriesRefusals_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("refused login") << true;
    QTest::newRow("version error") << false;
}

void TstCoreApp::autoLoginRetriesRefusals()
{
    QFETCH(bool, refused);
    InstantSettings::instance()->setServerIp(QStringLiteral("127.0.0.1:70000"));
    m_core->setRetryRefusals(true);
    m_core->startStateTimer();
    m_comm->setConState(E_CLINETSTATE_CONNECTION_PENDING);
    step();
    user::ConnectionAcceptedMessage accepted;
    accepted.setVornApiVersion(refused ? 105 : 104);
    m_comm->onFederateAccepted();
    feed(m_comm, accepted);
    step();
    if (refused) {
        user::UserAuthAcceptMessage answer;
        answer.setAuthState(false);
        feed(m_comm, answer);
        step();
    }
    const int why = refused ? GUI_LOGIN_ERROR : GUI_VERSION_ERROR;
    QCOMPARE(guiStates().last(), why); // shown
    QVERIFY(m_core->isStateTimerActive());
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_DISCONNECTED);
    const int attempts = guiStates().count(GUI_CONNECTING);
    step(CoreApp::FirstRecoverSteps); // the refusal stays on screen for the wait
    QCOMPARE(guiStates().last(), why);
    step(3);
    QVERIFY(guiStates().count(GUI_CONNECTING) > attempts); // tried again
    QVERIFY(m_core->isStateTimerActive());
    m_core->setRetryRefusals(false);
}

namespace {

// The debug lines of the definitions reads, counted while it lives.
class ReadLog
{
public:
    ReadLog()
    {
        s_log = this;
        m_previous = qInstallMessageHandler(&ReadLog::handle);
    }
    ~ReadLog()
    {
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    int count(const QString &start) const
    {
        int n = 0;
        for (const QString &line : m_lines)
            n += line.startsWith(start) ? 1 : 0;
        return n;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        s_log->m_lines << text;
        s_log->m_previous(type, context, text);
    }
    static ReadLog *s_log;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

ReadLog *ReadLog::s_log = nullptr;

} // namespace

void TstCoreApp::readAheadUsedOnlyForTheProjectNamed_data()
{
    QTest::addColumn<QString>("project"); // as the server names it at the login
    QTest::addColumn<quint64>("version");
    QTest::addColumn<QString>("change"); // made to the cache after the read ahead began
    QTest::addColumn<QString>("tag");    // the tag the loaded project must show
    QTest::addColumn<bool>("used");
    QTest::newRow("the project and version read ahead") << "Plant" << quint64(7) << ""
                                                        << "Level" << true;
    QTest::newRow("another version") << "Plant" << quint64(8) << ""
                                     << "Level" << false;
    QTest::newRow("another cached project") << "Other" << quint64(7) << ""
                                            << "Flow" << false;
    QTest::newRow("definitions file changed") << "Plant" << quint64(7) << "file"
                                              << "Level 2" << false;
    QTest::newRow("no copy of the definitions") << "Plant" << quint64(7) << "copy"
                                                << "Level" << false;
}

void TstCoreApp::readAheadUsedOnlyForTheProjectNamed()
{
    QFETCH(QString, project);
    QFETCH(quint64, version);
    QFETCH(QString, change);
    QFETCH(QString, tag);
    QFETCH(bool, used);
    // Two cached projects of version 7; "Plant" was loaded last.
    const QByteArray plant = m_archive;
    m_archive = makeArchive(true, Definitions::Good, QStringLiteral("Flow"));
    m_core->startStateTimer();
    connectAndLogin(7, QStringLiteral("Other"));
    completeDownload(m_archive);
    step(2);
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    m_core->logOff();
    m_archive = plant;
    downloadProject(7);
    const QString plantFolder = m_core->projectFolder();
    m_core->logOff();
    QCOMPARE(readersLeft(), 0);

    if (change == QLatin1String("copy"))
        QVERIFY(QFile::remove(DefinitionsCache::pathFor(plantFolder)));
    ReadLog log;
    m_core->startStateTimer();
    QCOMPARE(log.count(QStringLiteral("Reading ahead the definitions of Plant")), change == "copy" ? 0 : 1);
    if (change == QLatin1String("file")) {
        // Changed once the read ahead has its records: they no longer fit the file.
        QTRY_VERIFY(readersLeft() == 1 && m_core->findChild<DefinitionsReader *>()->hasEnded());
        QFile defs(plantFolder + QStringLiteral("defs.xml"));
        QVERIFY(defs.open(QIODevice::ReadWrite));
        const QByteArray text = defs.readAll().replace("[Level]", "[Level 2]"); // the name's CDATA
        defs.resize(0);
        defs.seek(0);
        defs.write(text);
        defs.close();
    }
    connectAndLogin(version, project);
    if (version != 7) {
        QCOMPARE(m_core->appState(), A_WAITFOR_PROJECTDATA);
        QCOMPARE(readersLeft(), 0); // freed before the download
        completeDownload(m_archive);
        step(2);
    }
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    QCOMPARE(int(m_core->tags().size()), 1);
    QCOMPARE(m_core->tags().front().Name, tag);
    QCOMPARE(m_comm->tagTable().peek(100)->typeCode, 6u);
    QTRY_COMPARE(readersLeft(), 0);
    // Used: the copy was read once, ahead; the load read nothing itself.
    if (used)
        QCOMPARE(log.count(QStringLiteral("Definitions read from the cache")), 1);

    // Handed over once: the next login reads the file as it is then.
    m_core->logOff();
    QFile defs(m_core->projectFolder() + QStringLiteral("defs.xml"));
    QVERIFY(defs.open(QIODevice::ReadWrite));
    const QByteArray text = defs.readAll().replace("[" + tag.toUtf8() + "]", "[Again]");
    defs.resize(0);
    defs.seek(0);
    defs.write(text);
    defs.close();
    m_core->startStateTimer();
    connectAndLogin(version, project);
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    QCOMPARE(m_core->tags().front().Name, QStringLiteral("Again"));
}

void TstCoreApp::readAheadFreedWhenTheLoginEnds_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("log off") << "log off";
    QTest::newRow("login refused") << "refused";
    QTest::newRow("version error") << "version";
}

void TstCoreApp::readAheadFreedWhenTheLoginEnds()
{
    QFETCH(QString, end);
    downloadProject(7);
    m_core->logOff();
    m_core->startStateTimer();
    QCOMPARE(readersLeft(), 1);
    if (end == QLatin1String("log off")) {
        m_core->logOff();
    } else {
        m_comm->setConState(end == QLatin1String("refused") ? E_CLINETSTATE_AUTH_REJECTED
                                                            : E_CLINETSTATE_VERSION_ERROR);
        step();
    }
    // Stopped and freed at once, whether or not its worker had ended.
    QCOMPARE(readersLeft(), 0);
    // The next login reads ahead again and loads.
    m_core->logOff();
    m_core->startStateTimer();
    QCOMPARE(readersLeft(), 1);
    connectAndLogin(7);
    QTRY_COMPARE(m_core->appState(), A_RUNNING);
    QCOMPARE(m_core->tags().front().Name, QStringLiteral("Level"));
}

void TstCoreApp::recordOfLastProjectsNamesNoUserFolder()
{
    // The record of the projects logins last loaded is written once a
    // project loads; a user whose name reads like that record still gets a
    // project folder.
    downloadProject(7);
    m_core->logOff();
    InstantSettings::instance()->setUserName(QStringLiteral(".last-projects"));
    downloadProject(7);
    QVERIFY(m_core->isProjectLoaded());
    QCOMPARE(m_core->tags().front().Name, QStringLiteral("Level"));
}

QTEST_MAIN(TstCoreApp)
#include "tst_coreapp.moc"
