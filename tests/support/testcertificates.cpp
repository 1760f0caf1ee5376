/*
 * Makes the TLS files by running the certificate script in a child process, and loads them as Qt
 * objects on request. The constructor keeps either a valid flag or an error text, so callers check
 * isValid() before using a path. The two loaders report an unreadable file as a null certificate
 * or key.
 */
#include "support/testcertificates.h"

#include <QFile>
#include <QProcess>

namespace tvtest {

TestCertificates::TestCertificates()
{
    if (!mDir.isValid()) {
        mError = QStringLiteral("no temporary folder: %1").arg(mDir.errorString());
        return;
    }
    mValid = generate(mDir.path(), &mError);
}

bool TestCertificates::generate(const QString &folder, QString *error)
{
    QProcess process;
    // Standard error is merged in so that the failure message below carries what the script
    // printed there.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/bin/bash"), {QStringLiteral(TV_MAKE_CERTS_SCRIPT), folder});
    const bool finished = process.waitForFinished(60000);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error) {
            *error = QStringLiteral("make-certs.sh failed: %1")
                         .arg(QString::fromLocal8Bit(process.readAll()).trimmed());
        }
        return false;
    }
    return true;
}

QSslCertificate TestCertificates::certificate(const QString &path)
{
    const QList<QSslCertificate> found = QSslCertificate::fromPath(path, QSsl::Pem);
    return found.isEmpty() ? QSslCertificate() : found.first();
}

QSslKey TestCertificates::key(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QSslKey();
    }
    return QSslKey(file.readAll(), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
}

} // namespace tvtest
