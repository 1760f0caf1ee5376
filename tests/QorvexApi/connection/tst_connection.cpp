#include "QorvexApi/buffer/abstractdatabuffer.h"
#include "QorvexApi/connection/ambassador.h"
#include "QorvexApi/connection/iambassadorerrorlistener.h"
#include "QorvexApi/connection/iconnectionlistener.h"
#include "QorvexApi/connection/imessagelistener.h"
#include "QorvexApi/connection/qorvexapi.h"
#include "QorvexApi/connection/socketlisteners.h"
#include "QorvexApi/connection/systemcacertificates.h"
#include "QorvexApi/message/genericmessage.h"
#include "QorvexApi/message/messageparser.h"
#include "QorvexApi/server/clientacceptor.h"
#include "QorvexApi/server/clientmanager.h"
#include "QorvexApi/server/serverlisteners.h"
#include "QorvexApi/server/serverprocess.h"
#include "QorvexApi/user/clockupdatemessage.h"
#include "QorvexApi/user/connectionacceptedmessage.h"
#include "QorvexApi/user/connectionrequestmessage.h"
#include "QorvexApi/user/firstmessage.h"
#include "QorvexApi/user/userauthrequestmessage.h"
#include "support/onestepperturn.h"
#include "support/testcertificates.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSslSocket>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vorn::ruvo;
using vorn::ruvo::msg::Message;
using vorn::ruvo::srvr::ClientManager;
using vorn::ruvo::srvr::ServerProcess;

namespace {

constexpr int Wait = 15000; // an upper bound only; the waits end as soon as the condition holds

QByteArray frameOf(Message &m)
{
    return QByteArray(m.getBuffer(), m.getBufferSize());
}

QByteArray greeting(int nodeId)
{
    user::FirstMessage first;
    first.setNodeId(nodeId);
    first.setSenderId(QorvexApi::SERVER_ID);
    return frameOf(first);
}

QByteArray acceptance(int fedId)
{
    user::ConnectionAcceptedMessage accepted;
    accepted.setFedId(static_cast<short>(fedId));
    accepted.setProjectName(QStringLiteral("Plant"));
    return frameOf(accepted);
}

QByteArray clockFrame(long long transactionId = -1)
{
    user::ClockUpdateMessage m;
    m.setTransactionId(transactionId);
    return frameOf(m);
}

// A frame of an id the client does not know, with `parameterBytes` bytes of parameters.
QByteArray bulkFrame(int parameterBytes, long long transactionId)
{
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8(Message::StartOfMessageCell) << qint32(Message::SizeOfMsgDataFrame + parameterBytes)
        << qint16(77) << qint16(0) << qint16(-1) << qint32(-1) << qint64(0) << qint64(transactionId);
    frame.append(QByteArray(parameterBytes, 'x'));
    frame.append(char(Message::EndOfMessageCell));
    return frame;
}

// Everything the client side hears, in order.
class ClientRecorder : public net::IMessageListener,
                       public net::IConnectionListener,
                       public net::IAmbassadorErrorListener
{
public:
    void onMessageReceived(Message &m) override
    {
        events << QStringLiteral("received %1").arg(m.getMsgId());
        if (onReceived)
            onReceived(m);
    }
    void onMessageWritten(const Message &m) override
    {
        events << QStringLiteral("written %1").arg(m.getMsgId());
    }
    void onMessageDataSent(int) override {}
    void onFederateConnected() override { events << QStringLiteral("connected"); }
    void onFederateAccepted() override { events << QStringLiteral("accepted"); }
    void onFederateDisconnected() override { events << QStringLiteral("disconnected"); }
    void onAmbassadorError(QAbstractSocket::SocketError error) override
    {
        events << QStringLiteral("error %1").arg(int(error));
    }

    void listenTo(amb::Ambassador &ambassador)
    {
        ambassador.addMessageListener(this);
        ambassador.addConnectionListener(this);
        ambassador.addAmbassadorErrorListener(this);
    }

    QStringList events;
    std::function<void(Message &)> onReceived;
};

struct Received
{
    ServerProcess *process;
    int msgId;
    int senderId;
    int receiverId;
    int nodeId;
    long long transactionId;
    QByteArray frame;
};

// A small server program on the server half: greets, accepts and records.
class TestServer : public net::IFederateConnectedListener,
                   public net::IFederateDisconnectedListener,
                   public net::IMessageReceivedListener,
                   public net::IAcceptorErrorListener
{
public:
    explicit TestServer(const tvtest::TestCertificates &certs, bool wrongHost = false)
    {
        const bool loaded =
            wrongHost
                ? acceptor.setCertificateFiles(certs.wrongHostCertificatePath(), certs.wrongHostKeyPath())
                : acceptor.setCertificateFiles(certs.serverCertificatePath(), certs.serverKeyPath());
        Q_ASSERT(loaded);
        acceptor.addFederateConnectedListener(this);
        acceptor.addFederateDisconnectedListener(this);
        acceptor.addMessageReceivedListener(this);
        acceptor.addAcceptorErrorListener(this);
        listening = acceptor.startListen(0, QHostAddress::LocalHost);
    }

    void onFederateConnected(ServerProcess *process) override
    {
        processes << process;
        QByteArray hello;
        for (int i = 0; i < greetings; ++i)
            hello += greeting(77);
        if (acceptWithGreeting)
            hello += acceptance(nextFedId++);
        if (!hello.isEmpty())
            process->writeRawData(hello);
    }
    void onFederateDisconnected(ServerProcess *process) override { disconnected << process; }
    void onMessageReceived(ServerProcess *process, Message &m) override
    {
        received.append({process, m.getMsgId(), m.getSenderId(), m.getReceiverId(), m.getNodeId(),
                         m.getTransactionId(), frameOf(m)});
        if (m.getMsgId() == user::ConnectionRequestMessage::MessageId && acceptOnRequest)
            process->writeRawData(acceptance(nextFedId++));
    }
    void onAcceptorError(QAbstractSocket::SocketError error) override { errors << error; }

    int count(int msgId) const
    {
        return int(std::count_if(received.begin(), received.end(),
                                 [msgId](const Received &r) { return r.msgId == msgId; }));
    }

    srvr::ClientAcceptor acceptor;
    bool listening = false;
    int greetings = 1;
    bool acceptWithGreeting = false;
    bool acceptOnRequest = true;
    int nextFedId = 101;
    QList<ServerProcess *> processes;
    QList<ServerProcess *> disconnected;
    QList<Received> received;
    QList<QAbstractSocket::SocketError> errors;
};

// A client connection with its recorder, trusting the test CA.
struct Client
{
    explicit Client(const tvtest::TestCertificates &certs, bool trustTestCa = true)
        : ambassador(new amb::Ambassador)
    {
        recorder.listenTo(*ambassador);
        if (trustTestCa)
            ambassador->addTrustedCaCertificates({certs.caCertificate()});
    }
    ~Client() { delete ambassador; }

    bool connectTo(const TestServer &server, const QString &host = QStringLiteral("127.0.0.1"))
    {
        return ambassador->connectToHost(host, server.acceptor.getPort());
    }

    QPointer<amb::Ambassador> ambassador;
    ClientRecorder recorder;
};

const QStringList handshakeEvents = {"connected", "received 1", "written 3", "accepted", "received 4"};

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void libraryEntry();
    void refusedPorts_data();
    void refusedPorts();
    void handshake_data();
    void handshake();
    void systemCertificatesReadOncePerProcess();
    void greetingsBeforeAndAfterAcceptance();
    void certificateThatDoesNotVerify_data();
    void certificateThatDoesNotVerify();
    void reconnectAfterDropInMidFrame();
    void oversizedFrameDropsTheConnectionAtOnce();
    void connectWhileConnectedStartsAfresh();
    void deleteAmbassadorWhileConnected_data();
    void deleteAmbassadorWhileConnected();
    void overlongMessageIsNotSent();
    void serverDisconnectDoesNotBlock();
    void killZombiesAcrossTwoSweeps();
    void loginRequiredLetsOnlyHandshakeAndLoginThrough();
    void manyClients();
    void floodIsHandedOnInSlicesPerEventPass_data();
    void floodIsHandedOnInSlicesPerEventPass();
    void frameIsHandedOnInTheStepThatReadsIt();
    void readOfOneFrameTakesOneStep();
    void fastServerWaitsForSlowClient();
    void repeatedLargeFramesKeepSharingTheirParameters();

private:
    std::unique_ptr<tvtest::TestCertificates> mCerts;
};

void TestConnection::initTestCase()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    mCerts = std::make_unique<tvtest::TestCertificates>();
    QVERIFY2(mCerts->isValid(), qPrintable(mCerts->errorString()));
}

void TestConnection::cleanup()
{
    // Processes belong to the server program, here the test.
    const QList<ServerProcess *> processes = ClientManager::instance()->sessionKeys().values();
    qDeleteAll(processes);
    QCOMPARE(ClientManager::instance()->connectionCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestConnection::libraryEntry()
{
    QVERIFY(!QorvexApi::newAmbassador());
    QVERIFY(!QorvexApi::newClientAcceptor());
    QVERIFY(QorvexApi::initialize());
    QVERIFY(!QorvexApi::initialize());
    std::unique_ptr<amb::Ambassador> ambassador(QorvexApi::newAmbassador());
    QVERIFY(ambassador);
    QVERIFY(!ambassador->isAccepted());
    QCOMPARE(ambassador->getFederateId(), QorvexApi::UNKNOWN_VALUE);
    srvr::ClientAcceptor *acceptor = QorvexApi::newClientAcceptor();
    QVERIFY(acceptor);
    QCOMPARE(QorvexApi::newClientAcceptor(), acceptor);
    QorvexApi::removeAcceptor();
    std::unique_ptr<srvr::ClientAcceptor> second(QorvexApi::newClientAcceptor());
    QVERIFY(second.get() != acceptor);
    delete acceptor;
    QorvexApi::removeAcceptor();

    ServerProcess *stranger = nullptr;
    QCOMPARE(ClientManager::instance()->getKey(stranger), -1);
    QCOMPARE(ClientManager::instance()->removeKey(stranger), 0);
    QCOMPARE(ClientManager::instance()->killZombies(), 0);
}

void TestConnection::refusedPorts_data()
{
    QTest::addColumn<int>("port");
    QTest::newRow("negative") << -1;
    QTest::newRow("zero") << 0;
    QTest::newRow("one past 16 bits") << 65536;
    QTest::newRow("wraps to a real port") << 65536 + 3344;
}

void TestConnection::refusedPorts()
{
    QFETCH(int, port);
    Client client(*mCerts);
    QTest::ignoreMessage(QtDebugMsg, "assert( port > 0 && port <= 65535 )");
    QVERIFY(!client.ambassador->connectToHost(QStringLiteral("127.0.0.1"), port));
    QCOMPARE(client.ambassador->isConnected(), false);
    QTest::qWait(0);
    QCOMPARE(client.recorder.events, QStringList());
}

void TestConnection::handshake_data()
{
    QTest::addColumn<bool>("acceptWithGreeting");
    QTest::newRow("acceptance answers the request") << false;
    // One read holds both: the request goes out between the two.
    QTest::newRow("greeting and acceptance in one write") << true;
}

void TestConnection::handshake()
{
    QFETCH(bool, acceptWithGreeting);
    TestServer server(*mCerts);
    QVERIFY(server.listening);
    server.acceptWithGreeting = acceptWithGreeting;
    server.acceptOnRequest = !acceptWithGreeting;
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);
    QCOMPARE(client.recorder.events, handshakeEvents);
    QCOMPARE(client.ambassador->getFederateId(), 101);
    QCOMPARE(client.ambassador->getNodeId(), 77);

    QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 1, Wait);
    const Received request = server.received.first();
    QCOMPARE(request.msgId, user::ConnectionRequestMessage::MessageId);
    QCOMPARE(request.senderId, -1);
    QCOMPARE(request.receiverId, QorvexApi::SERVER_ID);
    QCOMPARE(request.nodeId, server.processes.first()->getNodeId());
    Message raw;
    raw.setBuffer(request.frame.constData(), request.frame.size());
    user::ConnectionRequestMessage decoded(raw);
    QCOMPARE(int(decoded.getFedTypeId()), -1);
    QCOMPARE(int(decoded.getFedKitId()), -1);

    // Once accepted, the client stamps its id and the time.
    user::ClockUpdateMessage keepAlive;
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(client.ambassador->sendMessage(keepAlive));
    QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 2, Wait);
    QCOMPARE(server.received[1].senderId, 101);
    QVERIFY(keepAlive.getTime() >= before);
    QCOMPARE(client.recorder.events.last(), QStringLiteral("written 2"));
}

void TestConnection::systemCertificatesReadOncePerProcess()
{
    // The "system" trusts the test CA here: a client with no extra CA of its
    // own gets through on it alone.
    int reads = 0;
    const QSslCertificate ca = mCerts->caCertificate();
    amb::SystemCaCertificates::setLoader([&reads, ca] {
        ++reads;
        return QList<QSslCertificate>{ca};
    });
    TestServer server(*mCerts);
    QVERIFY(server.listening);
    server.acceptOnRequest = true;
    for (int round = 0; round < 2; ++round) {
        Client client(*mCerts, false);
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(client.connectTo(server));
            QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);
        }
    }
    amb::SystemCaCertificates::setLoader({});
    QCOMPARE(reads, 1);
}

void TestConnection::greetingsBeforeAndAfterAcceptance()
{
    TestServer server(*mCerts);
    server.greetings = 2;
    server.acceptOnRequest = false;
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_COMPARE_WITH_TIMEOUT(server.count(user::ConnectionRequestMessage::MessageId), 2, Wait);
    QVERIFY(!client.ambassador->isAccepted());

    ServerProcess *process = server.processes.first();
    process->writeRawData(acceptance(5) + greeting(78));
    QTRY_COMPARE_WITH_TIMEOUT(client.recorder.events.count("received 1"), 3, Wait);
    QCOMPARE(client.ambassador->getNodeId(), 77); // a later greeting changes nothing
    // A frame sent behind any answer would arrive behind it too.
    user::ClockUpdateMessage marker;
    client.ambassador->sendMessage(marker);
    QTRY_COMPARE_WITH_TIMEOUT(server.count(user::ClockUpdateMessage::MessageId), 1, Wait);
    QCOMPARE(server.count(user::ConnectionRequestMessage::MessageId), 2);
}

void TestConnection::certificateThatDoesNotVerify_data()
{
    QTest::addColumn<bool>("trustTestCa");
    QTest::addColumn<bool>("trustOtherCa");
    QTest::addColumn<bool>("wrongHost");
    QTest::addColumn<QString>("host");
    QTest::newRow("unknown CA") << false << false << false << "127.0.0.1";
    QTest::newRow("only an unrelated CA trusted") << false << true << false << "localhost";
    // The test CA was trusted, then replaced: it must not linger.
    QTest::newRow("trusted CA replaced") << true << true << false << "127.0.0.1";
    QTest::newRow("certificate for another host") << true << false << true << "127.0.0.1";
    QTest::newRow("address not in the certificate") << true << false << false << "::1";
}

void TestConnection::certificateThatDoesNotVerify()
{
    QFETCH(bool, trustTestCa);
    QFETCH(bool, trustOtherCa);
    QFETCH(bool, wrongHost);
    QFETCH(QString, host);
    TestServer server(*mCerts, wrongHost);
    if (host == "::1") {
        // Listen on the IPv6 loopback the certificate does not name.
        server.acceptor.cancelListen();
        if (!server.acceptor.startListen(0, QHostAddress::LocalHostIPv6))
            QSKIP("no IPv6 loopback");
    }
    Client client(*mCerts, trustTestCa);
    if (trustOtherCa)
        client.ambassador->setTrustedCaCertificates({mCerts->otherCaCertificate()});
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^SSL Errors "));
    QVERIFY(client.connectTo(server, host));
    QTRY_VERIFY_WITH_TIMEOUT(client.recorder.events.contains("disconnected"), Wait);
    const QStringList expected = {"connected",
                                  QStringLiteral("error %1").arg(QAbstractSocket::SslHandshakeFailedError),
                                  "disconnected"};
    QCOMPARE(client.recorder.events, expected);
    QVERIFY(!client.ambassador->isAccepted());
    // Why, for the operator: the drop is the certificate's, with the library's words.
    QCOMPARE(client.ambassador->lastDropReason(), amb::Ambassador::DropReason::UntrustedServer);
    QVERIFY(!client.ambassador->lastCertificateErrors().isEmpty());
    // The server never got a process for it, let alone a message.
    QTest::qWait(50);
    QVERIFY(server.processes.isEmpty());
    QVERIFY(server.received.isEmpty());
}

void TestConnection::reconnectAfterDropInMidFrame()
{
    TestServer server(*mCerts);
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);

    // A whole frame, then the start of a long one, then the server drops us.
    user::FirstMessage big;
    big.setFedIP(std::string(5000, 'x'));
    server.processes.first()->writeRawData(clockFrame() + frameOf(big).left(100));
    QTRY_VERIFY_WITH_TIMEOUT(client.recorder.events.contains("received 2"), Wait);
    server.processes.first()->abort();
    QTRY_VERIFY_WITH_TIMEOUT(client.recorder.events.contains("disconnected"), Wait);
    QCOMPARE(client.ambassador->getPrevFederateId(), 101);
    QCOMPARE(client.ambassador->getPrevNodeId(), 77);
    QCOMPARE(client.ambassador->getFederateId(), -1);

    // The half frame must not swallow the next connection's greeting.
    client.recorder.events.clear();
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);
    QCOMPARE(client.recorder.events, handshakeEvents);
    QCOMPARE(client.ambassador->getFederateId(), 102);
}

void TestConnection::oversizedFrameDropsTheConnectionAtOnce()
{
    TestServer server(*mCerts);
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);
    QCOMPARE(client.ambassador->lastDropReason(), amb::Ambassador::DropReason::None);

    // A frame announcing more than the client takes, right after a good one:
    // the stream cannot be followed any further, so waiting for the watchdog
    // would only hide the reason.
    const int announced = msg::MessageParser::MaxFrameLength + 1000;
    QByteArray head(1, char(0x13));
    head.append(reinterpret_cast<const char *>(&announced), 4);
    head.append(QByteArray(200, 'x'));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("frame of %1 bytes refused").arg(announced)));
    server.processes.first()->writeRawData(clockFrame() + head);
    QTRY_VERIFY_WITH_TIMEOUT(client.recorder.events.contains("disconnected"), Wait);
    QVERIFY(client.recorder.events.contains("received 2"));
    QCOMPARE(client.ambassador->lastDropReason(), amb::Ambassador::DropReason::FrameTooLarge);
    QCOMPARE(client.ambassador->lastRefusedFrameLength(), announced);

    // A new connection starts without the old reason.
    QVERIFY(client.connectTo(server));
    QCOMPARE(client.ambassador->lastDropReason(), amb::Ambassador::DropReason::None);
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);
}

void TestConnection::connectWhileConnectedStartsAfresh()
{
    TestServer server(*mCerts);
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);
    client.recorder.events.clear();
    QVERIFY(client.connectTo(server));
    QCOMPARE(client.recorder.events, QStringList{"disconnected"}); // the old connection went first
    QCOMPARE(client.ambassador->getPrevFederateId(), 101);
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);
    QCOMPARE(client.recorder.events, QStringList{"disconnected"} + handshakeEvents);
    QCOMPARE(client.ambassador->getFederateId(), 102);
}

void TestConnection::deleteAmbassadorWhileConnected_data()
{
    QTest::addColumn<bool>("fromListener");
    QTest::newRow("from outside") << false;
    QTest::newRow("by its message listener") << true;
}

void TestConnection::deleteAmbassadorWhileConnected()
{
    QFETCH(bool, fromListener);
    TestServer server(*mCerts);
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);
    const int heard = client.recorder.events.size();

    if (fromListener) {
        client.recorder.onReceived = [&](Message &) {
            delete client.ambassador.data();
        };
        // Two frames in one read: the second must not reach anyone.
        server.processes.first()->writeRawData(clockFrame(1) + clockFrame(2));
        QTRY_VERIFY_WITH_TIMEOUT(!client.ambassador, Wait);
        QCOMPARE(client.recorder.events.size(), heard + 1);
    } else {
        delete client.ambassador.data();
        QCOMPARE(client.recorder.events.size(), heard);
    }
    QTRY_COMPARE_WITH_TIMEOUT(server.disconnected.size(), 1, Wait);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(client.recorder.events.size(), heard + (fromListener ? 1 : 0));
}

void TestConnection::overlongMessageIsNotSent()
{
    TestServer server(*mCerts);
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);
    client.recorder.events.clear();

    msg::GenericMessage tooLong;
    tooLong.setMsgId(30);
    QTest::ignoreMessage(QtDebugMsg, "assert( length >= 0 && length <= 32767 )");
    tooLong.writeString(std::string(40000, 'z'));
    QTest::ignoreMessage(QtDebugMsg, "assert( !message.hasWriteError() )");
    QVERIFY(!client.ambassador->sendMessage(tooLong));
    QVERIFY(client.recorder.events.isEmpty());

    user::ClockUpdateMessage next;
    QVERIFY(client.ambassador->sendMessage(next));
    QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 2, Wait);
    QCOMPARE(server.received[1].msgId, user::ClockUpdateMessage::MessageId);
}

void TestConnection::serverDisconnectDoesNotBlock()
{
    TestServer server(*mCerts);
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);
    ServerProcess *process = server.processes.first();
    QSignalSpy finished(process, &ServerProcess::finished);
    QElapsedTimer timer;
    timer.start();
    process->disconnectFromHost();
    // Waiting for the peer, which runs in this very thread, would hold the call for the
    // socket's whole wait (30 s); a few seconds leave a slow machine room.
    QVERIFY(timer.elapsed() < 10000);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(client.recorder.events.contains("disconnected"), Wait);
    // Already closed: finished at once.
    process->disconnectFromHost();
    QCOMPARE(finished.count(), 2);
}

void TestConnection::killZombiesAcrossTwoSweeps()
{
    TestServer server(*mCerts);
    Client quiet(*mCerts);
    Client busy(*mCerts);
    QVERIFY(quiet.connectTo(server));
    QVERIFY(busy.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(quiet.ambassador->isAccepted() && busy.ambassador->isAccepted(), Wait);
    QCOMPARE(ClientManager::instance()->connectionCount(), 2);
    // Find the busy client's process by a message it sends.
    user::ClockUpdateMessage ping;
    busy.ambassador->sendMessage(ping);
    QTRY_COMPARE_WITH_TIMEOUT(server.count(user::ClockUpdateMessage::MessageId), 1, Wait);
    ServerProcess *busyProcess = server.received.last().process;

    // Fresh processes survive their first sweep.
    QCOMPARE(ClientManager::instance()->killZombies(), 2);
    busyProcess->setConnectionCheck(true); // the server program saw traffic
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Killed zombi federate IP: 127.0.0.1, user: $"));
    QCOMPARE(ClientManager::instance()->killZombies(), 1);
    QCOMPARE(ClientManager::instance()->getFeder(busyProcess->sessionKey()), busyProcess);
    QTRY_VERIFY_WITH_TIMEOUT(quiet.recorder.events.contains("disconnected"), Wait);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The dropped process's socket closing reached no listener.
    QVERIFY(server.disconnected.isEmpty());
    QVERIFY(busy.ambassador->isConnected());
}

void TestConnection::loginRequiredLetsOnlyHandshakeAndLoginThrough()
{
    TestServer server(*mCerts);
    server.acceptor.setLoginRequired(true);
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);

    user::ClockUpdateMessage early;
    user::UserAuthRequestMessage login;
    login.setUserName("operator");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("message 2 before login dropped"));
    client.ambassador->sendMessage(early);
    client.ambassador->sendMessage(login);
    QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 2, Wait);
    QCOMPARE(server.received[1].msgId, user::UserAuthRequestMessage::MessageId);

    server.processes.first()->setIsFederateAuthOk(true);
    user::ClockUpdateMessage later;
    client.ambassador->sendMessage(later);
    QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 3, Wait);
    QCOMPARE(server.received[2].msgId, user::ClockUpdateMessage::MessageId);
}

void TestConnection::manyClients()
{
    constexpr int Count = 12;
    TestServer server(*mCerts);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < Count; ++i) {
        clients.push_back(std::make_unique<Client>(*mCerts));
        QVERIFY(clients.back()->connectTo(server));
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(clients.begin(), clients.end(),
                                         [](const auto &c) { return c->ambassador->isAccepted(); }),
                             Wait);
    for (int i = 0; i < Count; ++i) {
        user::ClockUpdateMessage m;
        m.setTransactionId(i);
        clients[size_t(i)]->ambassador->sendMessage(m);
    }
    QTRY_COMPARE_WITH_TIMEOUT(server.count(user::ClockUpdateMessage::MessageId), Count, Wait);

    QSet<int> fedIds, nodeIds, keys;
    for (const Received &r : qAsConst(server.received)) {
        if (r.msgId != user::ClockUpdateMessage::MessageId)
            continue;
        // Each client's messages come from its own process, stamped with its ids.
        QCOMPARE(r.senderId, clients[size_t(r.transactionId)]->ambassador->getFederateId());
        QCOMPARE(r.nodeId, r.process->getNodeId());
        fedIds << r.senderId;
        nodeIds << r.nodeId;
        keys << r.process->sessionKey();
    }
    QCOMPARE(fedIds.size(), Count);
    QCOMPARE(nodeIds.size(), Count);
    QCOMPARE(keys.size(), Count);
    QCOMPARE(ClientManager::instance()->connectionCount(), Count);
}

void TestConnection::floodIsHandedOnInSlicesPerEventPass_data()
{
    QTest::addColumn<bool>("closeAfter"); // the server closes right after the burst
    QTest::newRow("connection stays") << false;
    QTest::newRow("server closes after it") << true;
}

void TestConnection::floodIsHandedOnInSlicesPerEventPass()
{
    QFETCH(bool, closeAfter);
    TestServer server(*mCerts);
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);

    // Every turn takes one frame; many frames sent at once.
    const OneStepPerTurn oneStep;
    const int flood = 512;
    QByteArray burst;
    for (int i = 0; i < flood; ++i)
        burst += clockFrame(i);
    QList<long long> heard;
    int heardWhenProbeRan = -1;
    QObject probe;
    client.recorder.onReceived = [&](Message &m) {
        if (m.getMsgId() != user::ClockUpdateMessage::MessageId)
            return;
        heard << m.getTransactionId();
        if (heard.size() == 1) {
            // Work waiting in the event loop, as a paint or a timer's would.
            QMetaObject::invokeMethod(
                &probe, [&] { heardWhenProbeRan = heard.size(); }, Qt::QueuedConnection);
        }
    };
    client.recorder.events.clear();
    server.processes.first()->writeRawData(burst);
    if (closeAfter)
        server.processes.first()->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), flood, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(heardWhenProbeRan >= 0, Wait);
    // The waiting work ran right after the frame that posted it, not after
    // the whole flood (nor, when the server closed, after everything left).
    QCOMPARE(heardWhenProbeRan, 1);
    for (int i = 0; i < flood; ++i)
        QCOMPARE(heard.at(i), i);
    if (closeAfter) {
        // Everything sent before the close was heard before it.
        QTRY_VERIFY_WITH_TIMEOUT(client.recorder.events.contains("disconnected"), Wait);
        QCOMPARE(client.recorder.events.last(), QStringLiteral("disconnected"));
        QCOMPARE(client.recorder.events.count(QStringLiteral("received 2")), flood);
    }
}

// A frame that comes alone is handed on in the step that reads it, not a turn later: with
// one step a turn, nothing whole is left waiting once the socket has been read empty.
void TestConnection::frameIsHandedOnInTheStepThatReadsIt()
{
    TestServer server(*mCerts);
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);
    auto *socket = client.ambassador->findChild<QSslSocket *>();
    QVERIFY(socket);

    const OneStepPerTurn oneStep;
    const long long frameBytes = clockFrame().size();
    int heard = 0;
    int handedOnWhenRead = 0;
    int leftWaitingWhenRead = 0;
    client.recorder.onReceived = [&](Message &m) {
        if (m.getMsgId() == user::ClockUpdateMessage::MessageId)
            ++heard;
    };
    // Runs after the client's own handler. Judged only where that handler's step read the
    // socket empty (a turn spent by other work reads nothing) and no frame came in halves.
    QObject judge;
    connect(socket, &QSslSocket::readyRead, &judge, [&] {
        if (socket->bytesAvailable() != 0)
            return;
        const long long waiting = client.ambassador->receivedBytesWaiting();
        if (waiting == 0)
            ++handedOnWhenRead;
        else if (waiting == frameBytes)
            ++leftWaitingWhenRead;
    });
    const int frames = 8;
    for (int i = 0; i < frames; ++i) {
        server.processes.first()->writeRawData(clockFrame(i));
        QTRY_COMPARE_WITH_TIMEOUT(heard, i + 1, Wait);
    }
    QCOMPARE(leftWaitingWhenRead, 0);
    QVERIFY(handedOnWhenRead > 0);
}

// A read that brings one whole frame and leaves nothing behind is one step of the receive
// work: no second step is taken only to find the socket empty (each step costs clock reads
// and bookkeeping on every round trip). The server's close after the last frame is still
// heard after that frame.
void TestConnection::readOfOneFrameTakesOneStep()
{
    TestServer server(*mCerts);
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);

    int steps = 0;
    vorn::core::TurnBudget::current().setLongStepHandler(0, [&steps](double, const char *name) {
        if (qstrcmp(name, "received frame") == 0)
            ++steps;
    });
    const auto forget = qScopeGuard([] { vorn::core::TurnBudget::current().setLongStepHandler(0, nullptr); });
    int heard = 0;
    client.recorder.onReceived = [&](Message &m) {
        if (m.getMsgId() == user::ClockUpdateMessage::MessageId)
            ++heard;
    };
    client.recorder.events.clear();
    const int frames = 8;
    for (int i = 0; i < frames; ++i) {
        server.processes.first()->writeRawData(clockFrame(i));
        QTRY_COMPARE_WITH_TIMEOUT(heard, i + 1, Wait);
        QCOMPARE(client.ambassador->receivedBytesWaiting(), 0LL);
    }
    QCOMPARE(steps, frames);

    server.processes.first()->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(client.recorder.events.contains("disconnected"), Wait);
    QCOMPARE(client.recorder.events.count(QStringLiteral("received 2")), frames);
    QCOMPARE(client.recorder.events.last(), QStringLiteral("disconnected"));
}

// A server sends far more than the client takes in per turn: what the client holds of it
// stays bounded (the server waits), and a frame larger than the socket's hold comes whole.
void TestConnection::fastServerWaitsForSlowClient()
{
    TestServer server(*mCerts);
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);

    const OneStepPerTurn oneStep;
    const int frames = 40;
    const int large = 3;
    const int largeBytes = 20 * 1024 * 1024;
    QByteArray burst;
    for (int i = 0; i < frames; ++i)
        burst += bulkFrame(i == large ? largeBytes : 1024 * 1024, i);
    QList<long long> heard;
    int largeHeard = 0;
    long long mostWaiting = 0;
    client.recorder.onReceived = [&](Message &m) {
        if (m.getMsgId() != 77)
            return;
        heard << m.getTransactionId();
        if (m.getTransactionId() == large)
            largeHeard = m.getBufferSize();
        mostWaiting = std::max(mostWaiting, client.ambassador->receivedBytesWaiting());
    };
    server.processes.first()->writeRawData(burst);
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), frames, 4 * Wait);
    for (int i = 0; i < frames; ++i)
        QCOMPARE(heard.at(i), i);
    QCOMPARE(largeHeard, Message::SizeOfAllFrame + largeBytes);
    // The socket's hold, one piece read from it, and the large frame being collected.
    using namespace vorn::core::socket;
    const long long bound = SocketReadBufferSize + ReadChunkSize + largeBytes;
    QVERIFY2(mostWaiting <= bound, qPrintable(QStringLiteral("%1 > %2").arg(mostWaiting).arg(bound)));
}

// Large frames whose parameters repeat the last ones reach the listener as the
// parser cut them, sharing the kept frame's storage rather than a copy of it.
void TestConnection::repeatedLargeFramesKeepSharingTheirParameters()
{
    TestServer server(*mCerts);
    Client client(*mCerts);
    QVERIFY(client.connectTo(server));
    QTRY_VERIFY_WITH_TIMEOUT(client.ambassador->isAccepted(), Wait);

    const int parameterBytes = msg::MessageParser::OwnBufferFrameSize + 1000;
    std::vector<std::shared_ptr<const vorn::core::buffer::AbstractDataBuffer>> kept;
    client.recorder.onReceived = [&](Message &m) {
        if (m.getMsgId() == 77)
            kept.push_back(m.takeParameterFrame());
    };
    for (long long id = 1; id <= 3; ++id) {
        server.processes.first()->writeRawData(bulkFrame(parameterBytes, id));
        QTRY_COMPARE_WITH_TIMEOUT(int(kept.size()), int(id), Wait);
    }
    QVERIFY(kept[0] != kept[1]);
    QCOMPARE(kept[2].get(), kept[1].get());
    for (const auto &frame : kept)
        QCOMPARE(frame->getWriterIndex(), Message::SizeOfAllFrame + parameterBytes);
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
