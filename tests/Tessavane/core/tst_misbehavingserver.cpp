#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "coretestenv.h"
#include "rogueserver.h"

#include "QorvexApi/message/messageparser.h"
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

private:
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
    QVERIFY(QTest::qWaitFor([this] { return m_server->connections >= 1; }, 30000));
    // The end of the first login's connection starts the recovery ...
    QVERIFY(QTest::qWaitFor([this] { return m_gui.contains(GUI_CONNECTION_LOST); }, 30000));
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
    server->afterMessage = [server, earlyAnswer](int id) {
        if (earlyAnswer && id == user::ConnectionRequestMessage::MessageId) {
            // Before the acceptance the client waits for, and before it asked.
            user::UserAuthAcceptMessage early;
            early.setAuthState(true);
            early.setProjectVersion(99);
            const QByteArray bytes = RogueServer::frame(early);
            server->write(bytes);
        }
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
        [server] { return server->received.contains(user::ProdatRequestMessage::MessageId); }, 15000));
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
        [server] { return server->received.contains(user::TagRequestMessage::MessageId); }, 5000));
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
    QVERIFY(QTest::qWaitFor([this] { return m_gui.contains(GUI_CONNECTION_LOST); }, 15000));
    const QString shown = m_texts.at(m_gui.indexOf(GUI_CONNECTION_LOST));
    QVERIFY2(shown.contains(QStringLiteral("more than the %1 bytes the client accepts")
                                .arg(msg::MessageParser::MaxFrameLength)),
             qPrintable(shown));
    QVERIFY(QTest::qWaitFor([this] { return m_core->isRecovering(); }, 5000));
}

QTEST_MAIN(TstMisbehavingServer)
#include "tst_misbehavingserver.moc"
