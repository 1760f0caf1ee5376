#include "alarmframes.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "coretestenv.h"
#include "support/fakesession.h"
#include "support/onestepperturn.h"

#include "QorvexApi/user/messages.h"
#include "widgets/kit/statusmesagedialog.h"

#include <QApplication>
#include <QLabel>

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace vorn::ruvo;

namespace {

// A message as the connection hands it over: the frame of an outgoing one.
template <class M>
msg::Message received(M &out)
{
    msg::Message in;
    in.setBuffer(out.getBuffer(), out.getBufferSize());
    return in;
}

// The same frame cut short: its first `keep` parameter bytes, then the end mark.
template <class M>
msg::Message cut(M &out, int keep)
{
    QByteArray bytes(out.getBuffer(), out.getBufferSize());
    bytes = bytes.left(msg::Message::ParameterOffset + keep);
    bytes.append(char(msg::Message::EndOfMessageCell));
    msg::Message in;
    in.setBuffer(bytes.constData(), bytes.size());
    return in;
}

user::UserAuthAcceptMessage loginAnswer(bool accepted, quint64 version)
{
    user::UserAuthAcceptMessage answer;
    answer.setAuthState(accepted);
    answer.setProjectVersion(version);
    answer.setRights(5);
    answer.setRights2(6);
    answer.setRoles(3);
    answer.setClientCfaultTimeout(30);
    answer.setClientAlarmsText(QStringLiteral("Alarme"));
    return answer;
}

} // namespace

// The protocol client fed directly: every handled message id, the login, the
// tag polling and writes (outgoing messages seen through the message tap).
class TstComm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginSendsDigestNeverPassword_data();
    void loginSendsDigestNeverPassword();
    void connectionAccepted_data();
    void connectionAccepted();
    void newerClientQuestionWaitsForTheEventLoop();
    void loginAnswers_data();
    void loginAnswers();
    void connectedSocketStartsWatchdog();
    void everyMessageRestartsWatchdog_data();
    void everyMessageRestartsWatchdog();
    void tagStatesFillTable();
    void eachFrameAppliesOnlyItsOwnStates();
    void aPlantFrameGoesInWhileTheLoopRuns();
    void clockVersion();
    void activeAlarmsAndDbqAndReport();
    void activeAlarmListsGoOnAsFrames();
    void reportAnswersReachOnlyTheirQuery_data();
    void cutAnswersChangeNothing_data();
    void cutAnswersChangeNothing();
    void reportAnswersReachOnlyTheirQuery();
    void jsonSubIds();
    void informationMessageShownWithoutBlocking();
    void pollingOnlyAfterLogin();
    void readsWaitForThePollingRun();
    void unansweredPollsMarkValuesStale_data();
    void unansweredPollsMarkValuesStale();
    void writes();
    void acknowledgementsGoOnlyToALoggedInSession();
    void writesToldUnlessConfirmed_data();
    void writesToldUnlessConfirmed();
    void writesReadBackUnderAnyPollNumbering_data();
    void writesReadBackUnderAnyPollNumbering();
    void writesOfAnEndedSessionForgotten();
    void fileTransferRouting();
    void messagesOutOfStateIgnored_data();
    void messagesOutOfStateIgnored();
    void connectionEndSignalled();
    void informationFloodShowsLatest();

private:
    // A new connection, accepted and logged in.
    void logIn();
    // The number of the last message sent.
    qint64 lastSentNumber() const;
    // The server's acknowledgement of a write under that number.
    void acknowledgeWrite(qint64 number);
    CoreApp *m_core = nullptr;
    Comm *m_comm = nullptr;
    QList<std::pair<int, QByteArray>> m_sent; // msgId, frame
    std::unique_ptr<CoreTestEnv> m_env;
};

void TstComm::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
}

void TstComm::init()
{
    m_core = CoreApp::instance();
    m_core->setStepInterval(3600 * 1000); // steps are driven by hand
    m_comm = Comm::instance();
    m_sent.clear();
    m_comm->setMessageTap([this](const msg::Message &m) {
        msg::Message copy(m);
        m_sent.append({m.getMsgId(), QByteArray(copy.getBuffer(), copy.getBufferSize())});
    });
}

void TstComm::cleanup()
{
    delete m_core;
    m_core = nullptr;
}

void TstComm::logIn()
{
    m_comm->onFederateConnected();
    m_comm->onFederateAccepted();
    m_comm->authRequest(QStringLiteral("op"), QStringLiteral("pw"));
    user::UserAuthAcceptMessage answer = loginAnswer(true, 7);
    msg::Message in = received(answer);
    m_comm->onMessageReceived(in);
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_AUTH_ACCEPTED);
}

void TstComm::acknowledgeWrite(qint64 number)
{
    user::DataWriteAckMessage ack;
    ack.setTransactionId(number);
    msg::Message in = received(ack);
    m_comm->onMessageReceived(in);
}

qint64 TstComm::lastSentNumber() const
{
    msg::Message frame;
    frame.setBuffer(m_sent.last().second.constData(), m_sent.last().second.size());
    return frame.getTransactionId();
}

void TstComm::loginSendsDigestNeverPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << ""
                           << "da39a3ee5e6b4b0d3255bfef95601890afd80709";
    QTest::newRow("ascii") << "abc"
                           << "a9993e364706816aba3e25717850c26c9cd0d89d";
    QTest::newRow("utf8")
        << QStringLiteral("ş")
        << QString::fromLatin1(
               QCryptographicHash::hash(QStringLiteral("ş").toUtf8(), QCryptographicHash::Sha1).toHex());
}

void TstComm::loginSendsDigestNeverPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, digest);
    m_comm->authRequest(QStringLiteral("operatör"), password);
    QCOMPARE(m_sent.size(), 1);
    msg::Message frame;
    frame.setBuffer(m_sent.first().second.constData(), m_sent.first().second.size());
    const user::UserAuthRequestMessage request(frame);
    QCOMPARE(request.getReceiverId(), 0);
    QCOMPARE(QString::fromStdString(request.getPassWord()), digest);
    QCOMPARE(QString::fromUtf8(request.getUserName().c_str()), QStringLiteral("operatör"));
    QCOMPARE(request.getProjectID(), std::string("105"));
    if (!password.isEmpty())
        QVERIFY(!m_sent.first().second.contains(password.toUtf8()));
}

void TstComm::connectionAccepted_data()
{
    QTest::addColumn<int>("api");
    QTest::addColumn<int>("expected");
    QTest::newRow("105") << 105 << int(E_CLINETSTATE_CONNECTION_ACCEPTED);
    QTest::newRow("104 overrides accepted") << 104 << int(E_CLINETSTATE_VERSION_ERROR);
}

void TstComm::connectionAccepted()
{
    QFETCH(int, api);
    QFETCH(int, expected);
    InstantSettings::instance()->setUserName(QStringLiteral("op"));
    m_comm->onFederateAccepted();
    user::ConnectionAcceptedMessage accepted;
    accepted.setVornApiVersion(short(api));
    accepted.setServerVersion(9141); // exactly the client's: no question
    accepted.setProjectName(QStringLiteral("Plant"));
    bool asked = false;
    m_comm->setNewerClientPrompt([&] { return asked = true, false; });
    msg::Message in = received(accepted);
    m_comm->onMessageReceived(in);
    QCOMPARE(int(m_comm->conState()), expected);
    QVERIFY(!asked);
    if (api == 105) {
        QCOMPARE(m_comm->getProjectName(), QStringLiteral("Plant"));
        QVERIFY(m_core->projectFolder().endsWith(QStringLiteral("/op/Plant/")));
        QVERIFY(m_comm->isConTimerActive());
    } else {
        QVERIFY(!m_comm->isConTimerActive());
    }
}

void TstComm::newerClientQuestionWaitsForTheEventLoop()
{
    m_comm->onFederateAccepted();
    user::ConnectionAcceptedMessage accepted;
    accepted.setVornApiVersion(105);
    accepted.setServerVersion(9142);
    int asked = 0;
    m_comm->setNewerClientPrompt([&] {
        ++asked;
        // While the question is open the connection drops: the acceptance
        // handled before it must not bring the state back afterwards.
        m_comm->on_comm_disconnected();
        return false; // Cancel goes on
    });
    msg::Message in = received(accepted);
    m_comm->onMessageReceived(in);
    QTRY_COMPARE(asked, 1);
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_DISCONNECTED);
}

void TstComm::loginAnswers_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<quint64>("version");
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<bool>>("expected");
    QTest::addColumn<bool>("watchdog");
    QTest::newRow("accepted") << true << quint64(7) << int(E_CLINETSTATE_AUTH_ACCEPTED) << QList<bool>{true}
                              << true;
    QTest::newRow("refused") << false << quint64(7) << int(E_CLINETSTATE_AUTH_REJECTED) << QList<bool>{false}
                             << false;
    QTest::newRow("version 0") << true << quint64(0) << int(E_CLINETSTATE_VERSION_ERROR) << QList<bool>{}
                               << false;
}

void TstComm::loginAnswers()
{
    QFETCH(bool, accepted);
    QFETCH(quint64, version);
    QFETCH(int, state);
    QFETCH(QList<bool>, expected);
    QFETCH(bool, watchdog);
    m_comm->onFederateConnected();
    m_comm->onFederateAccepted();
    m_comm->authRequest(QStringLiteral("op"), QStringLiteral("pw"));
    QSignalSpy spy(m_comm, &Comm::authenticated);
    user::UserAuthAcceptMessage answer = loginAnswer(accepted, version);
    msg::Message in = received(answer);
    m_comm->onMessageReceived(in);
    QCOMPARE(int(m_comm->conState()), state);
    QCOMPARE(spy.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(spy.at(i).at(0).toBool(), expected.at(i));
    QCOMPARE(m_comm->isConTimerActive(), watchdog);
    if (state == E_CLINETSTATE_AUTH_ACCEPTED) {
        QCOMPARE(m_comm->getRoles(), 3);
        QCOMPARE(m_comm->getUserRight(), qint64(5));
        QCOMPARE(m_comm->getUserRight2(), qint64(6));
        QCOMPARE(m_comm->getClientCfaultTimeout(), 30);
        QCOMPARE(m_comm->getClientAlarmsText(), QStringLiteral("Alarme"));
        QCOMPARE(m_comm->getClientReportsText(), QStringLiteral("Reports"));
        QCOMPARE(m_comm->getClientWebviewText(), QStringLiteral("Webview"));
        QCOMPARE(m_comm->remoteProjectVersion(), qint64(7));
    }
}

void TstComm::connectedSocketStartsWatchdog()
{
    // A server that never greets must not leave the client waiting for ever.
    m_comm->stopConTimer();
    m_comm->onFederateConnected();
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_CONNECTION_PENDING);
    QVERIFY(m_comm->isConTimerActive());
}

void TstComm::everyMessageRestartsWatchdog_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("write ack 22") << 22;
    QTest::newRow("first message 1") << 1;
    QTest::newRow("unknown 77") << 77;
}

void TstComm::everyMessageRestartsWatchdog()
{
    QFETCH(int, id);
    m_comm->stopConTimer();
    user::DataWriteAckMessage ack;
    ack.setMsgId(id);
    msg::Message in = received(ack);
    m_comm->onMessageReceived(in);
    QVERIFY(m_comm->isConTimerActive());
}

void TstComm::tagStatesFillTable()
{
    user::TagStateMessage states;
    pEtiketItem_t a;
    a.tagId = 10;
    a.typeCode = 0;
    a.status = 0;
    a.rawValue[0] = 0x12;
    a.rawValue[1] = 0x34;
    pEtiketItem_t b = a;
    b.tagId = 64000; // no slot
    pEtiketItem_t c = a;
    c.rawValue[1] = 0x35; // later item for the same id wins
    states.setTagData({a, b, c});
    m_core->setDebugging(true);
    QSignalSpy lines(m_core, &CoreApp::debugLinesReady);
    msg::Message in = received(states);
    m_comm->onMessageReceived(in);
    QVariant v;
    QCOMPARE(m_comm->bus_read_etiket_value(&v, 10), 0);
    QCOMPARE(v.toInt(), 0x1235);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().first().toStringList().first(), QStringLiteral("TagID: 10 , Data: 4661"));
    // With the debug overlay on, reported tags stay polled.
    QVERIFY(m_comm->tagTable().pending().contains(10));
    m_core->setDebugging(false);
}

// Frames of tag states are read into storage kept from frame to frame: a
// shorter frame after a longer one, or one handled from inside a slot of
// tagValuesReceived, applies and reports its own states only.
void TstComm::eachFrameAppliesOnlyItsOwnStates()
{
    auto frameOf = [](const QList<quint32> &ids, unsigned char value) {
        QList<pEtiketItem_t> items;
        for (quint32 id : ids) {
            pEtiketItem_t item{};
            item.tagId = id;
            item.typeCode = 0; // int16, high byte first
            item.rawValue[1] = value;
            items.append(item);
        }
        user::TagStateMessage states;
        states.setTagData(items);
        return states;
    };
    user::TagStateMessage outer = frameOf({10, 11, 12}, 1);
    user::TagStateMessage nested = frameOf({20}, 2);
    m_core->setDebugging(true);
    QSignalSpy lines(m_core, &CoreApp::debugLinesReady);
    bool feedNested = true;
    const QMetaObject::Connection c = connect(m_comm, &Comm::tagValuesReceived, this, [&] {
        if (!std::exchange(feedNested, false)) // the nested frame arrives during the outer one's signal
            return;
        msg::Message in = received(nested);
        m_comm->onMessageReceived(in);
    });
    msg::Message in = received(outer);
    m_comm->onMessageReceived(in);
    disconnect(c);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).first().toStringList(), QStringList{QStringLiteral("TagID: 20 , Data: 2")});
    QCOMPARE(lines.at(1).first().toStringList(),
             (QStringList{QStringLiteral("TagID: 10 , Data: 1"), QStringLiteral("TagID: 11 , Data: 1"),
                          QStringLiteral("TagID: 12 , Data: 1")}));
    m_core->setDebugging(false);

    // A later, shorter frame leaves the other tags as they are.
    pEtiketItem_t changed = *m_comm->tagTable().peek(11);
    changed.rawValue[1] = 7;
    m_comm->on_comm_etiket_recv(changed);
    user::TagStateMessage shorter = frameOf({10}, 3);
    in = received(shorter);
    m_comm->onMessageReceived(in);
    QVariant v;
    m_comm->bus_read_etiket_value(&v, 10);
    QCOMPARE(v.toInt(), 3);
    m_comm->bus_read_etiket_value(&v, 11);
    QCOMPARE(v.toInt(), 7);
    m_comm->bus_read_etiket_value(&v, 12);
    QCOMPARE(v.toInt(), 1);
}

// A frame of every tag of a large plant goes into the table in slices: the event loop runs
// while it is part-way in, and the pages hear of it once, when the table holds all of it.
void TstComm::aPlantFrameGoesInWhileTheLoopRuns()
{
    const OneStepPerTurn oneStep;
    QList<pEtiketItem_t> items;
    for (quint32 id = 0; id < quint32(TagValueTable::TagCount); ++id) {
        pEtiketItem_t item{};
        item.tagId = id;
        item.typeCode = 0; // int16, high byte first
        item.rawValue[0] = 0x01;
        item.rawValue[1] = static_cast<unsigned char>(id);
        items.append(item);
    }
    user::TagStateMessage states;
    states.setTagData(items);
    msg::Message in = received(states);
    QSignalSpy heard(m_comm, &Comm::tagValuesReceived);
    int turnsBeforeHeard = 0;
    QObject context;
    std::function<void()> probe = [&] {
        if (!heard.isEmpty())
            return;
        ++turnsBeforeHeard;
        QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    m_comm->onMessageReceived(in);
    QVERIFY(heard.isEmpty());
    QTRY_COMPARE(heard.count(), 1);
    QVERIFY2(turnsBeforeHeard > 10, qPrintable(QString::number(turnsBeforeHeard)));
    for (quint32 id : {0u, 255u, 256u, 63999u})
        QCOMPARE(*m_comm->tagTable().peek(id), items.at(int(id)));
}

void TstComm::clockVersion()
{
    QSignalSpy spy(m_comm, &Comm::serverProjectUpdated);
    user::ClockUpdateMessage clock;
    clock.setProjectVersion(m_core->getProjectVersion());
    msg::Message same = received(clock);
    m_comm->onMessageReceived(same);
    QCOMPARE(spy.size(), 0);
    user::ClockUpdateMessage newer;
    newer.setProjectVersion(m_core->getProjectVersion() + 4);
    msg::Message other = received(newer);
    m_comm->onMessageReceived(other);
    m_comm->onMessageReceived(other);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(m_comm->remoteProjectVersion(), qint64(m_core->getProjectVersion() + 4));
}

void TstComm::activeAlarmsAndDbqAndReport()
{
    QList<QList<AlarmLog>> alarms;
    connect(m_comm, &Comm::activeAlarmFrameReceived, this,
            [&alarms](const vorn::ruvo::user::AlarmLogFrame &frame) { alarms << decodedAlarms(frame); });
    QSignalSpy values(m_comm, &Comm::widgetValueUpdate);
    QSignalSpy report(m_core, &CoreApp::reportDataReceived);

    user::ActiveAlarmsMessage list;
    AlarmLog log;
    log.alarmId = 9;
    list.setAlarmData({&log});
    msg::Message a = received(list);
    m_comm->onMessageReceived(a);
    QCOMPARE(alarms.size(), 1);
    QCOMPARE(alarms.first().size(), 1);
    QCOMPARE(alarms.first().first().alarmId, 9);

    user::DbqTextResponseMessage dbq;
    dbq.setTransactionId(123);
    dbq.setResponseData(2.5);
    msg::Message d = received(dbq);
    m_comm->onMessageReceived(d);
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.first().at(0).toLongLong(), 123);
    QCOMPARE(values.first().at(1).toDouble(), 2.5);

    user::ReportResponseMessage answer;
    answer.setReportData("<Row/>");
    msg::Message r = received(answer);
    m_comm->onMessageReceived(r);
    QCOMPARE(report.size(), 1);
    QCOMPARE(report.first().first().toByteArray(), QByteArray("<Row/>"));
}

void TstComm::reportAnswersReachOnlyTheirQuery_data()
{
    QTest::addColumn<QString>("firstQueryEnd");
    QTest::addColumn<bool>("echoed"); // the server answers under the query's number
    QTest::addColumn<QList<QByteArray>>("shown");
    const QList<QByteArray> both{"first", "second"};
    const QList<QByteArray> secondOnly{"second"};
    QTest::newRow("answered in time") << "answered" << true << both;
    QTest::newRow("answered in time, no number echoed") << "answered" << false << both;
    QTest::newRow("superseded by a new query") << "superseded" << true << secondOnly;
    QTest::newRow("timed out") << "timed out" << true << secondOnly;
    QTest::newRow("connection lost") << "lost" << true << secondOnly;
}

// A report answer that comes after its query ended (a newer query, no answer in time,
// the connection lost) is not shown as the answer to the query asked since.
void TstComm::reportAnswersReachOnlyTheirQuery()
{
    QFETCH(QString, firstQueryEnd);
    QFETCH(bool, echoed);
    QFETCH(QList<QByteArray>, shown);
    fakeLoggedIn(m_comm);
    QSignalSpy report(m_core, &CoreApp::reportDataReceived);
    const auto ask = [this] {
        m_comm->requestReport(ReportQueryData());
        msg::Message frame;
        frame.setBuffer(m_sent.last().second.constData(), m_sent.last().second.size());
        return user::ReportRequestMessage(frame).getTransactionId();
    };
    const auto answer = [&](qint64 number, const QByteArray &data) {
        user::ReportResponseMessage out;
        out.setTransactionId(echoed ? number : 0);
        out.setReportData(data);
        msg::Message in = received(out);
        m_comm->onMessageReceived(in);
    };

    const qint64 first = ask();
    if (firstQueryEnd == QLatin1String("answered")) {
        answer(first, "first");
    } else if (firstQueryEnd == QLatin1String("timed out")) {
        m_comm->pendingRequests()->setTimeout(PendingRequests::ReportQuery, 0);
        m_comm->pendingRequests()->expire();
        m_comm->pendingRequests()->setTimeout(PendingRequests::ReportQuery, 60000);
    } else if (firstQueryEnd == QLatin1String("lost")) {
        m_comm->endRequestsOfLostConnection(); // and logged in again
    }
    const qint64 second = ask();
    QVERIFY(second != first);
    if (firstQueryEnd != QLatin1String("answered"))
        answer(first, "first"); // late
    answer(second, "second");

    QList<QByteArray> got;
    for (const QList<QVariant> &args : qAsConst(report))
        got << args.first().toByteArray();
    QCOMPARE(got, shown);
    QVERIFY(!m_comm->pendingRequests()->isPending(PendingRequests::ReportQuery, 0));
}

void TstComm::cutAnswersChangeNothing_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("whole");
    for (int id : {user::ClockUpdateMessage::MessageId, user::DbqTextResponseMessage::MessageId,
                   user::JsonDataMessage::MessageId + 103, user::JsonDataMessage::MessageId + 105}) {
        const QByteArray name = QByteArray::number(id);
        QTest::newRow(name + " whole") << id << true;
        QTest::newRow(name + " cut short") << id << false;
    }
}

// A frame cut short reads sentinels where its fields end: nothing may act on them (a
// project version that is none unloads the pages, a value that is none shows).
void TstComm::cutAnswersChangeNothing()
{
    QFETCH(int, id);
    QFETCH(bool, whole);
    fakeLoggedIn(m_comm);
    // Only what reaches the window matters here, not the dialog it opens.
    QObject::disconnect(m_comm, &Comm::informationMessageReceived, m_core, nullptr);
    QSignalSpy reload(m_comm, &Comm::serverProjectUpdated);
    QSignalSpy value(m_comm, &Comm::widgetValueUpdate);
    QSignalSpy queries(m_comm, &Comm::savedReportQueriesReceived);
    QSignalSpy info(m_comm, &Comm::informationMessageReceived);
    // Each frame keeps its first field and part of the next, or of its only one.
    const auto deliver = [&](auto &out, int keep) {
        msg::Message in = whole ? received(out) : cut(out, keep);
        if (!whole)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cut short")));
        m_comm->onMessageReceived(in);
    };
    QSignalSpy *told = nullptr;
    if (id == user::ClockUpdateMessage::MessageId) {
        user::ClockUpdateMessage clock;
        clock.setProjectVersion(0x0101010101010101ULL);
        deliver(clock, 3);
        told = &reload;
    } else if (id == user::DbqTextResponseMessage::MessageId) {
        user::DbqTextResponseMessage answer;
        answer.setTransactionId(55);
        answer.setResponseData(2.5);
        deliver(answer, 5);
        told = &value;
    } else {
        user::JsonDataMessage json;
        const int subId = id - user::JsonDataMessage::MessageId;
        json.setJsonMsgId(subId);
        json.setJsonData(subId == 105 ? R"({"messageTitle":"Shift","messageContent":"Change at six"})"
                                      : R"({"queryname":"a"}:::::{"queryname":"b"})");
        deliver(json, 12);
        told = subId == 105 ? &info : &queries;
    }
    QCOMPARE(told->size(), whole ? 1 : 0);
    QCOMPARE(reload.size() + value.size() + queries.size() + info.size(), whole ? 1 : 0);
}

// The server pushes its whole list every cycle: each list goes on as the frame it came in,
// taken over without a copy, for the alarm hub to compare with the last one.
void TstComm::activeAlarmListsGoOnAsFrames()
{
    QSignalSpy frames(m_comm, &Comm::activeAlarmFrameReceived);
    user::ActiveAlarmsMessage list;
    AlarmLog log;
    log.logId = 1;
    log.alarmId = 9;
    log.state = 1;
    list.setAlarmData({&log});
    for (int push = 1; push <= 2; ++push) {
        msg::Message in = received(list);
        const char *bytes = in.getBuffer();
        m_comm->onMessageReceived(in);
        QCOMPARE(frames.size(), push);
        const auto frame = frames.last().first().value<user::AlarmLogFrame>();
        QCOMPARE(frame.bytes(), bytes + msg::Message::ParameterOffset);
        const int first = user::AlarmLogFrame::FirstRecord;
        QCOMPARE(frame.record(first, frame.recordSpan(first)), log);
    }
}

void TstComm::jsonSubIds()
{
    QSignalSpy queries(m_comm, &Comm::savedReportQueriesReceived);
    QSignalSpy info(m_comm, &Comm::informationMessageReceived);
    // The dialog itself is the widget kit's; here only what reaches it.
    disconnect(m_comm, &Comm::informationMessageReceived, m_core, &CoreApp::showInformationMessage);
    const auto feed = [this](int sub, const char *text) {
        user::JsonDataMessage json;
        json.setJsonMsgId(sub);
        json.setJsonData(text);
        msg::Message in = received(json);
        m_comm->onMessageReceived(in);
    };
    feed(103, "[{\"name\":\"q\"}]");
    feed(105, "{\"messageTitle\":\"Shift\",\"messageContent\":\"Hello\"}");
    feed(105, "not json");
    feed(101, "{}"); // not handled when received
    QCOMPARE(queries.size(), 1);
    QCOMPARE(queries.first().first().toString(), QStringLiteral("[{\"name\":\"q\"}]"));
    QCOMPARE(info.size(), 2);
    QCOMPARE(info.at(0).at(0).toString(), QStringLiteral("Shift"));
    QCOMPARE(info.at(0).at(1).toString(), QStringLiteral("Hello"));
    QVERIFY(info.at(1).at(0).toString().isEmpty());
}

void TstComm::informationMessageShownWithoutBlocking()
{
    user::JsonDataMessage json;
    json.setJsonMsgId(105);
    json.setJsonData("{\"messageTitle\":\"Shift\",\"messageContent\":\"Change at six\"}");
    msg::Message in = received(json);
    m_comm->onMessageReceived(in); // returns: the dispatch is not held up
    StatusMesageDialog *shown = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<StatusMesageDialog *>(w))
            shown = d;
    QVERIFY(shown);
    QVERIFY(shown->findChildren<QLabel *>().size() > 0);
    bool contentShown = false;
    for (QLabel *label : shown->findChildren<QLabel *>())
        contentShown |= label->text().contains(QStringLiteral("Change at six"));
    QVERIFY(contentShown);
    shown->close(); // deletes itself
}

void TstComm::pollingOnlyAfterLogin()
{
    QVariant v;
    for (int id = 0; id < 600; ++id)
        m_comm->bus_read_etiket_value(&v, 600 - id);
    m_comm->setConState(E_CLINETSTATE_CONNECTION_ACCEPTED);
    m_comm->comm_manager_check();
    QVERIFY(m_sent.isEmpty());
    fakeLoggedIn(m_comm);
    m_comm->comm_manager_check();
    QCOMPARE(m_sent.size(), 3);
    QList<int> all;
    QList<int> sizes;
    for (const auto &s : qAsConst(m_sent)) {
        QCOMPARE(s.first, 16);
        msg::Message frame;
        frame.setBuffer(s.second.constData(), s.second.size());
        const QList<int> ids = user::TagRequestMessage(frame).getTagIds();
        sizes << ids.size();
        all += ids;
    }
    QCOMPARE(sizes, (QList<int>{256, 256, 88}));
    QCOMPARE(all.first(), 600);
    QCOMPARE(all.last(), 1);
    m_sent.clear();
    m_comm->comm_manager_check();
    QVERIFY(m_sent.isEmpty());
}

void TstComm::readsWaitForThePollingRun()
{
    // Every read, of a tag with a value or of one still without, waits for
    // the polling run, however many passes read it: the ids go out once, and
    // only the runs count poll periods towards marking the values stale.
    QSignalSpy states(m_comm, &Comm::connectionStateChanged);
    m_comm->setConState(E_CLINETSTATE_AUTH_ACCEPTED);
    QCOMPARE(states.count(), 1);
    m_comm->setConState(E_CLINETSTATE_AUTH_ACCEPTED);
    QCOMPARE(states.count(), 1); // no change, no signal
    m_comm->comm_manager_check();
    // The test gives the next run itself, whatever the machine's speed.
    auto *poll = m_comm->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(poll && poll->isActive());
    poll->start(3600 * 1000);
    m_sent.clear();

    pEtiketItem_t known{};
    known.tagId = 41;
    known.typeCode = 7;
    m_comm->on_comm_etiket_recv(known);
    QVariant v;
    for (int pass = 0; pass < 3 * Comm::StalePollPeriods; ++pass) {
        m_comm->bus_read_etiket_value(&v, 41);
        m_comm->bus_read_etiket_value(&v, 42);
        QCOMPARE(m_comm->tagTable().peek(42)->status, TagValueTable::NoValueStatus);
        QCoreApplication::processEvents();
    }
    QVERIFY(m_sent.isEmpty());
    QVERIFY(!m_comm->valuesStale());

    m_comm->comm_manager_check();
    QCOMPARE(m_sent.size(), 1);
    msg::Message frame;
    frame.setBuffer(m_sent.first().second.constData(), m_sent.first().second.size());
    QCOMPARE(user::TagRequestMessage(frame).getTagIds(), (QList<int>{41, 42}));
    QVERIFY(!m_comm->valuesStale());
}

void TstComm::unansweredPollsMarkValuesStale_data()
{
    const int n = Comm::StalePollPeriods;
    QTest::addColumn<bool>("reading");      // a page reads tags every period
    QTest::addColumn<int>("answeredFrom");  // poll runs whose requests the server answers
    QTest::addColumn<int>("answeredUntil"); // (-1: none)
    QTest::addColumn<int>("staleAt");       // the poll run that marks the values stale; -1 none
    QTest::newRow("answered every period") << true << 1 << 100 << -1;
    QTest::newRow("first answer within the periods") << true << n << 100 << -1;
    QTest::newRow("first answer one period late") << true << n + 1 << 100 << n + 1;
    QTest::newRow("silent server") << true << -1 << -1 << n + 1;
    QTest::newRow("falls silent after two answers") << true << 1 << 2 << n + 3;
    QTest::newRow("nothing asked") << false << -1 << -1 << -1;
}

// Poll runs driven by hand: the values are stale after a few periods in
// which requests went out and no tag states came back, and fresh again once
// answers come at once.
void TstComm::unansweredPollsMarkValuesStale()
{
    QFETCH(bool, reading);
    QFETCH(int, answeredFrom);
    QFETCH(int, answeredUntil);
    QFETCH(int, staleAt);
    m_comm->onFederateConnected();
    m_comm->onFederateAccepted();
    m_comm->authRequest(QStringLiteral("op"), QStringLiteral("pw"));
    user::UserAuthAcceptMessage login = loginAnswer(true, 7);
    msg::Message loginIn = received(login);
    m_comm->onMessageReceived(loginIn);
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_AUTH_ACCEPTED);
    m_comm->setValuesStale(false);
    QSignalSpy stale(m_comm, &Comm::valuesStaleChanged);

    pEtiketItem_t state{};
    state.tagId = 41;
    state.typeCode = 7;
    user::TagStateMessage answer;
    answer.setTagData({state});
    // The server answers the request sent last, under its number.
    auto answerLast = [&] {
        msg::Message request;
        request.setBuffer(m_sent.last().second.constData(), m_sent.last().second.size());
        answer.setTransactionId(request.getTransactionId());
    };
    int markedAt = -1;
    const int runs = 3 * Comm::StalePollPeriods;
    for (int run = 1; run <= runs; ++run) {
        if (reading)
            m_comm->append_cmd_get(41);
        m_comm->comm_manager_check();
        if (markedAt < 0 && m_comm->valuesStale())
            markedAt = run;
        if (run >= answeredFrom && run <= answeredUntil) {
            answerLast();
            msg::Message in = received(answer);
            m_comm->onMessageReceived(in);
        }
    }
    QCOMPARE(markedAt, staleAt);

    // Answers that come at once again make them fresh within a few poll runs: the
    // run that sees the late answers keeps them stale, the next one sees only prompt ones.
    for (int run = 0; run < 3; ++run) {
        if (reading)
            m_comm->append_cmd_get(41);
        m_comm->comm_manager_check();
        if (reading)
            answerLast();
        msg::Message in = received(answer);
        m_comm->onMessageReceived(in);
    }
    QVERIFY(!m_comm->valuesStale());
}

// An acknowledgement asked for while a login is under way (a recovery) or the link is
// down is not sent, and the caller learns so: the server would drop it unseen.
void TstComm::acknowledgementsGoOnlyToALoggedInSession()
{
    for (auto state :
         {E_CLINETSTATE_DISCONNECTED, E_CLINETSTATE_CONNECTION_PENDING, E_CLINETSTATE_CONNECTION_ACCEPTED}) {
        m_comm->setConState(state);
        QVERIFY(!m_comm->sendAlarmAck(3, QStringLiteral("seen"), false));
        QVERIFY(m_sent.isEmpty());
    }
    fakeLoggedIn(m_comm);
    QVERIFY(m_comm->sendAlarmAck(3, QStringLiteral("seen"), false));
    QCOMPARE(m_sent.size(), 1);
}

void TstComm::writes()
{
    pEtiketItem_t lost;
    lost.tagId = 5;
    lost.typeCode = quint32(-1);
    m_comm->defineTag(5, 2);
    m_comm->on_comm_etiket_recv(lost);
    m_comm->defineTag(6, 14);
    pEtiketItem_t reported; // by the server, but not in the loaded project
    reported.tagId = 7;
    reported.typeCode = 14;
    m_comm->on_comm_etiket_recv(reported);
    QVariant one(1.0);

    // Nothing sent, and the caller learns why.
    m_comm->setConState(E_CLINETSTATE_CONNECTION_ACCEPTED);
    QCOMPARE(m_comm->writeTagValue(one, 6), Comm::WriteNotLoggedIn);
    fakeLoggedIn(m_comm);
    QCOMPARE(m_comm->writeTagValue(one, 5), Comm::WriteDeviceLost);
    QCOMPARE(m_comm->writeTagValue(one, 64000), Comm::WriteNoTag);
    QCOMPARE(m_comm->writeTagValue(one, 7), Comm::WriteUndefinedTag);
    QCOMPARE(m_comm->writeTagValue(one, 8), Comm::WriteUndefinedTag);
    QVERIFY(m_sent.isEmpty());

    QSignalSpy unconfirmed(m_comm, &Comm::writeUnconfirmed);
    m_comm->bus_write_etiket_value(&one, 6);
    QCOMPARE(m_sent.size(), 1);
    msg::Message frame;
    frame.setBuffer(m_sent.first().second.constData(), m_sent.first().second.size());
    user::DataWriteRequestMessage write(frame);
    QCOMPARE(write.getTagID(), 6);
    QVERIFY(write.getTransactionId() > 0); // what the server's acknowledgement names
    QCOMPARE(QByteArray(write.getData(), 8), QByteArray("\x00\x00\x3F\x80\x00\x00\x00\x00", 8));
    // The table keeps its value until the server reports the tag.
    QVariant v;
    m_comm->bus_read_etiket_value(&v, 6);
    QCOMPARE(v.toFloat(), 0.0f);

    // Acknowledged: nothing to report. A second write the server stays
    // silent about (its way of refusing) is reported once its time, and the
    // time it waits for a poll answer of its tag, have passed.
    user::DataWriteAckMessage ack;
    ack.setTransactionId(write.getTransactionId());
    msg::Message in = received(ack);
    m_comm->onMessageReceived(in);
    QCOMPARE(m_comm->pendingWrites()->count(), 0);
    m_comm->pendingWrites()->setTimeout(0);
    QCOMPARE(m_comm->writeTagValue(one, 6), Comm::WriteSent);
    for (int i = 0; i <= PendingWrites::UnheardTimeouts; ++i)
        m_comm->pendingWrites()->expire();
    QCOMPARE(unconfirmed.size(), 1);
    QCOMPARE(unconfirmed.first().first().toInt(), 6);
    QCOMPARE(m_comm->pendingWrites()->count(), 0);
    m_comm->pendingWrites()->setTimeout(PendingWrites::DefaultTimeoutMs);
}

namespace {
enum ReadBack
{
    NoAnswer,     // no poll answers the written tag
    WrittenValue, // the tag reads the value written
    OtherValue,   // the tag reads another value
};
} // namespace

void TstComm::writesToldUnlessConfirmed_data()
{
    QTest::addColumn<QList<qint64>>("acks"); // -1: the write's own number
    QTest::addColumn<bool>("namedBefore"); // an earlier write of a session was acknowledged under its number
    QTest::addColumn<bool>("newLogin");    // between that write and this one
    QTest::addColumn<int>("readBack");
    QTest::addColumn<bool>("told");
    using L = QList<qint64>;
    QTest::newRow("acknowledged under its number") << L{-1} << false << false << int(OtherValue) << false;
    QTest::newRow("the session's first write, refused") << L{} << false << false << int(OtherValue) << true;
    QTest::newRow("refused after one acknowledged") << L{} << true << false << int(OtherValue) << true;
    QTest::newRow("never acknowledged, read back") << L{} << false << false << int(WrittenValue) << false;
    QTest::newRow("never acknowledged, no poll answer") << L{} << false << false << int(NoAnswer) << true;
    QTest::newRow("under 0 by a server that names none")
        << L{0} << false << false << int(OtherValue) << false;
    QTest::newRow("under a foreign number by a server that names none")
        << L{123456} << false << false << int(OtherValue) << false;
    QTest::newRow("under a foreign number after one named")
        << L{123456} << true << false << int(OtherValue) << true;
    QTest::newRow("under 0 after one named, read back")
        << L{0} << true << false << int(WrittenValue) << false;
    QTest::newRow("named in the last session only") << L{123456} << true << true << int(OtherValue) << false;
    QTest::newRow("under 0, then under its number") << L{0, -1} << false << false << int(OtherValue) << false;
}

// A write is confirmed by its acknowledgement or by its tag reading the
// written value; one confirmed neither way in time is told, whatever the
// server's habits. A server that names no write may acknowledge under 0 or
// under numbers of its own: its answer counts, so that it does not make every
// write look refused.
void TstComm::writesToldUnlessConfirmed()
{
    QFETCH(QList<qint64>, acks);
    QFETCH(bool, namedBefore);
    QFETCH(bool, newLogin);
    QFETCH(int, readBack);
    QFETCH(bool, told);
    const auto acknowledge = [this](qint64 number) {
        acknowledgeWrite(number);
    };
    const int typeCode = 14; // a float in swapped words: the value goes through its encoding
    const auto tagReads = [this, typeCode](double value) {
        pEtiketItem_t state;
        state.tagId = 6;
        state.typeCode = typeCode;
        TagValueCodec::encode(QVariant(value), typeCode, state.rawValue);
        user::TagStateMessage states;
        states.setTagData({state});
        msg::Message in = received(states);
        m_comm->onMessageReceived(in);
    };
    logIn();
    m_comm->defineTag(6, typeCode);
    PendingWrites *pending = m_comm->pendingWrites();
    QSignalSpy unconfirmed(m_comm, &Comm::writeUnconfirmed);
    pending->setTimeout(0);
    if (namedBefore) {
        QCOMPARE(m_comm->writeTagValue(QVariant(1.0), 6), Comm::WriteSent);
        acknowledge(lastSentNumber());
        QVERIFY(pending->serverNamesWrites());
        if (newLogin) {
            m_comm->onFederateDisconnected();
            logIn();
        }
    }
    QCOMPARE(m_comm->writeTagValue(QVariant(2.7), 6), Comm::WriteSent);
    const qint64 number = lastSentNumber();
    for (qint64 ack : acks)
        acknowledge(ack < 0 ? number : ack);
    if (readBack != NoAnswer)
        tagReads(readBack == WrittenValue ? 2.7 : 3.5);
    pending->expire();
    // Without an answer of its tag the write waits a few timeouts more for one.
    for (int i = 0; readBack == NoAnswer && i < PendingWrites::UnheardTimeouts; ++i) {
        QCOMPARE(unconfirmed.size(), 0);
        QCOMPARE(pending->count(), 1);
        QVERIFY(pending->tags().contains(6)); // and its tag is polled
        pending->expire();
    }
    QCOMPARE(pending->count(), 0); // judged either way
    QCOMPARE(unconfirmed.size(), told ? 1 : 0);
    if (told)
        QCOMPARE(unconfirmed.first().first().toInt(), 6);
    pending->setTimeout(PendingWrites::DefaultTimeoutMs);
}

namespace {
enum PollNumbering
{
    AskedAfter,     // the poll asked after the write, under its number
    RepeatedNumber, // under the number of a poll answered before the write, again
    NextConnection, // a poll of the next connection, under its number
};
} // namespace

void TstComm::writesReadBackUnderAnyPollNumbering_data()
{
    QTest::addColumn<int>("numbering");
    QTest::newRow("a poll asked after it") << int(AskedAfter);
    QTest::newRow("a number the server repeats") << int(RepeatedNumber);
    QTest::newRow("a poll of the next connection") << int(NextConnection);
}

// A write the server never acknowledges and that its tag then reads is a
// write that took, whatever number the poll answer came under: never told.
void TstComm::writesReadBackUnderAnyPollNumbering()
{
    QFETCH(int, numbering);
    const int typeCode = 14;
    const auto tagReads = [this, typeCode](double value, qint64 number) {
        pEtiketItem_t state;
        state.tagId = 6;
        state.typeCode = typeCode;
        TagValueCodec::encode(QVariant(value), typeCode, state.rawValue);
        user::TagStateMessage states;
        states.setTagData({state});
        states.setTransactionId(number);
        msg::Message in = received(states);
        m_comm->onMessageReceived(in);
    };
    const auto poll = [this] {
        m_comm->append_cmd_get(6);
        m_comm->comm_manager_check();
        return lastSentNumber();
    };
    logIn();
    m_comm->defineTag(6, typeCode);
    PendingWrites *pending = m_comm->pendingWrites();
    QSignalSpy unconfirmed(m_comm, &Comm::writeUnconfirmed);
    pending->setTimeout(0);
    const qint64 before = poll();
    tagReads(3.5, before);
    QCOMPARE(m_comm->writeTagValue(QVariant(2.7), 6), Comm::WriteSent);
    switch (numbering) {
    case AskedAfter:
        tagReads(2.7, poll());
        break;
    case RepeatedNumber:
        poll();
        tagReads(2.7, before);
        break;
    case NextConnection: {
        // Each connection numbers its polls afresh: one whose numbers lie
        // below the last connection's shows that they are not compared.
        qint64 number = before;
        for (int attempt = 0; attempt < 64 && number >= before; ++attempt) {
            m_comm->onFederateDisconnected();
            logIn();
            number = poll();
        }
        QVERIFY(number < before);
        tagReads(2.7, number);
        break;
    }
    }
    for (int i = 0; i <= PendingWrites::UnheardTimeouts; ++i)
        pending->expire();
    QCOMPARE(unconfirmed.size(), 0);
    QCOMPARE(pending->count(), 0);
    pending->setTimeout(PendingWrites::DefaultTimeoutMs);
}

// Writes still waiting when the session ends are never judged after it, but
// the log keeps which tags they went to, and the caller learns the tags of
// those no word of the server answered (each once), to tell the operator. One
// a server naming no write answered under 0 counts as carried out. A write of
// the next session is judged as ever.
void TstComm::writesOfAnEndedSessionForgotten()
{
    logIn();
    for (int tag : {5, 6, 7})
        m_comm->defineTag(tag, 14);
    PendingWrites *pending = m_comm->pendingWrites();
    QSignalSpy unconfirmed(m_comm, &Comm::writeUnconfirmed);
    pending->setTimeout(0);
    QCOMPARE(m_comm->writeTagValue(QVariant(0.5), 5), Comm::WriteSent);
    acknowledgeWrite(0);
    QCOMPARE(m_comm->writeTagValue(QVariant(1.0), 6), Comm::WriteSent);
    QCOMPARE(m_comm->writeTagValue(QVariant(2.0), 7), Comm::WriteSent);
    QCOMPARE(m_comm->writeTagValue(QVariant(2.5), 7), Comm::WriteSent);
    QCOMPARE(pending->count(), 4);
    for (int tag : {5, 6, 7, 7})
        QTest::ignoreMessage(
            QtDebugMsg, qPrintable(QStringLiteral("A write to tag %1 was left unjudged: its session ended "
                                                  "before the server confirmed it")
                                       .arg(tag)));
    QCOMPARE(m_comm->forgetWrites(), QList<int>({6, 7}));
    QCOMPARE(pending->count(), 0);
    QVERIFY(pending->tags().isEmpty());
    for (int i = 0; i <= PendingWrites::UnheardTimeouts; ++i)
        pending->expire();
    QCOMPARE(unconfirmed.size(), 0);

    m_comm->onFederateDisconnected();
    logIn();
    QCOMPARE(m_comm->writeTagValue(QVariant(3.0), 7), Comm::WriteSent);
    for (int i = 0; i <= PendingWrites::UnheardTimeouts; ++i)
        pending->expire();
    QCOMPARE(unconfirmed.size(), 1);
    QCOMPARE(unconfirmed.first().first().toInt(), 7);
    pending->setTimeout(PendingWrites::DefaultTimeoutMs);
}

void TstComm::fileTransferRouting()
{
    fakeLoggedIn(m_comm); // logged in: the trends are asked for
    m_comm->requestTrendData(11, ReportQueryData());
    m_comm->requestTrendData(11, ReportQueryData());
    const auto part = [this](int type, qint64 trans, const QByteArray &data, int no, int total) {
        user::FileTransferMessage ft;
        ft.setResponseType(FileResponseType(type));
        ft.setTransactionId(trans);
        ft.setFileData(data);
        ft.setCurrentPartNo(no);
        ft.setTotalPartCount(total);
        msg::Message in = received(ft);
        m_comm->onMessageReceived(in);
    };
    part(0, 11, "b", 2, 2);
    part(2, 11, "x", 1, 2); // type 2: ignored
    part(0, 11, "a", 1, 2);
    part(0, 99, "z", 1, 1); // nobody waits
    QCOMPARE(m_comm->trendReceiveBuffer().size(), 2);
    for (const TrendReceiveSlot &s : m_comm->trendReceiveBuffer()) {
        QVERIFY(s.data.isComplete());
        QCOMPARE(s.data.data(), QByteArray("ab"));
    }
    const TrendAnswer answer = m_comm->takeTrendAnswer(11);
    QCOMPARE(answer.state, TrendAnswer::Ready);
    QCOMPARE(answer.bytes, QByteArray("ab"));
    QCOMPARE(m_comm->trendReceiveBuffer().size(), 1);
}

// Where the connection stands when the stray message arrives.
enum Phase
{
    Handshake, // socket connected, acceptance taken, nothing asked yet
    Asked,     // the login request is out
    Running,   // logged in and polling
};

enum Stray
{
    Acceptance,
    CutAcceptance,
    LoginAccepted,
    LoginRefused,
    LoginVersion0,
    CutLogin,
};

void TstComm::messagesOutOfStateIgnored_data()
{
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("stray");
    QTest::addColumn<int>("state");
    QTest::newRow("second acceptance while running")
        << int(Running) << int(Acceptance) << int(E_CLINETSTATE_AUTH_ACCEPTED);
    QTest::newRow("cut acceptance while running")
        << int(Running) << int(CutAcceptance) << int(E_CLINETSTATE_AUTH_ACCEPTED);
    QTest::newRow("unasked refusal while running")
        << int(Running) << int(LoginRefused) << int(E_CLINETSTATE_AUTH_ACCEPTED);
    QTest::newRow("unasked version 0 while running")
        << int(Running) << int(LoginVersion0) << int(E_CLINETSTATE_AUTH_ACCEPTED);
    QTest::newRow("second login answer while running")
        << int(Running) << int(LoginAccepted) << int(E_CLINETSTATE_AUTH_ACCEPTED);
    QTest::newRow("cut login answer while running")
        << int(Running) << int(CutLogin) << int(E_CLINETSTATE_AUTH_ACCEPTED);
    QTest::newRow("login answer before asking")
        << int(Handshake) << int(LoginAccepted) << int(E_CLINETSTATE_CONNECTION_ACCEPTED);
    QTest::newRow("refusal before asking")
        << int(Handshake) << int(LoginRefused) << int(E_CLINETSTATE_CONNECTION_ACCEPTED);
    QTest::newRow("cut login answer")
        << int(Asked) << int(CutLogin) << int(E_CLINETSTATE_CONNECTION_ACCEPTED);
    QTest::newRow("second acceptance while asking")
        << int(Asked) << int(Acceptance) << int(E_CLINETSTATE_CONNECTION_ACCEPTED);
}

void TstComm::messagesOutOfStateIgnored()
{
    QFETCH(int, phase);
    QFETCH(int, stray);
    QFETCH(int, state);
    InstantSettings::instance()->setUserName(QStringLiteral("op"));
    user::ConnectionAcceptedMessage accepted;
    accepted.setVornApiVersion(105);
    accepted.setServerVersion(9141);
    accepted.setProjectName(QStringLiteral("Plant"));
    m_comm->onFederateConnected();
    m_comm->onFederateAccepted();
    msg::Message first = received(accepted);
    m_comm->onMessageReceived(first);
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_CONNECTION_ACCEPTED);
    user::UserAuthAcceptMessage login = loginAnswer(true, 7);
    if (phase >= Asked)
        m_comm->authRequest(QStringLiteral("op"), QStringLiteral("pw"));
    if (phase == Running) {
        msg::Message in = received(login);
        m_comm->onMessageReceived(in);
        QCOMPARE(m_comm->conState(), E_CLINETSTATE_AUTH_ACCEPTED);
    }

    QSignalSpy answers(m_comm, &Comm::authenticated);
    user::ConnectionAcceptedMessage other = accepted;
    other.setVornApiVersion(104); // would be a version error, were it taken
    user::UserAuthAcceptMessage refused = loginAnswer(false, 7);
    user::UserAuthAcceptMessage version0 = loginAnswer(true, 0);
    user::UserAuthAcceptMessage second = loginAnswer(true, 9);
    msg::Message in;
    switch (stray) {
    case Acceptance:
        in = received(other);
        break;
    case CutAcceptance:
        in = cut(other, 3);
        break;
    case LoginAccepted:
        in = received(second);
        break;
    case LoginRefused:
        in = received(refused);
        break;
    case LoginVersion0:
        in = received(version0);
        break;
    case CutLogin:
        in = cut(second, 5);
        break;
    }
    m_comm->onMessageReceived(in);
    QCOMPARE(int(m_comm->conState()), state);
    QCOMPARE(answers.size(), 0);
    QVERIFY(m_comm->isConTimerActive()); // silence still ends in a recovery
    if (phase == Running) {
        QCOMPARE(m_comm->remoteProjectVersion(), qint64(7));
        // Still polling and writing.
        m_sent.clear();
        QVariant v;
        m_comm->bus_read_etiket_value(&v, 12);
        m_comm->comm_manager_check();
        QCOMPARE(m_sent.size(), 1);
        QCOMPARE(m_sent.first().first, 16);
    }
}

void TstComm::connectionEndSignalled()
{
    QSignalSpy ended(m_comm, &Comm::connectionEnded);
    // Closed by the server during the handshake.
    m_comm->onFederateConnected();
    m_comm->onFederateDisconnected();
    QCOMPARE(ended.size(), 1);
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_DISCONNECTED);
    // Closed on purpose: no loss.
    m_comm->onFederateConnected();
    m_comm->disconnectFromHost();
    m_comm->onFederateDisconnected();
    QCOMPARE(ended.size(), 1);
    // A refusal stays what the state machine sees when the server then closes.
    m_comm->onFederateConnected();
    m_comm->onFederateAccepted();
    m_comm->authRequest(QStringLiteral("op"), QStringLiteral("pw"));
    user::UserAuthAcceptMessage refused = loginAnswer(false, 7);
    msg::Message in = received(refused);
    m_comm->onMessageReceived(in);
    m_comm->onFederateDisconnected();
    QCOMPARE(m_comm->conState(), E_CLINETSTATE_AUTH_REJECTED);
    QCOMPARE(ended.size(), 1);
}

void TstComm::informationFloodShowsLatest()
{
    const auto shown = [] {
        QList<StatusMesageDialog *> dialogs;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<StatusMesageDialog *>(w); d && d->isVisible())
                dialogs << d;
        return dialogs;
    };
    for (int i = 1; i <= 5000; ++i)
        m_core->showInformationMessage(QStringLiteral("Shift"), QStringLiteral("Message %1").arg(i));
    const QList<StatusMesageDialog *> dialogs = shown();
    QCOMPARE(dialogs.size(), 1);
    StatusMesageDialog *dialog = dialogs.first();
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_info"))->text(),
             QStringLiteral("Message 5000"));
    // The others are kept to be stepped through, as many as the dialog keeps.
    QCOMPARE(dialog->messageCount(), StatusMesageDialog::MaxKeptMessages);
    dialog->showMessageAt(0);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_info"))->text(),
             QStringLiteral("Message %1").arg(5000 - StatusMesageDialog::MaxKeptMessages + 1));
    dialog->close();
}

QTEST_MAIN(TstComm)
#include "tst_comm.moc"
