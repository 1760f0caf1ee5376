#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "coretestenv.h"

#include "QorvexApi/message/message.h"
#include "QorvexApi/user/messages.h"
#include "support/simserverfixture.h"
#include "support/simsession.h"
#include "userstore.h"

#include <QScopeGuard>
#include <QtTest>

using namespace vorn::ruvo;

// The client core against the simulated server in this process, over real
// TLS on loopback, with the demo project and its users. Timings are shortened
// (steps of 20 ms, a 1 s watchdog where silence is tested).
class TstCoreIntegration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loginAsEachDemoUser_data();
    void loginAsEachDemoUser();
    void pollsEveryTypeCode();
    void writeAndReadBack_data();
    void writeAndReadBack();
    void refusedLogin();
    void noPasswordInAnyLogLine();
    void apiVersionErrorThenLoginSucceeds();
    void silentServerRecoversOnAlternatePort();
    void slowLoginAfterADropGetsThrough();
    void dropDuringDownloadCompletesProject();
    void versionBumpReloads();
    void reportAnswerOfUnloadedProjectDropped_data();
    void reportAnswerOfUnloadedProjectDropped();
    void reportQueryOfLoggedOffSessionEnds();
    void badNewVersionLeavesProjectRunning_data();
    void badNewVersionLeavesProjectRunning();
    void failedDownloadLeavesNothingForTheNext_data();
    void failedDownloadLeavesNothingForTheNext();
    void brokenFileLeavesNothingForTheNext_data();
    void brokenFileLeavesNothingForTheNext();

private:
    void login(const QString &user, const QString &password);
    bool waitRunning(int timeoutMs = TestWait::Ms);
    int sent(int id) const { return m_sent.count(id); }

    std::unique_ptr<CoreTestEnv> m_env;
    std::unique_ptr<tvtest::SimServerFixture> m_sim;
    int m_port = 0;
    CoreApp *m_core = nullptr;
    Comm *m_comm = nullptr;
    QList<int> m_sent;
    QList<int> m_gui;
    QStringList m_connecting; // texts of the connection attempts
};

void TstCoreIntegration::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    m_sim = std::make_unique<tvtest::SimServerFixture>();
    QVERIFY2(m_sim->isValid(), qPrintable(m_sim->errorString()));
    QString error;
    QVERIFY2(m_sim->startDemo(&error), qPrintable(error));
    QCOMPARE(m_sim->ports().size(), 2);
    m_port = m_sim->port();
    QCOMPARE(m_sim->ports().at(1), m_port + 1);
}

void TstCoreIntegration::cleanupTestCase()
{
    m_sim->stop();
}

void TstCoreIntegration::init()
{
    m_core = CoreApp::instance();
    m_core->setStepInterval(20);
    m_comm = Comm::instance();
    m_sent.clear();
    m_gui.clear();
    m_comm->setMessageTap([this](const msg::Message &m) { m_sent << m.getMsgId(); });
    m_connecting.clear();
    connect(m_core, &CoreApp::guiStateChanged, this, [this](GuiStates s, const QString &text) {
        m_gui << s;
        if (s == GUI_CONNECTING)
            m_connecting << text;
    });
    InstantSettings::instance()->setServerIp(QStringLiteral("localhost:%1").arg(m_port));
}

void TstCoreIntegration::cleanup()
{
    m_core->logOff();
    delete m_core;
    m_core = nullptr;
    QTest::qWait(50); // let the server see the disconnection
}

void TstCoreIntegration::login(const QString &user, const QString &password)
{
    InstantSettings::instance()->setUserName(user);
    InstantSettings::instance()->setUserPwd(password);
    m_core->startStateTimer();
}

bool TstCoreIntegration::waitRunning(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_core->appState() == A_RUNNING && m_core->isProjectLoaded(); },
                           timeoutMs);
}

void TstCoreIntegration::loginAsEachDemoUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("roles");
    QTest::newRow("admin") << "admin" << 3;
    QTest::newRow("operator") << "operator" << 1;
    QTest::newRow("viewer") << "viewer" << 4;
}

void TstCoreIntegration::loginAsEachDemoUser()
{
    QFETCH(QString, user);
    QFETCH(int, roles);
    login(user, user);
    QVERIFY(waitRunning());
    QCOMPARE(sent(32), 1); // downloaded into this user's own folder
    QCOMPARE(m_comm->getRoles(), roles);
    QVERIFY(m_core->tags().size() > 20);
    QCOMPARE(m_core->getProjectVersion(), m_sim->server()->projectVersion());
    QVERIFY(m_core->projectFolder().contains(QStringLiteral("/%1/DemoPlant/").arg(user)));

    // The next login of the same user reuses the cache.
    m_core->logOff();
    m_sent.clear();
    login(user, user);
    QVERIFY(waitRunning());
    QCOMPARE(sent(32), 0);
}

void TstCoreIntegration::pollsEveryTypeCode()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitRunning());
    const qint64 fixed = QDateTime::currentMSecsSinceEpoch();
    m_sim->server()->setTimeSource([fixed] { return fixed; });
    QMap<int, int> idOfCode; // type code -> a tag with it
    const QStringList plain{"Pump1_Run", "Tank1_Level", "Tank1_Temp", "Valve1_Pos"};
    for (const pEtiketDef_t &t : m_core->tags()) {
        const bool live = t.Name.startsWith(QLatin1String("Type")) || plain.contains(t.Name);
        if (live && !idOfCode.contains(t.VariableType))
            idOfCode.insert(t.VariableType, t.Id);
    }
    for (int code = 0; code <= 16; ++code)
        QVERIFY2(idOfCode.contains(code), qPrintable(QString::number(code)));
    // Read every tag until the server has answered each; polling does the rest.
    QVERIFY(QTest::qWaitFor(
        [&] {
            bool all = true;
            for (int id : qAsConst(idOfCode)) {
                QVariant v;
                all &= m_comm->bus_read_etiket_value(&v, id) != TagValueTable::NoValueStatus;
            }
            return all;
        },
        TestWait::Ms));
    const simserver::UserGrant admin{QStringLiteral("admin"), 0, 0,
                                     simserver::UserGrant::RoleReports | simserver::UserGrant::RoleAllPages};
    for (auto it = idOfCode.cbegin(); it != idOfCode.cend(); ++it) {
        pEtiketItem_t expected;
        QVERIFY(m_sim->server()->tags().stateFor(it.value(), admin, fixed, &expected));
        const pEtiketItem_t *slot = m_comm->tagTable().peek(it.value());
        QCOMPARE(slot->typeCode & 0xFF, quint32(it.key()));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(slot->rawValue), 8),
                 QByteArray(reinterpret_cast<const char *>(expected.rawValue), 8));
    }
    m_sim->server()->setTimeSource([] { return QDateTime::currentMSecsSinceEpoch(); });
}

void TstCoreIntegration::writeAndReadBack_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("operator writes") << "operator" << true;
    QTest::newRow("viewer refused") << "viewer" << false;
}

void TstCoreIntegration::writeAndReadBack()
{
    QFETCH(QString, user);
    QFETCH(bool, allowed);
    login(user, user);
    QVERIFY(waitRunning());
    const int tag = 6; // int32 demo tag
    QVariant value;
    QVERIFY(QTest::qWaitFor([&] { return m_comm->bus_read_etiket_value(&value, tag) == 0; }, TestWait::Ms));
    const int written = value.toInt() == 4321 ? 1234 : 4321;
    // A login whose roles bar writes sends none.
    QCOMPARE(m_comm->writeTagValue(QVariant(written), tag),
             allowed ? Comm::WriteSent : Comm::WriteBarredByRole);
    QCOMPARE(sent(21), allowed ? 1 : 0);
    const bool changed = QTest::qWaitFor(
        [&] {
            m_comm->bus_read_etiket_value(&value, tag);
            return value.toInt() == written;
        },
        // A refused write is given a short while only: it must never come.
        allowed ? TestWait::Ms : 2000);
    QCOMPARE(changed, allowed);
}

void TstCoreIntegration::refusedLogin()
{
    login(QStringLiteral("operator"), QStringLiteral("wrong"));
    QVERIFY(QTest::qWaitFor([this] { return m_gui.contains(GUI_LOGIN_ERROR); }, TestWait::Ms));
    QVERIFY(!m_core->isStateTimerActive());
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_DISCONNECTED);
}

namespace {
QStringList *s_logLines = nullptr;
void collectLogLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (s_logLines)
        s_logLines->append(message);
}
} // namespace

void TstCoreIntegration::noPasswordInAnyLogLine()
{
    // Every diagnostic of the process (the file log gets the same lines).
    QStringList lines;
    s_logLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(collectLogLine);
    const QString refused = QStringLiteral("Wr0ng-Secret");
    login(QStringLiteral("operator"), refused);
    const bool refusedSeen =
        QTest::qWaitFor([this] { return m_gui.contains(GUI_LOGIN_ERROR); }, TestWait::Ms);
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    const bool running = waitRunning();
    qInstallMessageHandler(previous);
    s_logLines = nullptr;
    QVERIFY(refusedSeen);
    QVERIFY(running);
    QVERIFY(lines.size() > 10);
    const QStringList secrets{refused, Comm::passwordDigest(refused),
                              Comm::passwordDigest(QStringLiteral("operator")),
                              Comm::passwordDigest(refused).toUpper()};
    for (const QString &line : qAsConst(lines))
        for (const QString &secret : secrets)
            QVERIFY2(!line.contains(secret), qPrintable(line));
}

void TstCoreIntegration::apiVersionErrorThenLoginSucceeds()
{
    m_sim->server()->executeCommand(QStringLiteral("api-version 104"));
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(QTest::qWaitFor([this] { return m_gui.contains(GUI_VERSION_ERROR); }, TestWait::Ms));
    m_sim->server()->executeCommand(QStringLiteral("api-version 105"));
    m_core->startStateTimer(); // the same login again, no restart
    QVERIFY(waitRunning());
}

void TstCoreIntegration::silentServerRecoversOnAlternatePort()
{
    m_comm->setWatchdogInterval(1000);
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitRunning());
    QSignalSpy unload(m_core, &CoreApp::unloadProjectRequested);
    m_connecting.clear();
    m_sim->server()->executeCommand(QStringLiteral("silent 2"));
    QVERIFY(QTest::qWaitFor([this] { return m_core->isRecovering(); }, TestWait::Ms));
    QVERIFY(m_gui.contains(GUI_CONNECTION_LOST));
    QVERIFY(QTest::qWaitFor([this] { return m_core->appState() == A_RUNNING && !m_core->isRecovering(); },
                            TestWait::Ms));
    QCOMPARE(unload.size(), 0); // same version: pages kept
    // The first attempt after the loss goes to the alternate port.
    QVERIFY(!m_connecting.isEmpty());
    QVERIFY2(m_connecting.first().endsWith(QStringLiteral("port %1").arg(m_port + 1)),
             qPrintable(m_connecting.first()));
    QVERIFY(m_core->isProjectLoaded());
}

// A server that takes seconds to answer a login: the time spent waiting for
// its acceptance and its answer does not count against the attempt, which
// therefore is not abandoned and begun again, over and over. Told by the
// logins sent: a loaded machine may give up a connection before its
// handshake ends, which sends none.
void TstCoreIntegration::slowLoginAfterADropGetsThrough()
{
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitRunning());
    QSignalSpy unload(m_core, &CoreApp::unloadProjectRequested);
    // Many times the longest attempt the recovery schedule allows in steps.
    m_sim->server()->executeCommand(QStringLiteral("slow-login %1").arg(4 * CoreApp::GiveUpSteps * 20));
    m_connecting.clear();
    m_sent.clear();
    m_sim->server()->executeCommand(QStringLiteral("drop"));
    QVERIFY(QTest::qWaitFor([this] { return m_core->isRecovering(); }, TestWait::Ms));
    const bool back = QTest::qWaitFor(
        [this] { return m_core->appState() == A_RUNNING && !m_core->isRecovering(); }, TestWait::Ms);
    m_sim->server()->executeCommand(QStringLiteral("slow-login 0"));
    QVERIFY(back);
    QCOMPARE(unload.size(), 0); // same version: pages kept
    QVERIFY2(sent(user::UserAuthRequestMessage::MessageId) == 1,
             qPrintable(m_connecting.join(QLatin1Char('\n'))));
}

void TstCoreIntegration::dropDuringDownloadCompletesProject()
{
    // Forget the cached project of this user, so the login downloads it.
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitRunning());
    m_core->logOff();
    m_core->clearCacheFolder();
    ProjectSettings::instance()->setProjectVersion(0);
    m_sim->server()->executeCommand(QStringLiteral("drop-download"));
    m_sent.clear();
    m_gui.clear();
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitRunning());
    QVERIFY(m_gui.contains(GUI_CONNECTION_LOST));
    QCOMPARE(sent(32), 2);
    QCOMPARE(m_core->getProjectVersion(), m_sim->server()->projectVersion());
    QVERIFY(QFile::exists(m_core->projectFolder() + QStringLiteral("TolvarinScada.ini")));
}

void TstCoreIntegration::versionBumpReloads()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitRunning());
    QSignalSpy bookmark(m_core, &CoreApp::bookmarkLatestPageRequested);
    const quint64 before = m_sim->server()->projectVersion();
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    QVERIFY(m_sim->server()->projectVersion() != before);
    QVERIFY(QTest::qWaitFor([&] { return m_core->getProjectVersion() == m_sim->server()->projectVersion(); },
                            TestWait::Ms));
    QVERIFY(waitRunning());
    QCOMPARE(bookmark.size(), 1);
    QCOMPARE(ProjectSettings::instance()->projectVersion(), m_sim->server()->projectVersion());
}

// Sends a report query under held answers and waits until the server holds it;
// what is asked after it is answered, while its own answer stays held.
static bool holdOnlyAReportQuery(Comm *comm, simserver::SimServer *server)
{
    comm->requestReport(ReportQueryData());
    if (!QTest::qWaitFor(
            [server] { return server->heldRequests(user::ReportRequestMessage::MessageId) == 1; },
            TestWait::Ms))
        return false;
    simserver::Scenario scenario = server->options().scenario;
    scenario.holdAnswers = false;
    server->setScenario(scenario);
    return true;
}

void TstCoreIntegration::reportAnswerOfUnloadedProjectDropped_data()
{
    QTest::addColumn<bool>("numbered"); // the server echoes the query's number
    QTest::newRow("answer under its query's number") << true;
    QTest::newRow("answer under number 0") << false;
}

// A report query of the pages a new version replaced is answered after the reload: its
// answer belongs to screens that are gone and never reaches the new project's, also
// from a server that echoes no query number.
void TstCoreIntegration::reportAnswerOfUnloadedProjectDropped()
{
    QFETCH(bool, numbered);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitRunning());
    simserver::SimServer *server = m_sim->server();
    server->executeCommand(numbered ? QStringLiteral("report-numbers named")
                                    : QStringLiteral("report-numbers zero"));
    const auto numbersBack =
        qScopeGuard([server] { server->executeCommand(QStringLiteral("report-numbers named")); });
    QSignalSpy shown(m_core, &CoreApp::reportDataReceived);
    QSignalSpy unload(m_core, &CoreApp::unloadProjectRequested);
    QSignalSpy saved(m_comm, &Comm::savedReportQueriesReceived);
    {
        // The query still waits when the reload is done: only its answer is late.
        tvtest::HeldAnswers held(*m_sim, PendingRequests::ReportQuery, 2 * TestWait::Ms);
        // Requests from here on are answered: the new version's download gets through.
        QVERIFY(holdOnlyAReportQuery(m_comm, server));
        server->executeCommand(QStringLiteral("bump-version"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_core->isProjectLoaded() && m_core->getProjectVersion() == server->projectVersion();
            },
            TestWait::Ms));
        QVERIFY(!unload.isEmpty());
        QCOMPARE(server->heldRequests(user::ReportRequestMessage::MessageId), 1);
        QTest::ignoreMessage(QtWarningMsg,
                             "A report answer came after the project that asked it was unloaded; dropped");
        held.release();
    }
    // Answers come in order on the one connection: once this later one is in, the
    // report answer has been handled.
    QVERIFY(m_comm->requestGetReports());
    QVERIFY(QTest::qWaitFor([&saved] { return !saved.isEmpty(); }, TestWait::Ms));
    QCOMPARE(shown.size(), 0);
    // Only the old query was forgotten: the new project's own is shown.
    m_comm->requestReport(ReportQueryData());
    QVERIFY(QTest::qWaitFor([&shown] { return !shown.isEmpty(); }, TestWait::Ms));
    QCOMPARE(shown.size(), 1);
}

// Logging off ends the session's report query: its wait never runs out on the
// next session's Reports tab, which did not ask it.
void TstCoreIntegration::reportQueryOfLoggedOffSessionEnds()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitRunning());
    simserver::SimServer *server = m_sim->server();
    PendingRequests *requests = m_comm->pendingRequests();
    QSignalSpy unanswered(m_comm, &Comm::reportQueryUnanswered);
    QSignalSpy valueFailed(m_comm, &Comm::widgetValueFailed);
    const int shortWait = 200;
    const int valueWait = requests->timeout(PendingRequests::QueryValue);
    {
        tvtest::HeldAnswers held(*m_sim, PendingRequests::ReportQuery, shortWait);
        // The next login is answered; the old query's answer stays held.
        QVERIFY(holdOnlyAReportQuery(m_comm, server));
        m_core->logOff();
        login(QStringLiteral("admin"), QStringLiteral("admin"));
        QVERIFY(waitRunning());

        // A later request of another kind, with the same wait, held: once it is told
        // it timed out, the old query's moment has passed as well.
        simserver::Scenario scenario = server->options().scenario;
        scenario.holdAnswers = true;
        server->setScenario(scenario);
        requests->setTimeout(PendingRequests::QueryValue, shortWait);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^DBQ request 77: ")));
        m_comm->onWidgetRequestValue(77, pQueryValueRequest_t());
        const bool failed = QTest::qWaitFor([&valueFailed] { return !valueFailed.isEmpty(); }, TestWait::Ms);
        requests->setTimeout(PendingRequests::QueryValue, valueWait);
        QVERIFY(failed);
    }
    QCOMPARE(unanswered.size(), 0);
}

void TstCoreIntegration::badNewVersionLeavesProjectRunning_data()
{
    QTest::addColumn<QString>("command"); // what breaks the new version's first download
    QTest::addColumn<QString>("says");
    QTest::newRow("corrupt part") << "corrupt-part"
                                  << "does not unpack";
    QTest::newRow("definitions that do not parse") << "broken-definitions"
                                                   << "does not parse";
    QTest::newRow("no settings file") << "missing-ini"
                                      << "TolvarinScada.ini";
}

void TstCoreIntegration::badNewVersionLeavesProjectRunning()
{
    QFETCH(QString, command);
    QFETCH(QString, says);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitRunning());
    const int tags = int(m_core->tags().size());
    QSignalSpy unload(m_core, &CoreApp::unloadProjectRequested);
    QStringList errors;
    connect(m_core, &CoreApp::guiStateChanged, this, [&errors](GuiStates s, const QString &text) {
        if (s == GUI_PROJECT_ERROR)
            errors << text;
    });
    m_sent.clear();
    m_sim->server()->executeCommand(command);
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), TestWait::Ms);
    QVERIFY2(errors.first().contains(says), qPrintable(errors.first()));
    // The old project runs on (and polls) while the version is asked again.
    QCOMPARE(unload.size(), 0);
    QVERIFY(m_core->isProjectLoaded());
    QCOMPARE(int(m_core->tags().size()), tags);
    const int polls = sent(user::TagRequestMessage::MessageId);
    QVariant value;
    QVERIFY(QTest::qWaitFor(
        [&] {
            m_comm->bus_read_etiket_value(&value, 6);
            return sent(user::TagRequestMessage::MessageId) > polls;
        },
        TestWait::Ms));
    QVERIFY(QTest::qWaitFor([&] { return m_core->getProjectVersion() == m_sim->server()->projectVersion(); },
                            TestWait::Ms));
    QVERIFY(waitRunning());
    QCOMPARE(sent(user::ProdatRequestMessage::MessageId), 2);
    QCOMPARE(unload.size(), 1);
    QCOMPARE(ProjectSettings::instance()->projectVersion(), m_sim->server()->projectVersion());
}

namespace {

// Every file under folder by its relative path, but the per-user settings
// files the client keeps there.
QMap<QString, QByteArray> filesIn(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().startsWith(QLatin1String("user__")))
            continue;
        QFile file(path);
        files.insert(root.relativeFilePath(path), file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
    }
    return files;
}

} // namespace

void TstCoreIntegration::failedDownloadLeavesNothingForTheNext_data()
{
    QTest::addColumn<QString>("command"); // what breaks the new version's first download
    QTest::addColumn<int>("failure");     // how the client sees it
    QTest::newRow("corrupt part") << "corrupt-part" << int(GUI_PROJECT_ERROR);
    QTest::newRow("broken definitions") << "broken-definitions" << int(GUI_PROJECT_ERROR);
    QTest::newRow("missing settings file") << "missing-ini" << int(GUI_PROJECT_ERROR);
    QTest::newRow("link dropped") << "drop-download" << int(GUI_CONNECTION_LOST);
}

void TstCoreIntegration::failedDownloadLeavesNothingForTheNext()
{
    QFETCH(QString, command);
    QFETCH(int, failure);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitRunning());
    // The next version gains a file and loses the one the last version gained.
    const QString source = m_sim->options().projectDir;
    QDir sourceDir(source);
    for (const QString &old : sourceDir.entryList({QStringLiteral("probe-*.txt")}, QDir::Files))
        QVERIFY(sourceDir.remove(old));
    QFile probe(sourceDir.filePath(QStringLiteral("probe-%1.txt").arg(command)));
    QVERIFY(probe.open(QIODevice::WriteOnly));
    probe.write(command.toUtf8());
    probe.close();

    m_gui.clear();
    m_sim->server()->executeCommand(command);
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    QVERIFY(QTest::qWaitFor([&] { return m_core->getProjectVersion() == m_sim->server()->projectVersion(); },
                            TestWait::Ms));
    QVERIFY(waitRunning());
    QVERIFY(m_gui.contains(GuiStates(failure)));

    // Exactly the new version's files, whole, and no staging folder of the failed attempt.
    const QString folder = m_core->projectFolder();
    const QMap<QString, QByteArray> got = filesIn(folder);
    const QMap<QString, QByteArray> want = filesIn(source);
    QCOMPARE(got.keys(), want.keys());
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        QVERIFY2(got.value(it.key()) == it.value(), qPrintable(it.key()));
    const QFileInfo folderInfo(QDir::cleanPath(folder));
    const QStringList staging =
        folderInfo.dir().entryList({QLatin1Char('.') + folderInfo.fileName() + QStringLiteral("-staging-*")},
                                   QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(staging.isEmpty(), qPrintable(staging.join(QLatin1Char(' '))));
}

void TstCoreIntegration::brokenFileLeavesNothingForTheNext_data()
{
    QTest::addColumn<QString>("command"); // breaks the first answer
    QTest::addColumn<QString>("undo");
    QTest::newRow("refused parts") << "broken-files on"
                                   << "broken-files off";
    QTest::newRow("link dropped halfway") << "drop-in file" << QString();
}

void TstCoreIntegration::brokenFileLeavesNothingForTheNext()
{
    QFETCH(QString, command);
    QFETCH(QString, undo);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitRunning());
    // A file the server gives only when asked, so the project brought none.
    const QString name = QStringLiteral("images/photo.png");
    const QString saved = m_core->projectFolder() + name;
    QFile::remove(saved);
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    QSignalSpy failed(m_core, &CoreApp::fileFailed);
    m_sim->server()->executeCommand(command);
    m_comm->requestFile(901, name);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, TestWait::Ms);
    QCOMPARE(failed.first().first().toLongLong(), 901);
    QVERIFY(!QFile::exists(saved));
    QVERIFY(m_comm->getFileReceiveBuffer().isEmpty());

    if (!undo.isEmpty())
        m_sim->server()->executeCommand(undo);
    QVERIFY(waitRunning()); // connected again after a drop
    m_comm->requestFile(902, name);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, TestWait::Ms);
    QCOMPARE(ready.first().first().toLongLong(), 902);
    QCOMPARE(failed.size(), 1);
    QFile got(saved);
    QFile want(QDir(m_sim->options().requestOnlyDir).filePath(name));
    QVERIFY(got.open(QIODevice::ReadOnly) && want.open(QIODevice::ReadOnly));
    QCOMPARE(got.readAll(), want.readAll());
    // Only the good request's record, without its bytes.
    const QList<FileReceiveSlot> files = m_comm->getFileReceiveBuffer();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first().transactionNo, 902);
    QVERIFY(files.first().data.data().isEmpty());
}

QTEST_MAIN(TstCoreIntegration)
#include "tst_coreintegration.moc"
