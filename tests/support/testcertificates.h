#ifndef TV_TESTS_SUPPORT_TESTCERTIFICATES_H
#define TV_TESTS_SUPPORT_TESTCERTIFICATES_H

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

namespace tvtest {

// Throw-away TLS material in a temporary folder, made by scripts/make-certs.sh with the
// openssl command: a CA with a server certificate for "localhost" and 127.0.0.1, an unrelated
// second CA, and a certificate signed by the first CA for the wrong host name.
// Everything is removed with the object.
class TestCertificates
{
public:
    TestCertificates();

    // False when openssl failed; errorString() then says why.
    bool isValid() const { return mValid; }
    QString errorString() const { return mError; }
    QString folder() const { return mDir.path(); }

    QString caCertificatePath() const { return file("ca.pem"); }
    QString serverCertificatePath() const { return file("server.pem"); }
    QString serverKeyPath() const { return file("server.key"); }
    QString otherCaCertificatePath() const { return file("other-ca.pem"); }
    QString wrongHostCertificatePath() const { return file("wronghost.pem"); }
    QString wrongHostKeyPath() const { return file("wronghost.key"); }

    QSslCertificate caCertificate() const { return certificate(caCertificatePath()); }
    QSslCertificate serverCertificate() const { return certificate(serverCertificatePath()); }
    QSslKey serverKey() const { return key(serverKeyPath()); }
    QSslCertificate otherCaCertificate() const { return certificate(otherCaCertificatePath()); }
    QSslCertificate wrongHostCertificate() const { return certificate(wrongHostCertificatePath()); }
    QSslKey wrongHostKey() const { return key(wrongHostKeyPath()); }

    // Writes the same set of files into an existing or new folder; used by the object itself.
    static bool generate(const QString &folder, QString *error);

    static QSslCertificate certificate(const QString &path);
    static QSslKey key(const QString &path);

private:
    QString file(const char *name) const { return mDir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir mDir;
    bool mValid = false;
    QString mError;
};

} // namespace tvtest

#endif // TV_TESTS_SUPPORT_TESTCERTIFICATES_H
