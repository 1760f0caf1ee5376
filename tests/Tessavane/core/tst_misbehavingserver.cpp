#include "alarmframes.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "core/serverclock.h"
#include "coretestenv.h"
#include "reports/engine/reportdataengine.h"
#include "rogueserver.h"

#include "QorvexApi/message/messageparser.h"
#include "support/largestallocation.h"
#include "support/testcertificates.h"

#include <QtTest>

using namespace vorn::ruvo;

// The client core over real TLS against a server that misbehaves on purpose
// (steps of 20 ms). Whatever the server does, the client must stay live:
// every connection end leads back to the recovery schedule, and messages
// that do not fit the connection's state never stop the polling.
class TstMisbehavingServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectionEndsKeepRecovering_data();
    void connectionEndsKeepRecovering();
    void strayMessagesLeaveClientLive_data();
    void strayMessagesLeaveClientLive();
    void oversizedFrameIsToldAsTheReason();
    void unansweredRequestEndsOnce_data();
    void unansweredRequestEndsOnce();
    void stalledTrendEndsAndHoldsUpNoOther();
    void transferGoesOnWhilePartsCome();
    void transferSentAgainIsHandledOnce();
    void lostConnectionEndsWaitsAtOnce();
    void timesOutsideTheCalendarReadAsNotSet_data();
    void timesOutsideTheCalendarReadAsNotSet();
    void serverClockStepsFollowedWithinAFewMessages_data();
    void serverClockStepsFollowedWithinAFewMessages();
    void brokenPartEndsItsRequestAtOnce_data();
    void brokenPartEndsItsRequestAtOnce();
    void partsNothingWaitsForAreNotUnpacked_data();
    void partsNothingWaitsForAreNotUnpacked();
    void tagStateFloodNeitherPilesUpNorHoldsBackTheClock();
    void staleValuesJudgedByTagRequest_data();
    void staleValuesJudgedByTagRequest();

private:
    // How a server numbers its answers to tag requests.
    enum Naming
    {
        Named,        // the request's number
        Unnamed,      // none
        OwnCounter,   // a counter of its own
        OneNumber,    // the same number every time
        Mixed,        // the request's, none and its own in turn
        FirstUnnamed, // none for the first answer, then the request's
        FirstNumber,  // the number of the first request, again and again
    };
    // Logged in and waiting for the project the server never sends.
    bool logIn();
    // The file came, was announced once and not failed, and holds these bytes.
    void expectFileOnce(const QSignalSpy &ready, const QSignalSpy &failed, const QString &name,
                        const QByteArray &bytes);
    static QByteArray transferPart(int responseType, qint64 number, const QByteArray &data, int partNo,
                                   int total, const QString &fileName = QString());

    std::unique_ptr<CoreTestEnv> m_env;
    std::unique_ptr<tvtest::TestCertificates> m_certs;
    std::unique_ptr<RogueServer> m_server;
    CoreApp *m_core = nullptr;
    Comm *m_comm = nullptr;
    QList<int> m_gui;
    QStringList m_texts;
};

void TstMisbehavingServer::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    m_certs = std::make_unique<tvtest::TestCertificates>();
    QVERIFY2(m_certs->isValid(), qPrintable(m_certs->errorString()));
    QSettings client(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVARIN"),
                     QStringLiteral("SentrovaClient"));
    client.setValue(QStringLiteral("Remote/CaCertificates"), m_certs->caCertificatePath());
}

void TstMisbehavingServer::init()
{
    m_server = std::make_unique<RogueServer>(*m_certs);
    QVERIFY(m_server->listen(QHostAddress::LocalHost));
    m_core = CoreApp::instance();
    m_core->setStepInterval(20);
    m_comm = Comm::instance();
    m_gui.clear();
    m_texts.clear();
    connect(m_core, &CoreApp::guiStateChanged, this, [this](GuiStates s, const QString &text) {
        m_gui << s;
        m_texts << text;
    });
    InstantSettings::instance()->setServerIp(QStringLiteral("localhost:%1").arg(m_server->serverPort()));
    InstantSettings::instance()->setUserName(QStringLiteral("op"));
    InstantSettings::instance()->setUserPwd(QStringLiteral("pw"));
}

void TstMisbehavingServer::cleanup()
{
    m_core->logOff();
    delete m_core;
    m_core = nullptr;
    QTest::qWait(50);
    m_server.reset();
}

void TstMisbehavingServer::connectionEndsKeepRecovering_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("closed during the TLS handshake") << int(RogueServer::CloseAtOnce);
    QTest::newRow("closed right after the greeting") << int(RogueServer::GreetThenClose);
}

void TstMisbehavingServer::connectionEndsKeepRecovering()
{
    QFETCH(int, mode);
    m_server->mode = RogueServer::Mode(mode);
    m_core->startStateTimer();
    QVERIFY(QTest::qWaitFor([this] { return m_server->connections >= 1; }, TestWait::Ms));
    // The end of the first login's connection starts the recovery ...
    QVERIFY(QTest::qWaitFor([this] { return m_gui.contains(GUI_CONNECTION_LOST); }, TestWait::Ms));
    // ... which goes on past the first login's give-up (73 steps).
    QTest::qWait(2 * CoreApp::GiveUpSteps * 20);
    QVERIFY(!m_gui.contains(GUI_SERVER_NOT_RESPONDING));
    QVERIFY(m_core->isStateTimerActive());
    QVERIFY(m_core->isRecovering());
}

void TstMisbehavingServer::strayMessagesLeaveClientLive_data()
{
    QTest::addColumn<bool>("earlyAnswer");
    QTest::newRow("strays after the login") << false;
    QTest::newRow("login answer before the login, then strays") << true;
}

void TstMisbehavingServer::strayMessagesLeaveClientLive()
{
    QFETCH(bool, earlyAnswer);
    RogueServer *server = m_server.get();
    if (earlyAnswer) {
        // Before the greeting, so surely before the client asked: sent any later, it
        // could cross the login the client sends once greeted, and be its answer.
        user::UserAuthAcceptMessage early;
        early.setAuthState(true);
        early.setProjectVersion(99);
        server->beforeGreeting = RogueServer::frame(early);
    }
    server->afterMessage = [server](int id) {
        if (id != user::ProdatRequestMessage::MessageId)
            return;
        user::ConnectionAcceptedMessage second;
        second.setFedId(6);
        second.setVornApiVersion(104);
        user::UserAuthAcceptMessage refused;
        refused.setAuthState(false);
        user::UserAuthAcceptMessage version0;
        version0.setAuthState(true);
        version0.setProjectVersion(0);
        server->write(RogueServer::frame(second));
        server->write(RogueServer::frame(refused));
        server->write(RogueServer::frame(version0));
        server->write(RogueServer::cut(RogueServer::frame(second), 3));
        server->write(RogueServer::cut(RogueServer::frame(refused), 1));
    };
    m_core->startStateTimer();
    QVERIFY(QTest::qWaitFor(
        [server] { return server->received.contains(user::ProdatRequestMessage::MessageId); }, TestWait::Ms));
    // The login was sent before the project was asked for, once.
    QCOMPARE(server->received.count(user::UserAuthRequestMessage::MessageId), 1);
    QVERIFY(server->received.indexOf(user::UserAuthRequestMessage::MessageId) <
            server->received.indexOf(user::ProdatRequestMessage::MessageId));
    QTest::qWait(300); // the strays arrive
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_AUTH_ACCEPTED);
    QCOMPARE(m_comm->remoteProjectVersion(), qint64(7));
    // Still polling: a tag read goes to the server.
    QVariant value;
    m_comm->bus_read_etiket_value(&value, 5);
    QVERIFY(QTest::qWaitFor(
        [server] { return server->received.contains(user::TagRequestMessage::MessageId); }, TestWait::Ms));
    QVERIFY(!m_gui.contains(GUI_LOGIN_ERROR));
    QVERIFY(!m_gui.contains(GUI_VERSION_ERROR));
}

void TstMisbehavingServer::oversizedFrameIsToldAsTheReason()
{
    RogueServer *server = m_server.get();
    server->afterMessage = [server](int id) {
        if (id != user::ProdatRequestMessage::MessageId)
            return;
        // A frame announcing more than the client takes: the stream cannot be
        // followed past it, so the client drops the connection at once.
        const int announced = 0x7fff0000;
        QByteArray head(1, char(0x13));
        head.append(reinterpret_cast<const char *>(&announced), 4);
        head.append(QByteArray(64, 'x'));
        server->write(head);
    };
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("frame of \\d+ bytes refused")));
    m_core->startStateTimer();
    QVERIFY(QTest::qWaitFor([this] { return m_gui.contains(GUI_CONNECTION_LOST); }, TestWait::Ms));
    const QString shown = m_texts.at(m_gui.indexOf(GUI_CONNECTION_LOST));
    QVERIFY2(shown.contains(QStringLiteral("more than the %1 bytes the client accepts")
                                .arg(msg::MessageParser::MaxFrameLength)),
             qPrintable(shown));
    QVERIFY(QTest::qWaitFor([this] { return m_core->isRecovering(); }, TestWait::Ms));
}

bool TstMisbehavingServer::logIn()
{
    m_core->startStateTimer();
    RogueServer *server = m_server.get();
    return QTest::qWaitFor(
        [server] { return server->received.contains(user::ProdatRequestMessage::MessageId); }, TestWait::Ms);
}

QByteArray TstMisbehavingServer::transferPart(int responseType, qint64 number, const QByteArray &data,
                                              int partNo, int total, const QString &fileName)
{
    user::FileTransferMessage part;
    part.setResponseType(FileResponseType(responseType));
    part.setTransactionId(number);
    part.setFileName(fileName);
    part.setFileData(data);
    part.setCurrentPartNo(partNo);
    part.setTotalPartCount(total);
    return RogueServer::frame(part);
}

void TstMisbehavingServer::unansweredRequestEndsOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("trend") << int(PendingRequests::TrendData);
    QTest::newRow("file") << int(PendingRequests::FileTransfer);
    QTest::newRow("component package") << int(PendingRequests::FileTransfer) + 100;
    QTest::newRow("query text value") << int(PendingRequests::QueryValue);
    QTest::newRow("report query") << int(PendingRequests::ReportQuery);
    QTest::newRow("project download") << int(PendingRequests::ProjectDownload);
}

// A live session whose server takes a request and never answers it: the
// request ends after its bound, whoever waits is told once and why, and the
// answer that comes after that changes nothing, but for a trend's: its
// requester, told it is late, still gets it while its second wait lasts. A
// report answer that comes after a newer query was sent is dropped.
void TstMisbehavingServer::unansweredRequestEndsOnce()
{
    QFETCH(int, kind);
    const bool component = kind >= 100;
    const auto k = PendingRequests::Kind(kind % 100);
    QVERIFY(logIn());
    const qint64 number = 4242;
    m_comm->pendingRequests()->setTimeout(k, 300);
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    QSignalSpy failed(m_core, &CoreApp::fileFailed);
    QSignalSpy valueFailed(m_comm, &Comm::widgetValueFailed);
    QSignalSpy reportUnanswered(m_comm, &Comm::reportQueryUnanswered);
    QString told;
    QByteArray late;
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("within 1 s|for 1 s|no answer in time")));
    switch (k) {
    case PendingRequests::TrendData: {
        m_comm->requestTrendData(number, ReportQueryData());
        TrendAnswer answer;
        QVERIFY(QTest::qWaitFor(
            [&] { return (answer = m_comm->takeTrendAnswer(number)).state != TrendAnswer::Waiting; },
            TestWait::Ms));
        QCOMPARE(answer.state, TrendAnswer::Late);
        told = answer.refusal;
        QCOMPARE(m_comm->takeTrendAnswer(number).state, TrendAnswer::Waiting); // told once
        late = transferPart(TrendDataResponse, number, "late", 1, 1);
        break;
    }
    case PendingRequests::FileTransfer:
        m_comm->requestFile(number, component ? QStringLiteral("req_comx_file_pump")
                                              : QStringLiteral("pages/late.sca"));
        QVERIFY(QTest::qWaitFor([&] { return !failed.isEmpty(); }, TestWait::Ms));
        QCOMPARE(failed.first().at(0).toLongLong(), number);
        told = failed.first().at(1).toString();
        late = component ? transferPart(ComxDataResponse, number, "late", 1, 1, QStringLiteral("pump.comx"))
                         : transferPart(FileDataResponse, number, "<page/>", 1, 1);
        break;
    case PendingRequests::QueryValue: {
        // A query text asks again under its one number, here faster than the
        // bound: it is told all the same.
        QElapsedTimer asking;
        asking.start();
        while (valueFailed.isEmpty() && asking.elapsed() < 5000) {
            m_comm->onWidgetRequestValue(number, pQueryValueRequest_t());
            QTest::qWait(100);
        }
        QCOMPARE(valueFailed.size(), 1);
        QCOMPARE(valueFailed.first().at(0).toLongLong(), number);
        told = valueFailed.first().at(1).toString();
        user::DbqTextResponseMessage answer;
        answer.setTransactionId(number);
        answer.setResponseData(1.5);
        late = RogueServer::frame(answer);
        break;
    }
    case PendingRequests::ReportQuery: {
        m_comm->requestReport(ReportQueryData());
        QVERIFY(QTest::qWaitFor([&] { return !reportUnanswered.isEmpty(); }, TestWait::Ms));
        QCOMPARE(reportUnanswered.first().first().toInt(), int(Comm::ReportNoAnswerInTime));
        told = QStringLiteral("no answer in time");
        QCOMPARE(m_server->reportNumbers.size(), 1);
        user::ReportResponseMessage answer;
        answer.setTransactionId(m_server->reportNumbers.first());
        answer.setReportData(qCompress(QByteArray("<Rows/>")));
        late = RogueServer::frame(answer);
        break;
    }
    case PendingRequests::ProjectDownload: {
        // The client's own request after the login: it says why and asks again.
        RogueServer *server = m_server.get();
        QVERIFY(QTest::qWaitFor(
            [&] { return server->received.count(user::ProdatRequestMessage::MessageId) >= 2; },
            TestWait::Ms));
        const int shown = m_gui.indexOf(GUI_PROJECT_ERROR);
        QVERIFY(shown >= 0);
        told = m_texts.at(shown);
        m_comm->pendingRequests()->setTimeout(k, 60000); // before it gives the project up
        break;
    }
    default:
        QFAIL("no such kind");
    }
    QVERIFY2(told.contains(QStringLiteral("1 s")) || told == QLatin1String("no answer in time"),
             qPrintable(told));
    if (k != PendingRequests::ProjectDownload)
        QVERIFY(!m_comm->pendingRequests()->isPending(k, k == PendingRequests::ReportQuery ? 0 : number));
    // A late trend waits on, longer, for its answer.
    QCOMPARE(m_comm->pendingRequests()->isPending(PendingRequests::LateTrendData, number),
             k == PendingRequests::TrendData);

    QSignalSpy reportShown(m_core, &CoreApp::reportDataReceived);
    if (k == PendingRequests::ReportQuery) {
        // The late answer of the first query comes after a second one was sent.
        m_comm->pendingRequests()->setTimeout(k, 60000);
        m_comm->requestReport(ReportQueryData());
        QTest::ignoreMessage(QtWarningMsg, "A report answer came after a newer query was sent; dropped");
    }
    if (!late.isEmpty()) {
        m_server->write(late);
        QTest::qWait(300);
    }
    if (k == PendingRequests::TrendData) {
        const TrendAnswer answer = m_comm->takeTrendAnswer(number);
        QCOMPARE(answer.state, TrendAnswer::Ready);
        QCOMPARE(answer.bytes, QByteArray("late"));
    }
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_AUTH_ACCEPTED);
    QCOMPARE(ready.size(), 0);
    QCOMPARE(failed.size(), k == PendingRequests::FileTransfer ? 1 : 0);
    QCOMPARE(valueFailed.size(), k == PendingRequests::QueryValue ? 1 : 0);
    QCOMPARE(reportUnanswered.size(), k == PendingRequests::ReportQuery ? 1 : 0);
    QCOMPARE(reportShown.size(), 0);
    for (const TrendReceiveSlot &slot : m_comm->trendReceiveBuffer())
        QVERIFY(slot.transactionNo != number);
    QVERIFY(!QFile::exists(m_core->projectFolder() + QStringLiteral("pages/late.sca")));
    QVERIFY(!QFile::exists(m_core->projectFolder() + QStringLiteral("components/pump.comx")));
}

void TstMisbehavingServer::expectFileOnce(const QSignalSpy &ready, const QSignalSpy &failed,
                                          const QString &name, const QByteArray &bytes)
{
    QVERIFY(QTest::qWaitFor([&] { return !ready.isEmpty(); }, TestWait::Ms));
    QTest::qWait(400); // a second announcement would come meanwhile
    QCOMPARE(ready.size(), 1);
    QCOMPARE(failed.size(), 0);
    QFile file(m_core->projectFolder() + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

// Two plots ask in turn; the older request is answered whole and the newer
// never: the older answer is announced all the same, and the silent transfer,
// once told late and silent through a second wait, is ended for good and its
// slot freed, so nothing polls for it any more.
void TstMisbehavingServer::stalledTrendEndsAndHoldsUpNoOther()
{
    QVERIFY(logIn());
    m_comm->pendingRequests()->setTimeout(PendingRequests::TrendData, 300);
    m_comm->pendingRequests()->setTimeout(PendingRequests::LateTrendData, 60000);
    ReportDataEngine engine;
    QSignalSpy ready(&engine, &ReportDataEngine::trendReady);
    QSignalSpy refused(&engine, &ReportDataEngine::trendRefused);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("within 1 s")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no part of it came for 1 s")));
    const qint64 older = 51, newer = 52;
    engine.requestTrendFromServer(older, ReportQueryData());
    engine.requestTrendFromServer(newer, ReportQueryData());
    m_server->write(transferPart(TrendDataResponse, older, QByteArray(16, '\0'), 1, 1));

    QVERIFY(QTest::qWaitFor([&] { return !ready.isEmpty(); }, TestWait::Ms));
    QCOMPARE(ready.first().first().toLongLong(), older);
    QVERIFY(refused.isEmpty());
    QCOMPARE(engine.pendingTransactions(), QList<qint64>{newer});
    // The last wait shortened: it is over at once.
    m_comm->pendingRequests()->setTimeout(PendingRequests::LateTrendData, 600);
    QVERIFY(QTest::qWaitFor([&] { return !refused.isEmpty(); }, TestWait::Ms));
    QCOMPARE(refused.first().first().toLongLong(), newer);
    QVERIFY2(refused.first().at(1).toString().contains(QStringLiteral("ended")),
             qPrintable(refused.first().at(1).toString()));
    QCOMPARE(ready.size(), 1);
    QVERIFY(engine.pendingTransactions().isEmpty());
    QVERIFY(!engine.isPolling());
    QVERIFY(m_comm->trendReceiveBuffer().isEmpty());
    QVERIFY(!m_comm->pendingRequests()->isPending(PendingRequests::LateTrendData, newer));
}

// The bound is on the silence before each part, not on the whole transfer.
void TstMisbehavingServer::transferGoesOnWhilePartsCome()
{
    QVERIFY(logIn());
    m_comm->pendingRequests()->setTimeout(PendingRequests::FileTransfer, 300);
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    QSignalSpy failed(m_core, &CoreApp::fileFailed);
    const qint64 number = 777;
    m_comm->requestFile(number, QStringLiteral("pages/slow.sca"));
    const int parts = 6;
    for (int no = 1; no <= parts; ++no) {
        QTest::qWait(150); // 900 ms in all, three times the bound
        m_server->write(transferPart(FileDataResponse, number, QByteArray(1, char('a' + no)), no, parts));
    }
    expectFileOnce(ready, failed, QStringLiteral("pages/slow.sca"), "bcdefg");
}

// A server repeating its answers: the file is saved and announced once, and what
// comes again under the same request leaves it as it was.
void TstMisbehavingServer::transferSentAgainIsHandledOnce()
{
    QVERIFY(logIn());
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    QSignalSpy failed(m_core, &CoreApp::fileFailed);
    const qint64 number = 778;
    m_comm->requestFile(number, QStringLiteral("pages/twice.sca"));
    for (const char *text : {"first", "again"}) {
        for (int no = 1; no <= 2; ++no)
            m_server->write(
                transferPart(FileDataResponse, number, QByteArray(text).mid((no - 1) * 3, 3), no, 2));
    }
    expectFileOnce(ready, failed, QStringLiteral("pages/twice.sca"), "first");
}

// Nothing sent on a connection that ended will be answered: whoever waits is
// told at once, not after the bound.
void TstMisbehavingServer::lostConnectionEndsWaitsAtOnce()
{
    QVERIFY(logIn());
    QVERIFY(m_core->runningSession() != 0);
    QSignalSpy valueFailed(m_comm, &Comm::widgetValueFailed);
    QSignalSpy reportUnanswered(m_comm, &Comm::reportQueryUnanswered);
    // Told as ended with its session: its requester asks again at the next login.
    QObject listener;
    quint64 sessionWhenTold = 1;
    connect(m_comm, &Comm::widgetValueFailed, &listener,
            [this, &sessionWhenTold] { sessionWhenTold = m_core->runningSession(); });
    m_comm->onWidgetRequestValue(31, pQueryValueRequest_t());
    m_comm->requestReport(ReportQueryData());
    m_server->closePeer();
    QVERIFY(
        QTest::qWaitFor([&] { return !valueFailed.isEmpty() && !reportUnanswered.isEmpty(); }, TestWait::Ms));
    QCOMPARE(valueFailed.size(), 1);
    QCOMPARE(sessionWhenTold, quint64(0));
    QCOMPARE(valueFailed.first().at(0).toLongLong(), qint64(31));
    QCOMPARE(valueFailed.first().at(1).toString(),
             QStringLiteral("The connection ended before the answer came."));
    QCOMPARE(reportUnanswered.size(), 1);
    // Told as what it is, not as a query the server let time out.
    QCOMPARE(reportUnanswered.first().first().toInt(), int(Comm::ReportConnectionEnded));
    QVERIFY(!m_comm->pendingRequests()->isPending(PendingRequests::QueryValue, 31));
    QVERIFY(!m_comm->pendingRequests()->isPending(PendingRequests::ReportQuery, 0));
}

// Times the server stamps its messages and alarm events with get their range
// as they are read: one beyond the years 1970 to 9999 is no time. The clock
// learnt from the messages passes over stamps that are no time, and nothing
// computed from a received time overflows.
void TstMisbehavingServer::timesOutsideTheCalendarReadAsNotSet_data()
{
    QTest::addColumn<qint64>("time");
    QTest::newRow("2^63-1") << std::numeric_limits<qint64>::max();
    QTest::newRow("-2^63") << std::numeric_limits<qint64>::min();
    QTest::newRow("the year 10000") << qint64(253402300800000);
}

void TstMisbehavingServer::timesOutsideTheCalendarReadAsNotSet()
{
    QFETCH(qint64, time);
    QVERIFY(logIn());
    QList<QList<AlarmLog>> lists;
    connect(m_comm, &Comm::activeAlarmFrameReceived, this,
            [&lists](const vorn::ruvo::user::AlarmLogFrame &frame) { lists << decodedAlarms(frame); });
    AlarmLog alarm;
    alarm.logId = 1;
    alarm.alarmId = 2;
    alarm.state = 1;
    alarm.time1 = time;
    alarm.time2 = time;
    alarm.time3 = 1700000000000;
    user::ActiveAlarmsMessage alarms;
    alarms.setAlarmData({&alarm});
    alarms.setTime(time);
    QByteArray bytes = RogueServer::frame(alarms);
    for (int i = 0; i < ServerClock::Samples; ++i) {
        user::ClockUpdateMessage clock;
        clock.setProjectVersion(7);
        clock.setTime(time);
        bytes += RogueServer::frame(clock);
    }
    // A list that is told once the clock messages before it have been read.
    AlarmLog after = alarm;
    after.logId = 2;
    user::ActiveAlarmsMessage last;
    last.setAlarmData({&alarm, &after});
    bytes += RogueServer::frame(last);
    m_server->write(bytes);
    QVERIFY(QTest::qWaitFor([&lists] { return lists.size() >= 2; }, TestWait::Ms));
    const qint64 drift = ServerClock::instance().nowMs() - QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(qAbs(drift) < 24 * 3600 * 1000, qPrintable(QString::number(drift)));
    QCOMPARE(lists.first().size(), 1);
    QCOMPARE(lists.first().first().time1, qint64(-1));
    QCOMPARE(lists.first().first().time2, qint64(-1));
    QCOMPARE(lists.first().first().time3, qint64(1700000000000));
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_AUTH_ACCEPTED);
}

void TstMisbehavingServer::serverClockStepsFollowedWithinAFewMessages_data()
{
    QTest::addColumn<qint64>("beforeS"); // the server's clock off ours, in seconds
    QTest::addColumn<qint64>("afterS");  // ... once it was set
    QTest::addColumn<int>("messages");   // stamped by the set clock, after which it is followed
    QTest::newRow("set back an hour") << qint64(0) << qint64(-3600) << ServerClock::StepSamples;
    QTest::newRow("set back a day to the right time")
        << qint64(86400) << qint64(0) << ServerClock::StepSamples;
    QTest::newRow("set back ten seconds") << qint64(0) << qint64(-10) << ServerClock::StepSamples;
    QTest::newRow("set ahead a day") << qint64(0) << qint64(86400) << 1;
}

// The server's clock is set while the client runs: what it stamps its messages with is
// followed within a few messages, both ways, whatever was learnt of it before.
void TstMisbehavingServer::serverClockStepsFollowedWithinAFewMessages()
{
    QFETCH(qint64, beforeS);
    QFETCH(qint64, afterS);
    QFETCH(int, messages);
    QVERIFY(logIn());
    int lists = 0;
    connect(m_comm, &Comm::activeAlarmFrameReceived, this, [&lists] { ++lists; });
    // Alarm lists stamped by the server's clock, each told as it is taken.
    auto send = [this, &lists](qint64 offsetS, int count) {
        const int before = lists;
        QByteArray bytes;
        for (int i = 0; i < count; ++i) {
            user::ActiveAlarmsMessage alarms;
            alarms.setTime(QDateTime::currentMSecsSinceEpoch() + offsetS * 1000);
            bytes += RogueServer::frame(alarms);
        }
        m_server->write(bytes);
        return QTest::qWaitFor([&lists, before, count] { return lists >= before + count; }, TestWait::Ms);
    };
    const auto offBy = [](qint64 offsetS) {
        return qAbs(ServerClock::instance().nowMs() - QDateTime::currentMSecsSinceEpoch() - offsetS * 1000);
    };
    QVERIFY(send(beforeS, ServerClock::Samples));
    QVERIFY2(offBy(beforeS) < 1000, qPrintable(QString::number(offBy(beforeS))));
    QVERIFY(send(afterS, messages));
    QVERIFY2(offBy(afterS) < 1000, qPrintable(QString::number(offBy(afterS))));
}

void TstMisbehavingServer::brokenPartEndsItsRequestAtOnce_data()
{
    QTest::addColumn<bool>("component");
    QTest::addColumn<bool>("corrupt"); // else cut short
    QTest::addColumn<QString>("says");
    QTest::newRow("file, part does not unpack") << false << true << "does not unpack";
    QTest::newRow("file, part cut short") << false << false << "cut short";
    QTest::newRow("component package, part does not unpack") << true << true << "does not unpack";
    QTest::newRow("component package, part cut short") << true << false << "cut short";
}

// The first of two parts of a requested file is broken: the request ends at once, naming
// the file and what was wrong, long before the wait for parts would run out.
void TstMisbehavingServer::brokenPartEndsItsRequestAtOnce()
{
    QFETCH(bool, component);
    QFETCH(bool, corrupt);
    QFETCH(QString, says);
    QVERIFY(logIn());
    m_comm->pendingRequests()->setTimeout(PendingRequests::FileTransfer, 60000);
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    QSignalSpy failed(m_core, &CoreApp::fileFailed);
    const qint64 number = 779;
    const QString name = component ? QStringLiteral("pump.comx") : QStringLiteral("pages/broken.sca");
    m_comm->requestFile(number, component ? QStringLiteral("req_comx_file_pump") : name);

    user::FileTransferMessage part;
    part.setResponseType(component ? ComxDataResponse : FileDataResponse);
    part.setTransactionId(number);
    part.setFileName(component ? name : QString());
    part.setFileData(QByteArray(4000, 'a'));
    part.setCurrentPartNo(1);
    part.setTotalPartCount(2);
    const QByteArray packed = part.packedFileData();
    QByteArray bytes = RogueServer::frame(part);
    if (corrupt) {
        // The zlib stream broken behind its size word, the frame's length kept.
        const int at = bytes.indexOf(packed);
        QVERIFY(at > 0);
        bytes.replace(at + 6, 8, QByteArray(8, '\xff'));
    } else {
        bytes = RogueServer::cut(bytes, 10);
    }
    m_server->write(bytes);
    QVERIFY(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 5000));
    const QString told = failed.first().at(1).toString();
    QCOMPARE(failed.first().at(0).toLongLong(), number);
    // A package cut before its name is named as it was asked for.
    QVERIFY2(told.contains(component ? QStringLiteral("pump") : name) && told.contains(says),
             qPrintable(told));
    QVERIFY(!m_comm->pendingRequests()->isPending(PendingRequests::FileTransfer, number));

    // The rest of the file changes nothing.
    m_server->write(transferPart(component ? ComxDataResponse : FileDataResponse, number, "rest", 2, 2,
                                 component ? name : QString()));
    QTest::qWait(300);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(ready.size(), 0);
}

void TstMisbehavingServer::partsNothingWaitsForAreNotUnpacked_data()
{
    QTest::addColumn<int>("responseType");
    QTest::addColumn<bool>("asked"); // asked for, then refused by its first part
    QTest::newRow("trend answer refused") << int(TrendDataResponse) << true;
    QTest::newRow("trend answer never asked for") << int(TrendDataResponse) << false;
    QTest::newRow("file refused") << int(FileDataResponse) << true;
    QTest::newRow("file never asked for") << int(FileDataResponse) << false;
    QTest::newRow("unknown kind") << 9 << false;
}

// Parts of a transfer nothing waits for, each unpacking to 64 MB from a few kB (a server
// answering again a request it was refused for): they are dropped unread, so none holds
// the GUI thread unpacking it, and the next answer is taken as ever.
void TstMisbehavingServer::partsNothingWaitsForAreNotUnpacked()
{
    QFETCH(int, responseType);
    QFETCH(bool, asked);
    if (!tvtest::LargestAllocation::works())
        QSKIP("the allocation hooks need the sanitizer build");
    QVERIFY(logIn());
    QSignalSpy ready(m_core, &CoreApp::fileReady);
    const qint64 number = 880;
    if (asked) {
        if (responseType == TrendDataResponse)
            m_comm->requestTrendData(number, ReportQueryData());
        else
            m_comm->requestFile(number, QStringLiteral("pages/refused.sca"));
        // A size word beyond every bound: refused without unpacking.
        user::FileTransferMessage lie;
        lie.setResponseType(FileResponseType(responseType));
        lie.setTransactionId(number);
        lie.setFileData("x");
        lie.setCurrentPartNo(1);
        lie.setTotalPartCount(2);
        const QByteArray packed = lie.packedFileData();
        QByteArray bytes = RogueServer::frame(lie);
        const int at = bytes.indexOf(packed);
        QVERIFY(at > 0);
        bytes.replace(at, 4, QByteArray("\x7f\xff\xff\x00", 4));
        m_server->write(bytes);
        QVERIFY(QTest::qWaitFor([&] { return !m_comm->transferWaited(responseType, number); }, TestWait::Ms));
    }
    const qint64 next = 881;
    m_comm->requestFile(next, QStringLiteral("pages/next.sca"));
    QList<QByteArray> stray;
    for (int no = 1; no <= 2; ++no)
        stray << transferPart(responseType, number, QByteArray(64 << 20, char(no)), no, 2);
    const QByteArray after = transferPart(FileDataResponse, next, "next", 1, 1);

    tvtest::LargestAllocation largest;
    for (const QByteArray &frame : qAsConst(stray))
        m_server->write(frame);
    m_server->write(after);
    QVERIFY(QTest::qWaitFor([&] { return !ready.isEmpty(); }, TestWait::Ms));
    QCOMPARE(ready.first().first().toLongLong(), next);
    QVERIFY2(largest.bytes() < (8 << 20), qPrintable(QString::number(largest.bytes())));
}

// A server sends whole-plant tag-state frames back to back, faster than the client takes
// them in, then a clock with a new project version: what waits stays one state per tag,
// the clock is acted on, and the table ends as the frames, in order, leave it.
void TstMisbehavingServer::tagStateFloodNeitherPilesUpNorHoldsBackTheClock()
{
    QVERIFY(logIn());
    QSignalSpy updated(m_comm, &Comm::serverProjectUpdated);
    int mostWaiting = 0;
    connect(m_comm, &Comm::tagValuesReceived, this, [this, &mostWaiting] {
        mostWaiting = std::max(mostWaiting, m_comm->tagStateIntake().waitingStates());
    });
    const int frames = 12;
    for (int f = 0; f < frames; ++f) {
        QList<pEtiketItem_t> states;
        states.reserve(TagValueTable::TagCount);
        // The last frame carries only the first half of the tags.
        const int count = f == frames - 1 ? TagValueTable::TagCount / 2 : TagValueTable::TagCount;
        for (int id = 0; id < count; ++id) {
            pEtiketItem_t item{};
            item.tagId = quint32(id);
            item.typeCode = 1; // uint16, high byte first
            item.status = 0;
            item.rawValue[1] = static_cast<unsigned char>(f);
            states.append(item);
        }
        user::TagStateMessage message;
        message.setTagData(states);
        m_server->write(RogueServer::frame(message));
    }
    user::ClockUpdateMessage clock;
    clock.setProjectVersion(99);
    m_server->write(RogueServer::frame(clock));
    QVERIFY(QTest::qWaitFor([&] { return !updated.isEmpty(); }, 4 * TestWait::Ms));
    mostWaiting = std::max(mostWaiting, m_comm->tagStateIntake().waitingStates());
    QVERIFY2(mostWaiting <= TagValueTable::TagCount, qPrintable(QString::number(mostWaiting)));
    QVERIFY(QTest::qWaitFor([this] { return !m_comm->tagStateIntake().isBusy(); }, TestWait::Ms));
    QCOMPARE(m_comm->tagTable().peek(0)->rawValue[1], (unsigned char)(frames - 1));
    QCOMPARE(m_comm->tagTable().peek(TagValueTable::TagCount - 1)->rawValue[1], (unsigned char)(frames - 2));
}

void TstMisbehavingServer::staleValuesJudgedByTagRequest_data()
{
    QTest::addColumn<int>("naming");        // the answers' numbers (Naming)
    QTest::addColumn<QList<int>>("delays"); // ms each answer comes late, in turn
    QTest::addColumn<QList<int>>("stalls"); // from, to (excluded): requests left unanswered
    QTest::addColumn<bool>(
        "holdValues");                  // every answer holds the state of its first tag (else only the first)
    QTest::addColumn<int>("batches");   // requests per poll: the page reads 256 tags more for each
    QTest::addColumn<int>("dropBatch"); // the batch of each poll the server leaves unanswered (-1: none)
    QTest::addColumn<int>("requests");  // requests watched
    QTest::addColumn<int>("leastMarkings"); // times the values are marked stale
    QTest::addColumn<int>("mostMarkings");
    QTest::addColumn<int>("staleAtEnd"); // -1: either
    const QList<int> atOnce{0};
    const QList<int> none;
    QTest::newRow("the request's numbers, at once")
        << int(Named) << atOnce << none << false << 1 << -1 << 8 << 0 << 0 << 0;
    QTest::newRow("no numbers, at once")
        << int(Unnamed) << atOnce << none << false << 1 << -1 << 8 << 0 << 0 << 0;
    QTest::newRow("a counter of the server's own, at once")
        << int(OwnCounter) << atOnce << none << false << 1 << -1 << 8 << 0 << 0 << 0;
    QTest::newRow("one number again and again, at once")
        << int(OneNumber) << atOnce << none << false << 1 << -1 << 10 << 0 << 0 << 0;
    // Whatever the numbers, a stall is seen, and seen again.
    QTest::newRow("numbers mixed, a stall")
        << int(Mixed) << atOnce << QList<int>{5, 11} << false << 1 << -1 << 16 << 1 << 1 << 0;
    QTest::newRow("the request's numbers, a stall, answers, a stall")
        << int(Named) << atOnce << QList<int>{4, 10, 16, 22} << false << 1 << -1 << 26 << 2 << 2 << 0;
    QTest::newRow("one answer under no number, then a stall")
        << int(FirstUnnamed) << atOnce << QList<int>{6, 12} << false << 1 << -1 << 16 << 1 << 1 << 0;
    // Answers that hover at the bound give one steady state (the first request may have
    // waited past it, before any answer came).
    QTest::newRow("answers 1.9 s and 2.1 s late in turn, holding values")
        << int(Named) << QList<int>{1900, 2100} << none << true << 1 << -1 << 12 << 0 << 1 << -1;
    QTest::newRow("answers 1.9 s and 2.1 s late in turn, empty")
        << int(Named) << QList<int>{1900, 2100} << none << false << 1 << -1 << 12 << 0 << 1 << -1;
    QTest::newRow("every request answered 3 s late")
        << int(Named) << QList<int>{3000} << none << false << 1 << -1 << 10 << 1 << 1 << 1;
    // Past the time a request is watched for: its answer is as old as it, however late it comes.
    QTest::newRow("every request answered 5 s late, holding values")
        << int(Named) << QList<int>{5000} << none << true << 1 << -1 << 24 << 1 << 1 << 1;
    // The state in a late answer is as old as the request it names: it answers no request
    // asked after that one.
    QTest::newRow("every request answered 3 s late, holding values")
        << int(Named) << QList<int>{3000} << none << true << 1 << -1 << 10 << 1 << 1 << 1;
    // Answers later than the client waits for them are still late answers, never a
    // server with nothing to report.
    QTest::newRow("every request answered 4.5 s late")
        << int(Named) << QList<int>{4500} << none << false << 1 << -1 << 20 << 1 << 1 << 1;
    QTest::newRow("no request answered")
        << int(Named) << atOnce << QList<int>{1, 1000} << false << 1 << -1 << 8 << 1 << 1 << 1;
    // A request left unanswered is seen whatever the server answers after it: a later
    // request's answer speaks only for its own tags.
    QTest::newRow("the request's numbers, the first of two requests of each poll unanswered")
        << int(Named) << atOnce << none << true << 2 << 0 << 16 << 1 << 1 << 1;
    QTest::newRow("the number of the first request again and again, at once")
        << int(FirstNumber) << atOnce << none << false << 1 << -1 << 10 << 0 << 0 << 0;
}

// A page reads a tag all along, and the server answers its tag requests as the row says:
// the values are stale when a request waits too long for its answer, whatever numbers the
// answers carry, every time the server stalls, and in one steady state while answers come
// about as late as that bound.
void TstMisbehavingServer::staleValuesJudgedByTagRequest()
{
    QFETCH(int, naming);
    QFETCH(QList<int>, delays);
    QFETCH(QList<int>, stalls);
    QFETCH(bool, holdValues);
    QFETCH(int, batches);
    QFETCH(int, dropBatch);
    QFETCH(int, requests);
    QFETCH(int, leastMarkings);
    QFETCH(int, mostMarkings);
    QFETCH(int, staleAtEnd);
    RogueServer *server = m_server.get();
    int asked = 0;
    int answers = 0;
    qint64 firstNumber = 0;
    server->afterFrame = [&](const msg::Message &message) {
        if (message.getMsgId() != user::TagRequestMessage::MessageId)
            return;
        const int request = ++asked;
        for (int i = 0; i + 1 < stalls.size(); i += 2) {
            if (request >= stalls.at(i) && request < stalls.at(i + 1))
                return;
        }
        // The page's tags go out in the same batches every poll.
        if ((request - 1) % batches == dropBatch)
            return;
        if (firstNumber == 0)
            firstNumber = message.getTransactionId();
        const int answer = ++answers;
        pEtiketItem_t state{};
        state.tagId = quint32(user::TagRequestMessage(message).getTagIds().value(0));
        state.typeCode = 7;
        user::TagStateMessage states;
        states.setTagData(holdValues || answer == 1 ? QList<pEtiketItem_t>{state} : QList<pEtiketItem_t>{});
        const qint64 own = 500 + answer;
        const qint64 its = message.getTransactionId();
        qint64 number = its;
        switch (Naming(naming)) {
        case Named:
            break;
        case Unnamed:
            number = 0;
            break;
        case OwnCounter:
            number = own;
            break;
        case OneNumber:
            number = 1;
            break;
        case Mixed:
            number = answer % 3 == 0 ? its : answer % 3 == 1 ? 0 : own;
            break;
        case FirstUnnamed:
            number = answer == 1 ? 0 : its;
            break;
        case FirstNumber:
            number = firstNumber;
            break;
        }
        states.setTransactionId(number);
        const QByteArray bytes = RogueServer::frame(states);
        QTimer::singleShot(delays.at((answer - 1) % delays.size()), server,
                           [server, bytes] { server->write(bytes); });
    };
    QTimer page;
    connect(&page, &QTimer::timeout, m_comm, [this, batches] {
        m_comm->append_cmd_get(41);
        for (int tag = 1000; tag < 1000 + 256 * (batches - 1); ++tag)
            m_comm->append_cmd_get(tag);
    });
    page.start(100);
    QVERIFY(logIn());
    m_comm->setValuesStale(false);
    QSignalSpy stale(m_comm, &Comm::valuesStaleChanged);
    QVERIFY(QTest::qWaitFor([&asked, requests] { return asked >= requests; }, TestWait::Ms));
    if (staleAtEnd >= 0)
        QVERIFY(QTest::qWaitFor([this, staleAtEnd] { return m_comm->valuesStale() == bool(staleAtEnd); },
                                TestWait::Ms));
    int markings = 0;
    for (const QList<QVariant> &change : qAsConst(stale))
        markings += change.first().toBool() ? 1 : 0;
    QVERIFY2(markings >= leastMarkings && markings <= mostMarkings, qPrintable(QString::number(markings)));
}

QTEST_MAIN(TstMisbehavingServer)
#include "tst_misbehavingserver.moc"
