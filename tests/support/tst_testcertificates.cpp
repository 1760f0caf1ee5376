/*
 * Proves the generated certificates in real TLS handshakes on loopback. Each data row names the CA
 * the client trusts, the host it asks for and the certificate the server shows, and says whether
 * verification must succeed. Client and server live in one thread, so a handshake advances while
 * the waiting macro runs the event loop.
 */
#include "support/testcertificates.h"

#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QtTest>

using tvtest::TestCertificates;

namespace {

// Serves one TLS connection with the given certificate and key.
class OneShotTlsServer : public QTcpServer
{
public:
    OneShotTlsServer(const QSslCertificate &certificate, const QSslKey &key)
        : mCertificate(certificate)
        , mKey(key)
    {}
    QSslSocket *socket = nullptr;

protected:
    void incomingConnection(qintptr handle) override
    {
        // Overriding this bypasses QTcpServer's queue of pending connections. The socket is a
        // child of the server and is deleted with it.
        socket = new QSslSocket(this);
        socket->setSocketDescriptor(handle);
        socket->setLocalCertificate(mCertificate);
        socket->setPrivateKey(mKey);
        // The server does not check its peer, so the outcome rests on the client's verification.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->startServerEncryption();
    }

private:
    QSslCertificate mCertificate;
    QSslKey mKey;
};

} // namespace

class tst_TestCertificates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QSslSocket::supportsSsl(), "Qt without TLS");
        QVERIFY2(certs.isValid(), qPrintable(certs.errorString()));
    }

    void handshake_data()
    {
        QTest::addColumn<QString>("trusted");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("wrongHostCert");
        QTest::addColumn<bool>("verifies");

        const QString ca = certs.caCertificatePath();
        const QString other = certs.otherCaCertificatePath();
        QTest::newRow("localhost") << ca << "localhost" << false << true;
        QTest::newRow("loopback address") << ca << "127.0.0.1" << false << true;
        QTest::newRow("unrelated CA") << other << "localhost" << false << false;
        QTest::newRow("wrong host name") << ca << "localhost" << true << false;
    }

    void handshake()
    {
        QFETCH(QString, trusted);
        QFETCH(QString, host);
        QFETCH(bool, wrongHostCert);
        QFETCH(bool, verifies);

        const QSslKey key = wrongHostCert ? certs.wrongHostKey() : certs.serverKey();
        QVERIFY(!key.isNull());
        OneShotTlsServer server(wrongHostCert ? certs.wrongHostCertificate() : certs.serverCertificate(),
                                key);
        QVERIFY(server.listen(QHostAddress::LocalHost));

        QSslSocket client;
        QSslConfiguration config = client.sslConfiguration();
        // Replaces the default CA list, so a certificate installed on the machine cannot change
        // the result.
        config.setCaCertificates({TestCertificates::certificate(trusted)});
        client.setSslConfiguration(config);
        QSignalSpy encrypted(&client, &QSslSocket::encrypted);
        QSignalSpy failed(&client, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors));
        client.connectToHostEncrypted(host, server.serverPort());
        // Either signal ends the wait. Nothing ignores the errors, so a failed verification aborts
        // the connection and encrypted() does not follow sslErrors().
        QTRY_VERIFY_WITH_TIMEOUT(encrypted.count() + failed.count() > 0, TestWait::Ms);
        QCOMPARE(encrypted.count() == 1, verifies);
    }

private:
    TestCertificates certs;
};

QTEST_GUILESS_MAIN(tst_TestCertificates)
#include "tst_testcertificates.moc"
