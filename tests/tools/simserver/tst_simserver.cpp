// The simulated server driven through the library's own client side over real TLS.
#include "simtestclient.h"

#include "QorvexApi/connection/ambassador.h"
#include "QorvexApi/user/messages.h"
#include "QorvexApi/user/tagvaluecodec.h"
#include "demoprojectbuilder.h"
#include "projectfiles/foldercompressor.h"
#include "simnetwork.h"
#include "simserver.h"
#include "support/testcertificates.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace vorn::ruvo;
using simserver::SimServer;

namespace {

// Simulated time of the whole test: level 50 m, temperature 14.4 degC (alarm "Temp Low"
// active, needs no acknowledgement), pump running.
constexpr qint64 kNow = 120000LL * 14166667;

// Maps paths relative to the root to file contents, so two trees in different places compare equal
// when their files do. Empty folders leave no trace in the map.
QMap<QString, QByteArray> filesBelow(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(root).relativeFilePath(f.fileName()), f.readAll());
    }
    return files;
}

// Decodes an alarm list message, so that the predicates given to waitFor can look into its
// entries.
QList<AlarmLog> alarmsIn(const msg::Message &m)
{
    return user::ActiveAlarmsMessage(m).getAlarmData();
}

// A request for the last ten seconds of the tags' logged values.
user::TagTrendRequestMessage lastTenSecondsOf(const QList<int> &tags)
{
    ReportQueryData query;
    query.contentType = 0;
    query.reptypedef.repTip = 28;
    query.timeinterval.intervaltip = 2;
    // The window ends at the server's fixed time. At one sample a second, its ten seconds hold
    // eleven samples, both ends included.
    query.timeinterval.startTime = kNow - 10000;
    query.timeinterval.endTime = kNow;
    query.tagfilter.itemIdList = tags;
    user::TagTrendRequestMessage trend;
    trend.setQueryData(query);
    return trend;
}

} // namespace

// Most tests share one server, started once in initTestCase with its clock fixed at kNow, and talk
// to it in two ways: through a client over TLS, and through executeCommand as its console would.
// init puts the scenario back before a test, but tag values and the served project are not reset
// there, so a test that changes them has to put them back. The tests about restarts start servers
// of their own.
class tst_SimServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void login_data();
    void login();
    void messagesBeforeLoginAreDropped();
    void projectDownloadUnpacksToTheGeneratedFolder();
    void shuffledPartsStillJoin();
    void brokenFilesAreRefusable();
    void pollEveryTagType();
    void tagValuesTellWhatTheSessionIsAnswered();
    void otherStationAcknowledges();
    void slowPollsAreAnsweredLate();
    void slowLoginThenRequestsAnsweredAtOnce();
    void writeAndReadBack_data();
    void writeAndReadBack();
    void acknowledgeAlarm();
    void fileRequests_data();
    void fileRequests();
    void trendAndDatabaseQueries();
    void trendAnswersCutShort();
    void savedQueries();
    void versionBumpIsAnnounced();
    void switchedProjectIsServedAsNewVersion();
    void informationMessage();
    void silentServerSendsNothing();
    void dropAndReconnectOnTheOtherPort();
    void dropAfterCountsFromItsCommand();
    void dropDuringDownload();
    void framingScenarios_data();
    void framingScenarios();
    void announcements_data();
    void announcements();
    void programObeysItsConsole();
    void logIdsGoOnAfterARestart();
    void servedProjectHoldsAfterARestart_data();
    void servedProjectHoldsAfterARestart();
    void servedProjectRecordProblems();

private:
    std::unique_ptr<SimTestClient> connectClient(int portIndex = 0);
    std::unique_ptr<SimTestClient> loggedIn(const QString &user);
    QList<pEtiketItem_t> poll(SimTestClient &client, const QList<int> &ids);

    tvtest::TestCertificates mCerts;
    QTemporaryDir mDir;
    QString mDemo;
    std::unique_ptr<SimServer> mServer;
    // Works on the server through a plain pointer. Being declared after mServer, it is destroyed
    // before it.
    std::unique_ptr<simserver::SimNetwork> mNetwork;
    // The scenario as first configured, which init restores after a test has changed it by
    // commands.
    simserver::Scenario mDefaultScenario;
};

// Generates the demo project, then starts the server on it and opens its ports. The order matters:
// the server needs the files and the certificate, and the network needs a started server.
void tst_SimServer::initTestCase()
{
    QVERIFY2(mCerts.isValid(), qPrintable(mCerts.errorString()));
    QVERIFY(mDir.isValid());
    mDemo = mDir.filePath(QStringLiteral("demo"));
    DemoProjectBuilder builder(mDemo);
    // Fewer iterations make the password check at each login cheaper, and nearly every test logs
    // in.
    builder.setPasswordIterations(1000);
    QString error;
    QVERIFY2(builder.build(&error), qPrintable(error));

    simserver::SimOptions options;
    options.useDemoFolder(mDemo);
    options.certificateFile = mCerts.serverCertificatePath();
    options.keyFile = mCerts.serverKeyPath();
    // Port 0 lets the system pick, so parallel runs do not collide. The tests read the real
    // numbers from ports().
    options.port = 0;
    options.partSize = 4096; // several parts even for the small demo project
    options.alarmPushMs = 300;
    // An hour is longer than the tests run, so no periodic evaluation changes the alarms while a
    // test is comparing them.
    options.alarmEvaluateMs = 3600000; // evaluated after writes; the time is fixed anyway
    options.quietAfterDownloadMs = 300;
    mServer = std::make_unique<SimServer>(options);
    // Set before start, so that nothing the server works out at startup uses the real time.
    mServer->setTimeSource([] { return kNow; });
    QVERIFY2(mServer->start(&error), qPrintable(error));
    mNetwork = std::make_unique<simserver::SimNetwork>(mServer.get());
    QVERIFY2(mNetwork->listen(&error), qPrintable(error));
    QCOMPARE(mNetwork->ports().size(), 2);
    // A client that lost its connection tries the port and then the one after it, so the two must
    // be neighbours.
    QCOMPARE(mNetwork->ports()[1], mNetwork->ports()[0] + 1);
    mDefaultScenario = options.scenario;
}

// Runs before every test, so a scenario left switched on by a test that failed halfway does not
// spoil the next one. Silence is ended by its own command.
void tst_SimServer::init()
{
    mServer->setScenario(mDefaultScenario);
    mServer->executeCommand(QStringLiteral("silent 0"));
}

// Waiting for the sessions to go is needed because some console commands answer differently when
// there is more than one; a session left over from the test before would change their result.
void tst_SimServer::cleanup()
{
    // A storm or flood a test raised ends with it, passed or failed.
    mServer->executeCommand(QStringLiteral("calm"));
    // Clients of the finished test are gone; let the server see them go.
    QTRY_COMPARE_WITH_TIMEOUT(mServer->sessionCount(), 0, TestWait::Ms);
}

// Connects over TLS to one of the two ports and waits to be accepted, without logging in. Returns
// null on failure, which callers check before using the client.
std::unique_ptr<SimTestClient> tst_SimServer::connectClient(int portIndex)
{
    auto client = std::make_unique<SimTestClient>(mCerts.caCertificate());
    if (!client->connectAndAccept(mNetwork->ports()[portIndex])) {
        return nullptr;
    }
    return client;
}

// The demo users have their names as passwords, so one argument is enough. Null means either no
// connection or a refused login; tests that need to tell them apart use connectClient and login
// themselves.
std::unique_ptr<SimTestClient> tst_SimServer::loggedIn(const QString &user)
{
    auto client = connectClient();
    if (!client || !user::UserAuthAcceptMessage(client->login(user, user)).getAuthState()) {
        return nullptr;
    }
    return client;
}

// Sends one tag request and waits for its answer, message 15. A timeout gives an empty list, just
// like an answer without tags, so callers check the size before reading entries.
QList<pEtiketItem_t> tst_SimServer::poll(SimTestClient &client, const QList<int> &ids)
{
    user::TagRequestMessage request;
    request.setTagIds(ids);
    client.send(request);
    msg::Message answer;
    if (!client.waitFor(15, &answer)) {
        return {};
    }
    return user::TagStateMessage(answer).getTagData();
}

// In the refused rows the rights and roles are placeholders: login compares them only after an
// accepted login.
void tst_SimServer::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("rights");
    QTest::addColumn<int>("roles");

    QTest::newRow("admin") << "admin"
                           << "admin" << true << qint64(0) << 3;
    QTest::newRow("operator") << "operator"
                              << "operator" << true << qint64(0x3) << 1;
    QTest::newRow("viewer") << "viewer"
                            << "viewer" << true << qint64(0x1) << 4;
    QTest::newRow("wrong password") << "admin"
                                    << "operator" << false << qint64(0) << 0;
    QTest::newRow("unknown user") << "nobody"
                                  << "nobody" << false << qint64(0) << 0;
    QTest::newRow("empty password") << "viewer"
                                    << "" << false << qint64(0) << 0;
}

void tst_SimServer::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(qint64, rights);
    QFETCH(int, roles);

    auto client = connectClient();
    QVERIFY(client);
    QVERIFY(client->ambassador()->getFederateId() > 0);
    bool answered = false;
    const user::UserAuthAcceptMessage answer(client->login(user, password, &answered));
    // Without this check a server that stays silent would pass for one that refuses, as both leave
    // the login not accepted.
    QVERIFY(answered);
    QCOMPARE(answer.getAuthState(), accepted);
    if (accepted) {
        QCOMPARE(answer.getProjectVersion(), mServer->projectVersion());
        // The version must not be 0 in a normal login; a server announcing 0 is a scenario of its
        // own, tested in announcements.
        QVERIFY(answer.getProjectVersion() != 0);
        QCOMPARE(answer.getRights(), rights);
        QCOMPARE(answer.getRights2(), qint64(0));
        QCOMPARE(answer.getRoles(), roles);
        QVERIFY(answer.getClientCfaultTimeout() > 0);
    }
}

// Requests sent before a login get no answer at all, not even a refusal.
void tst_SimServer::messagesBeforeLoginAreDropped()
{
    auto client = connectClient();
    QVERIFY(client);
    user::TagRequestMessage request;
    request.setTagIds({1, 2});
    client->send(request);
    user::ProdatRequestMessage project;
    client->send(project);
    QVERIFY(!client->receives(15, 500));
    // The 500 ms wait before this one already gave both answers time to arrive, so a short look is
    // enough here.
    QVERIFY(!client->receives(34, 10));
}

void tst_SimServer::projectDownloadUnpacksToTheGeneratedFolder()
{
    auto client = loggedIn(QStringLiteral("admin"));
    QVERIFY(client);
    // Emptied first, so that the check for clock messages below sees only what came from the
    // request on.
    client->received().clear();
    user::ProdatRequestMessage request;
    client->send(request);
    const SimTestClient::Transfer t = client->collectTransfer(ProjectDataResponse, -1);
    QVERIFY(t.complete);
    // With one part the joining would not be tested. The part size of 4096 set in initTestCase is
    // what splits the small demo project.
    QVERIFY2(t.arrivalOrder.size() > 1, "the test wants a project of several parts");
    QCOMPARE(t.joined, mServer->projectArchive());
    // A clock during the download would make the client start it again.
    QVERIFY(!client->receives(2, 10));

    QTemporaryDir unpacked;
    FolderCompressor compressor;
    QVERIFY(compressor.decompressBinary(t.joined, unpacked.path()));
    const QMap<QString, QByteArray> got = filesBelow(unpacked.path());
    const QMap<QString, QByteArray> generated = filesBelow(mDemo + QStringLiteral("/DemoPlant"));
    // The names are compared before the contents, as a missing or extra file is then shown by
    // name; the comparison after it can only say that something differs.
    QCOMPARE(got.keys(), generated.keys());
    QVERIFY(got == generated);
    QVERIFY(got.contains(QStringLiteral("TolvarinScada.ini")));
    QVERIFY(!got.contains(QStringLiteral("pages/late.sca"))); // served only on request
}

void tst_SimServer::shuffledPartsStillJoin()
{
    QCOMPARE(mServer->executeCommand(QStringLiteral("shuffle on")), QStringLiteral("shuffled parts on"));
    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    user::ProdatRequestMessage request;
    client->send(request);
    const SimTestClient::Transfer t = client->collectTransfer(ProjectDataResponse, -1);
    QVERIFY(t.complete);
    // Shows that the parts really came out of order. Otherwise the test would pass just as well
    // with shuffling that does nothing.
    QVERIFY(!std::is_sorted(t.arrivalOrder.begin(), t.arrivalOrder.end()));
    QCOMPARE(t.joined, mServer->projectArchive());
}

// Requested files and trend answers can be sent so the client must refuse them;
// the project still joins.
void tst_SimServer::brokenFilesAreRefusable()
{
    QCOMPARE(mServer->executeCommand(QStringLiteral("broken-files on")),
             QStringLiteral("requested files and trend answers sent broken on"));
    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    user::FileRequestMessage request;
    request.setResponseType(FileDataResponse);
    request.setFileName(QStringLiteral("images/logo.png"));
    client->send(request, 77);
    const SimTestClient::Transfer file = client->collectTransfer(FileDataResponse, 77, TestWait::Ms);
    QVERIFY(!file.arrivalOrder.isEmpty());
    // Parts do arrive, as the line before shows, but they never make up a complete transfer. A
    // timeout with no parts at all would be a different failure.
    QVERIFY(!file.complete);
    user::ProdatRequestMessage project;
    client->send(project);
    // The project is asked for with the scenario still on, which shows that it is left out of the
    // breaking.
    QVERIFY(client->collectTransfer(ProjectDataResponse, -1).complete);
    mServer->executeCommand(QStringLiteral("broken-files off"));
}

// The control console's view of the tags is the one logged-in session's:
// its rights, the device links, the tags never answered, and how long each
// value has held.
void tst_SimServer::tagValuesTellWhatTheSessionIsAnswered()
{
    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    // Tag 2 is a sine and tag 9 a constant; 40 is outside the operator's rights, 41 has lost its
    // device link and 42 is never answered. An entry reads id:status:type:value:time held.
    const QString answer = mServer->executeCommand(QStringLiteral("tag-values 2 9 40 41 42"));
    QVERIFY2(answer.startsWith(QStringLiteral("tag values for operator: ")), qPrintable(answer));
    const QStringList entries = answer.section(QStringLiteral(": "), 1).split(QLatin1Char(' '));
    QCOMPARE(entries.size(), 5);
    // The same tags asked for over the connection must give what the console said. The fixed clock
    // makes this possible: the sine has not moved between the two.
    const QList<pEtiketItem_t> polled = poll(*client, {2, 9});
    QCOMPARE(polled.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QStringList f = entries.at(i).split(QLatin1Char(':'));
        QCOMPARE(f.size(), 5);
        const pEtiketItem_t &s = polled.at(i);
        QCOMPARE(f.at(0).toUInt(), s.tagId);
        QCOMPARE(f.at(1).toInt(), s.status);
        QCOMPARE(f.at(2).toUInt(), s.typeCode);
        // The raw value is 8 bytes whose meaning depends on the type code, so it is decoded with
        // the code from the same answer.
        QCOMPARE(f.at(3).toDouble(),
                 TagValueCodec::decodeNumber(QByteArray(reinterpret_cast<const char *>(s.rawValue), 8),
                                             int(s.typeCode)));
    }
    // The last field tells how long the value has held: 10000 for the constant, less for the sine,
    // which keeps moving.
    QCOMPARE(entries.at(1).section(QLatin1Char(':'), 4), QStringLiteral("10000")); // a constant
    QVERIFY(entries.at(0).section(QLatin1Char(':'), 4).toInt() < 10000);           // a sine
    QCOMPARE(entries.at(2).section(QLatin1Char(':'), 1, 1),
             QStringLiteral("-1")); // not the operator's to read
    QCOMPARE(entries.at(3).section(QLatin1Char(':'), 2, 2), QStringLiteral("-1")); // device link lost
    QCOMPARE(entries.at(4), QStringLiteral("42:none"));

    auto admin = loggedIn(QStringLiteral("admin"));
    QVERIFY(admin);
    // With two sessions the values to show would depend on whose rights apply, so the command
    // refuses until a user is named with @.
    QCOMPARE(mServer->executeCommand(QStringLiteral("tag-values 9")),
             QStringLiteral("tag values need one logged-in session; there are 2"));
    // With two sessions, each user's is named.
    QCOMPARE(
        mServer->executeCommand(QStringLiteral("tag-values @operator 40")).section(QLatin1Char(':'), 0, 2),
        QStringLiteral("tag values for operator: 40:-1"));
    // The admin may read tag 40, so its status is 0 here, against the -1 the operator gets for the
    // same tag.
    QVERIFY(mServer->executeCommand(QStringLiteral("tag-values @admin 40"))
                .startsWith(QStringLiteral("tag values for admin: 40:0:")));
}

// Another station's acknowledgement reaches the session, and the console
// lists what the one session is shown, entry by entry.
void tst_SimServer::otherStationAcknowledges()
{
    auto client = loggedIn(QStringLiteral("admin"));
    QVERIFY(client);
    mServer->executeCommand(QStringLiteral("storm 3"));
    msg::Message list;
    // A list sent before the storm may arrive first, so the wait goes on until one holds at least
    // three alarms. There can be more, as "Temp Low" is active by its value.
    QVERIFY(client->waitFor(20, &list, TestWait::Ms,
                            [](const msg::Message &m) { return alarmsIn(m).size() >= 3; }));
    QCOMPARE(mServer->executeCommand(QStringLiteral("ack-other 2")),
             QStringLiteral("acknowledged 2 alarms as another station"));
    // Counts entries by state and by name together, so alarms acknowledged in some other way are
    // not mistaken for the two meant here.
    QVERIFY(client->waitFor(20, &list, TestWait::Ms, [](const msg::Message &m) {
        int acknowledged = 0;
        for (const AlarmLog &a : alarmsIn(m))
            acknowledged += a.state == AlarmAcknowledged && a.acknowledger == QLatin1String("other station");
        return acknowledged == 2;
    }));
    const QString states = mServer->executeCommand(QStringLiteral("alarm-states"));
    QVERIFY2(states.startsWith(QStringLiteral("alarm states: admin ")), qPrintable(states));
    // The answer reads "alarm states: admin" and then the entries, so they begin at the fourth
    // word. Commas separate them, each being log id, alarm id and state.
    const QStringList entries = states.section(QLatin1Char(' '), 3).split(QLatin1Char(','));
    QList<AlarmLog> shown = alarmsIn(list);
    // Equal sizes, together with finding each shown alarm among the entries below, mean that the
    // console lists nothing more and nothing less than the client was sent.
    QCOMPARE(entries.size(), shown.size());
    for (const AlarmLog &a : shown)
        QVERIFY2(entries.contains(QStringLiteral("%1:%2:%3").arg(a.logId).arg(a.alarmId).arg(a.state)),
                 qPrintable(states));
    auto second = loggedIn(QStringLiteral("viewer"));
    QVERIFY(second);
    QCOMPARE(mServer->executeCommand(QStringLiteral("alarm-states")),
             QStringLiteral("alarm states: more than one session"));
    // Each user's session named: what that user is shown.
    QCOMPARE(mServer->executeCommand(QStringLiteral("alarm-states @admin")), states);
    QVERIFY(mServer->executeCommand(QStringLiteral("alarm-states @viewer"))
                .startsWith(QStringLiteral("alarm states: viewer ")));
    QCOMPARE(mServer->executeCommand(QStringLiteral("alarm-states @nobody")),
             QStringLiteral("alarm states: no session"));
}

// Tag polls answered late.
void tst_SimServer::slowPollsAreAnsweredLate()
{
    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    QCOMPARE(mServer->executeCommand(QStringLiteral("slow-polls 500")),
             QStringLiteral("tag polls answered after (ms) 500"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(poll(*client, {2}).size(), 1);
    // The margin below 500 ms allows for timers that fire early: Qt's coarse timers may be off by
    // 5 percent, which here is 475 ms.
    QVERIFY(clock.elapsed() >= 450);
    mServer->executeCommand(QStringLiteral("slow-polls 0"));
}

// A login answered late lets the session's requests through from its
// answer on, as one answered at once does: the first poll after it is
// answered, with no other message needed to open the way.
void tst_SimServer::slowLoginThenRequestsAnsweredAtOnce()
{
    mServer->executeCommand(QStringLiteral("slow-login 200"));
    // loggedIn returns once the late answer is there, so the poll below is the first thing the
    // session sends after its login. The delay is switched off in between and applies to this
    // login alone.
    auto client = loggedIn(QStringLiteral("operator"));
    mServer->executeCommand(QStringLiteral("slow-login 0"));
    QVERIFY(client);
    QCOMPARE(poll(*client, {2}).size(), 1);
}

// Polls one tag of each type and the special tags in a single request, then checks the answer
// entry by entry against the server's own values.
void tst_SimServer::pollEveryTagType()
{
    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    QList<int> ids;
    for (int id = 1; id <= 17; ++id) {
        ids << id;
    }
    // The ids run past the ordinary tags: one unreadable, one with its link lost, one never
    // answered, two that are undefined, and tag 2 a second time. The repeated id is expected to be
    // answered twice, since it stays in the expected list.
    ids << 40 << 41 << 42 << 50 << 51 << 63999 << 9999 << 64000 << 2;
    const QList<pEtiketItem_t> states = poll(*client, ids);

    // Every defined id in request order, the never-answered tag and undefined ids left out.
    QList<int> expected = ids;
    expected.removeAll(42);
    expected.removeAll(9999);
    expected.removeAll(64000);
    QCOMPARE(states.size(), expected.size());
    QSet<int> codes;
    for (int i = 0; i < states.size(); ++i) {
        const pEtiketItem_t &s = states[i];
        QCOMPARE(int(s.tagId), expected[i]);
        // The answer carries seconds, the server's clock milliseconds.
        QCOMPARE(qint64(s.time), kNow / 1000);
        QVERIFY(s.status != 111111);
        if (s.tagId == 40) {
            // An unreadable tag is still answered, with status -1. It has no value to compare, so
            // the loop moves on; a lost link is told by the type code instead, with the status at
            // 0.
            QCOMPARE(s.status, -1); // read right 0x8, which the operator lacks
            continue;
        }
        QCOMPARE(s.status, 0);
        if (s.tagId == 41) {
            QCOMPARE(qint32(s.typeCode), -1); // device link lost
            continue;
        }
        codes.insert(int(s.typeCode));
        const double value = TagValueCodec::decodeNumber(
            QByteArray(reinterpret_cast<const char *>(s.rawValue), 8), int(s.typeCode));
        // Both sides are computed for the same fixed instant, so they can be compared directly
        // without allowing for time passed.
        QCOMPARE(value, mServer->tags().valueAt(int(s.tagId), kNow));
    }
    // Tags 1 to 17 have a type code each, and the set drops repeats. Fewer than 17 would mean that
    // a type is no longer covered.
    QCOMPARE(codes.size(), 17);
    // The admin may read everything.
    auto admin = loggedIn(QStringLiteral("admin"));
    QVERIFY(admin);
    const QList<pEtiketItem_t> secret = poll(*admin, {40});
    QCOMPARE(secret.size(), 1);
    QCOMPARE(secret[0].status, 0);
}

// Rows pair a user with a tag to cover who may write what. A write is refused for want of the
// tag's right, for the viewer's role, and for a lost link, which holds even for the admin.
void tst_SimServer::writeAndReadBack_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("clockJump"); // the server's clock this far ahead while writing (s)

    QTest::newRow("operator, setpoint") << "operator" << 30 << true << 0;
    QTest::newRow("operator, words-swapped int32") << "operator" << 12 << true << 0;
    QTest::newRow("viewer, setpoint") << "viewer" << 30 << false << 0;
    QTest::newRow("operator, locked setpoint") << "operator" << 31 << false << 0;
    QTest::newRow("admin, locked setpoint") << "admin" << 31 << true << 0;
    QTest::newRow("operator, unreadable tag") << "operator" << 40 << false << 0;
    QTest::newRow("admin, link lost") << "admin" << 41 << false << 0;
    // The clock jumps back after the write: the written value holds.
    QTest::newRow("operator, sine, clock back after") << "operator" << 2 << true << 3600;
}

// Writes a value that differs from the present one and reads it back by polling: an accepted write
// must show the new value and a refused one the old. Accepted values are put back at the end, as
// the server is shared.
void tst_SimServer::writeAndReadBack()
{
    QFETCH(QString, user);
    QFETCH(int, tag);
    QFETCH(bool, accepted);
    QFETCH(int, clockJump);

    auto client = loggedIn(user);
    QVERIFY(client);
    const double before = mServer->tags().valueAt(tag, kNow);
    const simserver::SimTag *definition = mServer->tags().tag(tag);
    QVERIFY(definition);
    // The value is taken relative to the present one so that it is sure to differ. A tag that has
    // no number to start from gets 42 instead.
    const double wanted = std::isnan(before) ? 42 : before - 17;
    const QByteArray raw = TagValueCodec::encodeNumber(wanted, definition->typeCode);
    user::DataWriteRequestMessage write;
    write.setTagID(tag);
    write.setData(raw.constData(), short(raw.size()));
    // Sent before the write and undone after it, so the written value is stamped an hour ahead in
    // the clock-jump row. The other rows send an offset of 0.
    mServer->executeCommand(QStringLiteral("clock-offset %1").arg(clockJump));
    client->send(write, 0);

    // An accepted write ends the wait as soon as message 22 arrives, so its limit can be generous.
    // A refusal is known only by silence and costs the whole wait, hence 300 ms.
    const bool acknowledged = client->receives(22, accepted ? TestWait::Ms : 300);
    // The clock is set back before the comparison, because a failing QCOMPARE leaves the function
    // and would leave the jump to the tests after it.
    mServer->executeCommand(QStringLiteral("clock-offset 0"));
    QCOMPARE(acknowledged, accepted);
    // These two tags give the writing user no value in a poll, so the server's own value is
    // checked instead.
    if (tag == 40 || tag == 41) {
        QCOMPARE(mServer->tags().valueAt(tag, kNow), before);
        return;
    }
    const QList<pEtiketItem_t> states = poll(*client, {tag});
    QCOMPARE(states.size(), 1);
    const double now = TagValueCodec::decodeNumber(
        QByteArray(reinterpret_cast<const char *>(states[0].rawValue), 8), int(states[0].typeCode));
    QCOMPARE(now, accepted ? wanted : before);

    if (accepted) { // put the value back for the other tests
        const QByteArray back = TagValueCodec::encodeNumber(before, definition->typeCode);
        write.setData(back.constData(), short(back.size()));
        client->send(write, 0);
        QVERIFY(client->receives(22, TestWait::Ms));
    }
}

// Raises the level alarm by writing a high value to tag 2, then checks that the viewer cannot
// acknowledge it, that the admin can, and that the acknowledged alarm leaves once the level is
// normal again. Writing triggers the evaluation, since the periodic one is an hour away.
void tst_SimServer::acknowledgeAlarm()
{
    auto admin = loggedIn(QStringLiteral("admin"));
    auto viewer = loggedIn(QStringLiteral("viewer"));
    QVERIFY(admin && viewer);
    const QByteArray high = TagValueCodec::encodeNumber(95, 7);
    user::DataWriteRequestMessage write;
    write.setTagID(2);
    write.setData(high.constData(), 8);
    admin->send(write, 0);

    // Makes a predicate for waitFor that accepts a list holding alarm 1 in the given state. The
    // state is captured by value, as the outer function has returned by the time the predicate
    // runs.
    auto hasAlarm = [](int state) {
        return [state](const msg::Message &m) {
            for (const AlarmLog &a : alarmsIn(m)) {
                if (a.alarmId == 1 && a.state == state) {
                    return true;
                }
            }
            return false;
        };
    };
    msg::Message list;
    QVERIFY(admin->waitFor(20, &list, TestWait::Ms, hasAlarm(AlarmTriggered)));
    // The level of the whole list is at least that of this alarm; another active alarm may raise
    // it further.
    QVERIFY(user::ActiveAlarmsMessage(list).getAlarmLevel() >= 2);

    user::AcknowledgeAlarmMessage ack;
    ack.setAlarmID(1);
    ack.setAckMessage("checked the level");
    viewer->send(ack); // a viewer may not acknowledge
    // 600 ms is twice the push interval of 300 ms, so a list sent after the viewer's attempt has
    // time to come and show whether it had an effect.
    QVERIFY(!admin->waitFor(20, nullptr, 600, hasAlarm(AlarmAcknowledged)));
    admin->send(ack);
    QVERIFY(admin->waitFor(20, &list, TestWait::Ms, hasAlarm(AlarmAcknowledged)));
    for (const AlarmLog &a : alarmsIn(list)) {
        if (a.alarmId == 1) {
            QCOMPARE(a.acknowledger, QStringLiteral("admin"));
            QCOMPARE(a.ackMessage, QStringLiteral("checked the level"));
            QCOMPARE(a.time2, kNow);
            // The level still reads 95, so the time of return to normal is not set yet.
            QCOMPARE(a.time3, qint64(-1));
        }
    }

    // Back to normal after the acknowledgement: the alarm leaves the list.
    const QByteArray normal = TagValueCodec::encodeNumber(50, 7);
    write.setData(normal.constData(), 8);
    // This write ends the alarm and also restores the level of 50 that other tests start from.
    admin->send(write, 0);
    QVERIFY(admin->waitFor(20, &list, TestWait::Ms, [](const msg::Message &m) {
        for (const AlarmLog &a : alarmsIn(m)) {
            if (a.alarmId == 1) {
                return false;
            }
        }
        return true;
    }));
}

// The first rows ask for files in the three places served: the request-only folder, the project
// and the component library. The rest name files that do not exist or lie outside, and expect no
// answer.
void tst_SimServer::fileRequests_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("responseType");
    QTest::addColumn<QString>("expectedFile"); // relative to the demo folder; empty: no answer
    QTest::addColumn<QString>("expectedName");

    QTest::newRow("page kept out of the archive") << "pages/late.sca" << 3 << "requested/pages/late.sca"
                                                  << "pages/late.sca";
    QTest::newRow("image kept out of the archive") << "images/photo.png" << 3 << "requested/images/photo.png"
                                                   << "images/photo.png";
    QTest::newRow("file of the project") << "images/logo.png" << 3 << "DemoPlant/images/logo.png"
                                         << "images/logo.png";
    // A component is asked for by an id behind a fixed prefix, and is answered with type 4 and the
    // library file's own name instead of the name asked for.
    QTest::newRow("component of the library")
        << "req_comx_file_1700000000003_Tank" << 4 << "library/tank.comx"
        << "tank.comx";
    QTest::newRow("missing file") << "pages/nothere.sca" << 3 << ""
                                  << "";
    QTest::newRow("unknown component") << "req_comx_file_nope" << 4 << ""
                                       << "";
    // Aims at the demo folder, one level above the served project. The row with the absolute path
    // aims at the same file in another way.
    QTest::newRow("parent folder") << "../users.json" << 3 << ""
                                   << "";
    QTest::newRow("absolute path") << (mDemo + "/users.json") << 3 << ""
                                   << "";
    QTest::newRow("backslash") << "images\\logo.png" << 3 << ""
                               << "";
}

void tst_SimServer::fileRequests()
{
    QFETCH(QString, name);
    QFETCH(int, responseType);
    QFETCH(QString, expectedFile);
    QFETCH(QString, expectedName);

    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    // The number needs more than 32 bits, so a transaction id cut short on its way there or back
    // would not match.
    const qint64 transaction = 0x123456789ABLL;
    user::FileRequestMessage request;
    // The request asks for the same response type in every row, while the type expected back comes
    // from the row: components are answered as 4 all the same.
    request.setResponseType(FileDataResponse);
    request.setFileName(name);
    client->send(request, transaction);
    // The transfer is looked for by type and transaction. Where no answer is expected the wait
    // runs its full length, so it is kept to 300 ms.
    const SimTestClient::Transfer t =
        client->collectTransfer(responseType, transaction, expectedFile.isEmpty() ? 300 : TestWait::Ms);
    if (expectedFile.isEmpty()) {
        QVERIFY(t.arrivalOrder.isEmpty());
        return;
    }
    QVERIFY(t.complete);
    QFile file(mDemo + QLatin1Char('/') + expectedFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(t.joined, file.readAll());
    QCOMPARE(t.fileName, expectedName);
}

// Asks for the trend of a readable, an unreadable and an undefined tag and decodes the answer by
// hand, then asks for a single aggregated value.
void tst_SimServer::trendAndDatabaseQueries()
{
    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    user::TagTrendRequestMessage trend = lastTenSecondsOf({2, 40, 777});
    client->send(trend, 4242);
    const SimTestClient::Transfer t = client->collectTransfer(TrendDataResponse, 4242);
    QVERIFY(t.complete);

    QDataStream in(t.joined);
    double leading = -1;
    in >> leading;
    QCOMPARE(leading, 0.0);
    QMap<int, QList<QPair<double, qint64>>> blocks;
    // After the leading double come blocks, each a tag id, a sample count and that many samples,
    // up to the end of the data. The stream's big-endian default matches the layout.
    while (!in.atEnd()) {
        qint32 tag = 0;
        qint32 n = 0;
        in >> tag >> n;
        QList<QPair<double, qint64>> samples;
        for (int i = 0; i < n; ++i) {
            qint32 logId, sampleTag;
            double value;
            qint64 time;
            in >> logId >> sampleTag >> value >> time;
            QCOMPARE(sampleTag, tag);
            samples.append({value, time});
        }
        // Reading past the end does not stop a QDataStream but sets its status, so a count larger
        // than the data would pass unnoticed without this check.
        QCOMPARE(in.status(), QDataStream::Ok);
        blocks.insert(tag, samples);
    }
    // The tags without samples still have their blocks. A client can tell "no data" from "not
    // answered" and learns nothing about why there is none.
    QCOMPARE(blocks.keys(), (QList<int>{2, 40, 777}));
    QCOMPARE(blocks[2].size(), 11); // one a second, both ends included
    QCOMPARE(blocks[2].first().second, kNow - 10000);
    QCOMPARE(blocks[2].last().first, mServer->tags().valueAt(2, kNow));
    QVERIFY(blocks[40].isEmpty());  // not readable for the operator
    QVERIFY(blocks[777].isEmpty()); // no such tag

    user::DbqTextRequestMessage dbq;
    pQueryValueRequest_t r;
    r.reportTag = 3;
    r.reportType = 23; // maximum
    r.reportUnit = 1;  // minutes
    r.timeFactor = 5;  // one full temperature period
    dbq.setRequest(r);
    client->send(dbq, 99);
    msg::Message answer;
    QVERIFY(client->waitFor(36, &answer));
    QCOMPARE(answer.getTransactionId(), qint64(99));
    // The maximum over one full period is the peak of the curve. The tolerance allows for samples
    // that fall just beside it.
    QVERIFY(qAbs(user::DbqTextResponseMessage(answer).getResponseData() - 30.0) < 0.01);
}

// A trend answer cut in its content (the transfer itself whole), or cut by a
// dropped connection halfway through its transfer.
void tst_SimServer::trendAnswersCutShort()
{
    // One request is sent four times, with a different transaction id each time so that an answer
    // cannot be taken for an earlier one.
    user::TagTrendRequestMessage trend = lastTenSecondsOf({2});

    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    client->send(trend, 1);
    const SimTestClient::Transfer whole = client->collectTransfer(TrendDataResponse, 1);
    QVERIFY(whole.complete);

    QCOMPARE(mServer->executeCommand(QStringLiteral("cut-trends on")),
             QStringLiteral("trend answers cut in half on"));
    client->send(trend, 2);
    const SimTestClient::Transfer cut = client->collectTransfer(TrendDataResponse, 2);
    // The cut is made before the content is split into parts, so the transfer itself is complete.
    // Only decoding the content can reveal that half is missing.
    QVERIFY(cut.complete);
    // With the clock fixed, both requests cover the same samples, so the cut answer is exactly the
    // first half of the whole one.
    QCOMPARE(cut.joined, whole.joined.left(whole.joined.size() / 2));
    mServer->executeCommand(QStringLiteral("cut-trends off"));

    mServer->executeCommand(QStringLiteral("drop-trend"));
    client->send(trend, 3);
    QVERIFY(client->waitDisconnected());
    // The connection is gone and nothing more can arrive; the short wait only goes through what
    // was received before the drop.
    QVERIFY(!client->collectTransfer(TrendDataResponse, 3, 100).complete);

    // Once: the next connection's trend answers come whole.
    auto again = loggedIn(QStringLiteral("operator"));
    QVERIFY(again);
    again->send(trend, 4);
    QVERIFY(again->collectTransfer(TrendDataResponse, 4).complete);
}

void tst_SimServer::savedQueries()
{
    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    // Sends one JSON message; sub id 101 saves a query, 102 asks for the list and 104 deletes by
    // name.
    auto json = [&](int subId, const QString &text) {
        user::JsonDataMessage m;
        m.setJsonMsgId(subId);
        m.setJsonData(text.toStdString());
        client->send(m, 7);
    };
    auto list = [&]() {
        json(102, QString());
        msg::Message answer;
        if (!client->waitFor(100, &answer)) {
            // A marker entry keeps a missing answer from looking like an empty list, which the
            // last check of this test expects.
            return QStringList{QStringLiteral("<no answer>")};
        }
        const QString text = QString::fromStdString(user::JsonDataMessage(answer).jsonData());
        // Splitting an empty text would give one empty entry, so an empty list has to be handled
        // on its own.
        return text.isEmpty() ? QStringList() : text.split(QStringLiteral(":::::"));
    };
    ReportQueryData a;
    a.queryname = QStringLiteral("levels");
    ReportQueryData b;
    b.queryname = QStringLiteral("alarms");
    b.contentType = 1;
    json(101, a.toJsonString());
    json(101, b.toJsonString());
    a.limitRowCount = 50;
    json(101, a.toJsonString()); // same name: replaces
    json(101, QStringLiteral("not json"));
    QStringList saved = list();
    // Two of the four saves count as new: the second "levels" replaced the first, and the text
    // that is not JSON was dropped without disturbing the rest.
    QCOMPARE(saved.size(), 2);
    ReportQueryData back;
    QVERIFY(back.fromJsonString(saved[0]));
    QCOMPARE(back.limitRowCount, 50);
    json(104, QStringLiteral("levels"));
    json(104, QStringLiteral("alarms"));
    // Nothing acknowledges the deletions. The list request follows them on the same connection, so
    // its answer shows their effect.
    QCOMPARE(list(), QStringList());
}

void tst_SimServer::versionBumpIsAnnounced()
{
    auto client = loggedIn(QStringLiteral("viewer"));
    QVERIFY(client);
    const quint64 before = mServer->projectVersion();
    mServer->executeCommand(QStringLiteral("bump-version"));
    QCOMPARE(mServer->projectVersion(), before + 1);
    msg::Message clock;
    // The client has sent nothing since its login, so this clock message is the server's own
    // announcement of the new version.
    QVERIFY(client->waitFor(2, &clock));
    QCOMPARE(user::ClockUpdateMessage(clock).projectVersion(), before + 1);
    // Every later clock carries the new version too.
    user::ClockUpdateMessage keepAlive;
    // A clock message sent by the client is answered with the server's, which gives a second one
    // to check.
    client->send(keepAlive);
    QVERIFY(client->waitFor(2, &clock));
    QCOMPARE(user::ClockUpdateMessage(clock).projectVersion(), before + 1);
}

// The changed project: its archive is the variant folder, its gone tag is left out of
// the answers, and switching again brings the first project back.
void tst_SimServer::switchedProjectIsServedAsNewVersion()
{
    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    const quint64 before = mServer->projectVersion();
    const QByteArray firstArchive = mServer->projectArchive();
    QVERIFY2(mServer->executeCommand(QStringLiteral("switch-project")).startsWith(QLatin1String("serving ")),
             "switched");
    // The changed project gets a number of its own, as clients decide by the version whether the
    // project they hold is still current.
    QCOMPARE(mServer->projectVersion(), before + 1);
    msg::Message clock;
    QVERIFY(client->waitFor(2, &clock));
    QCOMPARE(user::ClockUpdateMessage(clock).projectVersion(), before + 1);

    QTemporaryDir unpacked;
    FolderCompressor compressor;
    QVERIFY(compressor.decompressBinary(mServer->projectArchive(), unpacked.path()));
    QVERIFY(filesBelow(unpacked.path()) == filesBelow(mDemo + QStringLiteral("/DemoPlantVariant")));
    // Tag 3 is missing from the variant. The console reports it as none, and the poll below leaves
    // it out of the answer instead of giving it an error status.
    QCOMPARE(mServer->executeCommand(QStringLiteral("tag-values 3")).section(QStringLiteral(": "), 1),
             QStringLiteral("3:none"));
    const QList<pEtiketItem_t> polled = poll(*client, {2, 3});
    QCOMPARE(polled.size(), 1);
    QCOMPARE(polled.at(0).tagId, 2u);

    mServer->executeCommand(QStringLiteral("switch-project"));
    // Switching back raises the version again instead of returning to the old number. Other tests
    // therefore read the version from the server and do not expect a fixed one.
    QCOMPARE(mServer->projectVersion(), before + 2);
    // The same folder must give the same archive byte for byte, otherwise a return to it could not
    // be recognised. This also leaves the first project in place for the tests that follow.
    QCOMPARE(mServer->projectArchive(), firstArchive);
    QCOMPARE(poll(*client, {2, 3}).size(), 2);
}

void tst_SimServer::informationMessage()
{
    auto client = loggedIn(QStringLiteral("viewer"));
    QVERIFY(client);
    mServer->executeCommand(QStringLiteral("info Maintenance at noon"));
    msg::Message m;
    QVERIFY(client->waitFor(100, &m));
    const user::JsonDataMessage info(m);
    QCOMPARE(info.jsonMsgId(), 105);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(info.jsonData())).object();
    QCOMPARE(o.value(QStringLiteral("messageContent")).toString(), QStringLiteral("Maintenance at noon"));
    // The command fills in just the text, but the other fields have to be present in the message
    // as well.
    for (const char *key :
         {"messageId", "messageTitle", "messageDescription", "senderUname", "receiverUname", "infoMesTip"}) {
        QVERIFY2(o.contains(QLatin1String(key)), key);
    }
}

// Silence lasts 3 s. The waits of 100, 800 and 2200 ms add up to 3100, so the last poll is sent
// after it has ended and is answered again.
void tst_SimServer::silentServerSendsNothing()
{
    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    mServer->executeCommand(QStringLiteral("silent 3"));
    QTest::qWait(100); // what was under way before
    client->received().clear();
    user::ClockUpdateMessage clock;
    client->send(clock);
    user::TagRequestMessage request;
    request.setTagIds({1});
    client->send(request);
    QVERIFY(!client->receives(15, 800));
    // Alarm lists are normally pushed every 300 ms, so at least two would have come during the 800
    // ms had the silence not covered them.
    QVERIFY(client->received().isEmpty()); // not even the clock answer or the periodic alarm list
    QTest::qWait(2200);
    QCOMPARE(poll(*client, {1}).size(), 1);
}

void tst_SimServer::dropAndReconnectOnTheOtherPort()
{
    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    mServer->executeCommand(QStringLiteral("drop"));
    QVERIFY(client->waitDisconnected());
    // The client's recovery alternates between the port and the next one.
    QVERIFY(client->connectAndAccept(mNetwork->ports()[1]));
    // A session ends with its connection, so the login has to be repeated before the server
    // answers polls.
    QVERIFY(user::UserAuthAcceptMessage(client->login(QStringLiteral("operator"), QStringLiteral("operator")))
                .getAuthState());
    QCOMPARE(poll(*client, {2}).size(), 1);
}

// drop-after N: each connection goes N s after its login; a session logged in
// already counts from the command, and 0 calls off the drop it waits for.
void tst_SimServer::dropAfterCountsFromItsCommand()
{
    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    mServer->executeCommand(QStringLiteral("drop-after 1"));
    mServer->executeCommand(QStringLiteral("drop-after 0"));
    // Twice the second the drop was set for, so a drop that was not called off would have happened
    // within the wait.
    QVERIFY(!client->waitDisconnected(2000)); // must not see it: called off
    mServer->executeCommand(QStringLiteral("drop-after 1"));
    QVERIFY(client->waitDisconnected());
    // A new login is dropped again, by its own count.
    auto again = loggedIn(QStringLiteral("operator"));
    QVERIFY(again);
    // The second client logged in after the command, and its second runs from its own login. The
    // setting thus stays in force after the first drop, until it is set to 0.
    QVERIFY(again->waitDisconnected());
    mServer->executeCommand(QStringLiteral("drop-after 0"));
}

void tst_SimServer::dropDuringDownload()
{
    // Given before the login, so that it is in place when the project is asked for.
    mServer->executeCommand(QStringLiteral("drop-download"));
    auto client = loggedIn(QStringLiteral("admin"));
    QVERIFY(client);
    user::ProdatRequestMessage request;
    client->send(request);
    QVERIFY(client->waitDisconnected());
    const SimTestClient::Transfer t = client->collectTransfer(ProjectDataResponse, -1, 100);
    QVERIFY(!t.complete);
    // Without any parts, the connection could have been cut before the download began, which is
    // not the case meant here.
    QVERIFY(!t.arrivalOrder.isEmpty()); // some parts came before the cut
}

// Each scenario changes how bytes are laid out on the connection and not what the messages say, so
// the client must read the same answers as ever.
void tst_SimServer::framingScenarios_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("tiny writes") << "tiny-writes on";
    QTest::newRow("merged frames") << "merge-frames on";
    QTest::newRow("junk between frames") << "junk on";
    QTest::newRow("second greeting") << "second-first on";
}

void tst_SimServer::framingScenarios()
{
    QFETCH(QString, command);
    // A command that is not understood is answered with its usage. The polls would then pass over
    // an ordinary connection and prove nothing.
    QVERIFY(!mServer->executeCommand(command).startsWith(QLatin1String("usage")));
    auto client = loggedIn(QStringLiteral("operator"));
    QVERIFY(client);
    // One answer could still be read correctly while leaving the reader at the wrong place for the
    // next; repeated polls bring that out.
    for (int i = 0; i < 3; ++i) { // several frames in a row
        const QList<pEtiketItem_t> states = poll(*client, {1, 2, 3});
        QCOMPARE(states.size(), 3);
        QCOMPARE(int(states[2].tagId), 3);
    }
}

// The rows differ in one setting of what the server says about itself. The normal row gives an
// empty command and shows the values the others depart from.
void tst_SimServer::announcements_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("apiVersion");
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<bool>("loginAccepted");
    QTest::addColumn<bool>("versionZero");

    QTest::newRow("normal") << "" << 105 << 9141 << true << false;
    QTest::newRow("other API version") << "api-version 104" << 104 << 9141 << true << false;
    QTest::newRow("newer server") << "server-version 9142" << 105 << 9142 << true << false;
    QTest::newRow("refused logins") << "refuse-logins on" << 105 << 9141 << false << false;
    QTest::newRow("project version 0") << "version-zero on" << 105 << 9141 << true << true;
}

void tst_SimServer::announcements()
{
    QFETCH(QString, command);
    QFETCH(int, apiVersion);
    QFETCH(int, serverVersion);
    QFETCH(bool, loginAccepted);
    QFETCH(bool, versionZero);

    // Has to come before the connection, since the versions are sent in the message that accepts
    // it.
    mServer->executeCommand(command);
    auto client = connectClient();
    QVERIFY(client);
    msg::Message m;
    QVERIFY(client->waitFor(4, &m));
    const user::ConnectionAcceptedMessage accepted(m);
    QCOMPARE(int(accepted.getVornApiVersion()), apiVersion);
    QCOMPARE(int(accepted.getServerVersion()), serverVersion);
    QCOMPARE(accepted.getProjectName(), QStringLiteral("DemoPlant"));
    const user::UserAuthAcceptMessage answer(client->login(QStringLiteral("admin"), QStringLiteral("admin")));
    QCOMPARE(answer.getAuthState(), loginAccepted);
    if (loginAccepted) {
        // Compared both ways: version 0 must appear when asked for and must not appear in the
        // other rows.
        QCOMPARE(answer.getProjectVersion() == 0, versionZero);
    }
}

// Runs the built program as a process of its own, types commands to it and reads what it prints.
// This covers the path from the command line to the console, which the other tests bypass by
// calling the server directly.
void tst_SimServer::programObeysItsConsole()
{
    QTemporaryDir state;
    const QString users = state.filePath(QStringLiteral("users.json")); // missing: written on first start
    QProcess program;
    // Normal and error output end up in one buffer, so the checks need not know which of the two a
    // line was written to.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(SIMSERVER_PROGRAM),
                  {"--demo", mDemo, "--users", users, "--state", state.path(), "--password-iterations", "10",
                   "--cert", mCerts.serverCertificatePath(), "--key", mCerts.serverKeyPath(), "--port", "0"});
    QVERIFY(program.waitForStarted(TestWait::Ms));
    QByteArray output;
    // The condition is evaluated again and again, and readAll hands out only what is new, so the
    // output is collected as part of it. The text awaited shows that the program is ready for
    // input.
    QTRY_VERIFY_WITH_TIMEOUT((output += program.readAll()).contains("type help"), TestWait::Ms);
    // The unknown command stands between two valid ones: it must be reported without ending the
    // program, which then still obeys quit and exits with 0.
    program.write("status\nfrobnicate\nquit\n");
    QVERIFY(program.waitForFinished(TestWait::Ms));
    output += program.readAll();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("0 connections, 0 logged in"), output.constData());
    QVERIFY(output.contains("unknown command \"frobnicate\""));
    simserver::UserStore written;
    QString error;
    // The file did not exist before the start, so loading it and logging in with it shows that the
    // program wrote usable demo users.
    QVERIFY2(written.load(users, &error), qPrintable(error));
    QVERIFY(written.authenticate(QStringLiteral("viewer"), simserver::UserStore::clientDigest("viewer")));
}

// A server started again on the same state goes on with new log ids: an id
// names one log entry, whatever restarts came between.
void tst_SimServer::logIdsGoOnAfterARestart()
{
    QTemporaryDir state;
    QVERIFY(state.isValid());
    simserver::SimOptions options;
    // No certificate or port is set, as the server is only driven by commands here and no network
    // is opened.
    options.useDemoFolder(mDemo);
    options.stateDir = state.path();
    options.alarmEvaluateMs = 3600000;
    // Starts a server on the shared state folder, raises a storm and returns the sorted log ids.
    // The server is destroyed on return, so a second call is a restart. A failed start gives an
    // empty list, which the size checks catch.
    auto raisedIds = [&options] {
        SimServer server(options);
        server.setTimeSource([] { return kNow; });
        QString error;
        if (!server.start(&error)) {
            qWarning() << error;
            return QList<int>();
        }
        server.executeCommand(QStringLiteral("storm 3"));
        QList<int> ids;
        for (const AlarmLog &a : server.alarms().activeAlarms())
            ids << a.logId;
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const QList<int> first = raisedIds();
    QVERIFY(first.size() >= 3);
    const QList<int> second = raisedIds();
    QVERIFY(second.size() >= 3);
    // Sorted lists make this the lowest new id against the highest old one, so no id of the second
    // run can repeat one of the first.
    QVERIFY2(second.constFirst() > first.constLast(),
             qPrintable(QStringLiteral("%1 after %2").arg(second.constFirst()).arg(first.constLast())));
}

namespace {

// The largest 64-bit number; adding 1 wraps to 0. The rows using it check what happens at that
// point.
constexpr quint64 kLastVersion = ~quint64(0);

// A demo folder of its own, with a state folder, for tests that restart the server.
struct RestartFixture
{
    QTemporaryDir dir;
    simserver::SimOptions options;

    // Builds the demo project and fills in the options for it. On failure it returns false with
    // the options left unset, so callers check it before starting a server.
    bool build(const tvtest::TestCertificates &certificates, QString *error)
    {
        DemoProjectBuilder builder(dir.filePath(QStringLiteral("demo")));
        builder.setPasswordIterations(10);
        if (!dir.isValid() || !builder.build(error))
            return false;
        options.useDemoFolder(dir.filePath(QStringLiteral("demo")));
        options.alarmEvaluateMs = 3600000;
        options.certificateFile = certificates.serverCertificatePath();
        options.keyFile = certificates.serverKeyPath();
        options.port = 0;
        return true;
    }
    // The file in the state folder in which a server keeps what it served and under which version.
    QString recordPath() const { return QDir(options.stateDir).filePath(QStringLiteral("served-project")); }
};

} // namespace

void tst_SimServer::servedProjectHoldsAfterARestart_data()
{
    QTest::addColumn<quint64>("firstVersion");  // given on the first start (0: none)
    QTest::addColumn<QStringList>("commands");  // given before the restart
    QTest::addColumn<QString>("whileDown");     // "change": a served file changes; "break variant"
    QTest::addColumn<quint64>("secondVersion"); // given on the second start (0: none)
    QTest::addColumn<int>("padKiB");            // scenario of the second start
    QTest::addColumn<bool>("missingIni");
    QTest::addColumn<bool>("variant");      // the changed project is served after the restart
    // 0 means that the version survives the restart, 1 that the contents changed and took the next
    // number.
    QTest::addColumn<int>("newer");         // the version after it, against the one before
    QTest::addColumn<quint64>("exact");     // or exactly this (0: by newer)
    // Shows that numbers once given are not used again. Given 5, a switch takes 6; started again
    // with 5, the server returns to 5, yet the next bump gives 7, as 6 already names the variant.
    QTest::addColumn<quint64>("afterBump"); // a bump after the restart gives this (0: unchecked)
    const QStringList none;
    const QStringList bump{"bump-version"};
    const QStringList switchOnce{"switch-project"};
    QTest::newRow("bumped") << 0ull << QStringList{"bump-version", "bump-version"} << "" << 0ull << 0 << false
                            << false << 0 << 0ull << 0ull;
    QTest::newRow("switched") << 0ull << switchOnce << "" << 0ull << 0 << false << true << 0 << 0ull << 0ull;
    QTest::newRow("switched and back") << 0ull << QStringList{"switch-project", "switch-project"} << ""
                                       << 0ull << 0 << false << false << 0 << 0ull << 0ull;
    // The bump comes first, so the new number has to follow the bumped version and not the one of
    // the first start.
    QTest::newRow("changed while down")
        << 0ull << bump << "change" << 0ull << 0 << false << false << 1 << 0ull << 0ull;
    // The given number names the configured folder, and later bumps pass every number given.
    QTest::newRow("numbered, switched, numbered again")
        << 5ull << switchOnce << "" << 5ull << 0 << false << false << 0 << 5ull << 7ull;
    // With no number on the second start, the variant is still served as the 6 it got from the
    // switch, and the next bump gives 7.
    QTest::newRow("numbered, switched, then kept")
        << 5ull << switchOnce << "" << 0ull << 0 << false << true << 0 << 6ull << 7ull;
    // Another archive from the same folder is another version.
    QTest::newRow("padded after it") << 0ull << none << "" << 0ull << 64 << false << false << 1 << 0ull
                                     << 0ull;
    // The archive without its settings file differs from the folder's usual one, so it needs a
    // version of its own although no file on disk changed.
    QTest::newRow("settings left out after it")
        << 0ull << none << "" << 0ull << 0 << true << false << 1 << 0ull << 0ull;
    // The first server handed out a broken archive and the second, without that scenario, a whole
    // one. The contents differ, so the version does too.
    QTest::newRow("broken project bumped, then whole")
        << 0ull << QStringList{"broken-project on", "bump-version"} << "" << 0ull << 0 << false << false << 1
        << 0ull << 0ull;
    // 0 is never a version: the count goes on from 1.
    QTest::newRow("last version, changed while down")
        << kLastVersion << none << "change" << 0ull << 0 << false << false << 0 << 1ull << 2ull;
    // The bump would wrap to 0, which is skipped: the version becomes 1 and the bump after the
    // restart gives 2.
    QTest::newRow("last version bumped")
        << kLastVersion << bump << "" << 0ull << 0 << false << false << 0 << 1ull << 2ull;
    // Unchanged contents keep even the largest number over a restart; only the bump afterwards
    // goes on to 1.
    QTest::newRow("last version kept")
        << kLastVersion << none << "" << 0ull << 0 << false << false << 0 << kLastVersion << 1ull;
    // A kept changed project that no longer loads gives way to the configured one.
    QTest::newRow("switched, variant broken while down")
        << 0ull << switchOnce << "break variant" << 0ull << 0 << false << false << 1 << 0ull << 0ull;
}

// A restarted server serves what it served, as the version it had: a version names one
// content, and a client keeps its cached project under it.
void tst_SimServer::servedProjectHoldsAfterARestart()
{
    QFETCH(quint64, firstVersion);
    QFETCH(QStringList, commands);
    QFETCH(QString, whileDown);
    QFETCH(quint64, secondVersion);
    QFETCH(int, padKiB);
    QFETCH(bool, missingIni);
    QFETCH(bool, variant);
    QFETCH(int, newer);
    QFETCH(quint64, exact);
    QFETCH(quint64, afterBump);
    RestartFixture f;
    QString error;
    QVERIFY2(f.build(mCerts, &error), qPrintable(error));
    // Both folders are noted before any server runs, because switching changes the projectDir in a
    // server's own options.
    const QString configuredDir = f.options.projectDir;
    const QString variantDir = f.options.variantProjectDir;

    quint64 before = 0;
    {
        // Each start gets a fresh copy of the options, so the second server can know what the
        // first one did only through the state folder. The block ends the first server before
        // files are changed and the second one starts.
        simserver::SimOptions options = f.options;
        options.projectVersion = firstVersion;
        SimServer server(options);
        QVERIFY2(server.start(&error), qPrintable(error));
        for (const QString &command : qAsConst(commands))
            server.executeCommand(command);
        before = server.projectVersion();
    }
    if (whileDown == QLatin1String("change")) {
        QFile file(QDir(configuredDir).filePath(QStringLiteral("TolvarinScada.ini")));
        QVERIFY(file.open(QIODevice::Append));
        // One more newline changes the file's bytes while leaving a project that still loads, so
        // the new version can only come from comparing contents.
        file.write("\n");
    } else if (whileDown == QLatin1String("break variant")) {
        // Without this file the variant can no longer be loaded, and the server has to fall back
        // to the configured folder.
        QVERIFY(QFile::remove(QDir(variantDir).filePath(QStringLiteral("TolvarinScada.ini"))));
    }
    simserver::SimOptions options = f.options;
    options.projectVersion = secondVersion;
    options.scenario.padProjectKiB = padKiB;
    options.scenario.missingIniOnce = missingIni;
    SimServer restarted(options);
    QVERIFY2(restarted.start(&error), qPrintable(error));
    const QString served = variant ? variantDir : configuredDir;
    QCOMPARE(restarted.options().projectDir, served);
    // The row's exact number applies when there is one; otherwise the version is counted from the
    // one the first server ended with.
    QCOMPARE(restarted.projectVersion(), exact ? exact : before + quint64(newer));
    // As a client meets it at login.
    simserver::SimNetwork network(&restarted);
    QVERIFY2(network.listen(&error), qPrintable(error));
    SimTestClient client(mCerts.caCertificate());
    QVERIFY(client.connectAndAccept(network.ports().constFirst()));
    const user::UserAuthAcceptMessage answer(
        client.login(QStringLiteral("viewer"), QStringLiteral("viewer")));
    QVERIFY(answer.getAuthState());
    QCOMPARE(answer.getProjectVersion(), restarted.projectVersion());
    // A padded archive, or one lacking its settings, does not match the folder it came from, so
    // the comparison is left out for those rows.
    if (padKiB == 0 && !missingIni) {
        QTemporaryDir unpacked;
        FolderCompressor compressor;
        QVERIFY(compressor.decompressBinary(restarted.projectArchive(), unpacked.path()));
        QVERIFY(filesBelow(unpacked.path()) == filesBelow(served));
    }
    if (afterBump) {
        restarted.executeCommand(QStringLiteral("bump-version"));
        QCOMPARE(restarted.projectVersion(), afterBump);
    }
}

// The kept record is never trusted or lost in silence: one not of ours is logged and
// ignored, and a server that cannot keep it neither starts nor bumps, as a restart would
// give its number to other contents.
void tst_SimServer::servedProjectRecordProblems()
{
    RestartFixture f;
    QString error;
    QVERIFY2(f.build(mCerts, &error), qPrintable(error));
    // No server has run on this fixture yet, so the state folder is made here to hold the record.
    QVERIFY(QDir().mkpath(f.options.stateDir));
    {
        QFile record(f.recordPath());
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write("twelve\n");
    }
    // Set up before the start that logs it. Qt Test fails the test if the announced message does
    // not come, so this checks the logging as well as keeping the output quiet.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("ignoring .*served-project: not a "
                                                                      "served-project record$")));
    {
        SimServer server(f.options);
        QVERIFY2(server.start(&error), qPrintable(error));
        // The start succeeded in spite of the record and chose a usable version.
        QVERIFY(server.projectVersion() != 0);
        // The record goes; a directory in its place cannot be written.
        QVERIFY(QFile::remove(f.recordPath()));
        QVERIFY(QDir().mkpath(f.recordPath()));
        const quint64 version = server.projectVersion();
        QVERIFY2(server.executeCommand(QStringLiteral("bump-version"))
                     .startsWith(QLatin1String("version not bumped")),
                 "bumped without a record");
        // A refused bump leaves the version as it was. The refused switch below must also leave
        // the folder, so that clients are not given new contents under the old number.
        QCOMPARE(server.projectVersion(), version);
        QVERIFY(server.executeCommand(QStringLiteral("switch-project"))
                    .startsWith(QLatin1String("project not switched")));
        QCOMPARE(server.options().projectDir, f.options.projectDir);
        QCOMPARE(server.projectVersion(), version);
    }
    SimServer restarted(f.options);
    // The directory still stands where the record belongs, so this server cannot note its version
    // and must fail to start, naming the reason.
    QVERIFY(!restarted.start(&error));
    QVERIFY2(error.contains(QLatin1String("cannot write")), qPrintable(error));
}

QTEST_MAIN(tst_SimServer)
#include "tst_simserver.moc"
