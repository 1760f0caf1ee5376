/*
 * Builds the entry names under which passwords are filed and keeps the passwords in the system
 * keychain or, failing that, in memory. Each keychain call starts an asynchronous job and blocks
 * in a local event loop until it ends or times out. The first timeout or sign of a missing store
 * switches the object to its in-memory map, and nothing here switches it back. From then on,
 * passwords that are only in the keychain read as empty.
 */
#include "credentialstore.h"

#include "widgets/kit/nestedloop.h"

#include <qt5keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// A store that does not answer within this time counts as unavailable.
constexpr int JobTimeoutMs = 3000;

// Runs a keychain job to its end; false when it timed out, in which case the
// job deletes itself once it ends and must not be touched again.
bool runJob(QKeychain::Job *job)
{
    // The caller still reads the error and the text after the job has finished, so the job must
    // not delete itself yet.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    // With the loop as context, the connection ends when this function returns, so a late finish
    // can't write to the dead local variables.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(JobTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(); quitting a loop that isn't running yet has no effect, so
    // waiting then would last until the timeout.
    if (!finished)
        NestedLoop::wait(nullptr, loop, QEventLoop::ExcludeUserInputEvents);
    if (!finished)
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    return finished;
}

bool storeMissing(QKeychain::Error error)
{
    // EntryNotFound is left out on purpose: a missing password is a normal answer and keeps the
    // keychain in use.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError || error == QKeychain::AccessDeniedByUser ||
           error == QKeychain::AccessDenied;
}

// Percent-encoded, so no field can pass for a separator: "a@b" on "c" and
// "a" on "b@c" never share an entry.
QString encoded(const QString &field)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(field));
}

} // namespace

QString CredentialStore::sharedEntry(const QString &server, const QString &user)
{
    // The server stays unencoded but comes last, so the first '@' ends the user: "a@b" on "c"
    // gives "a%40b@c".
    return encoded(user) + QLatin1Char('@') + server;
}

QString CredentialStore::rememberedLoginEntry(const QString &server, const QString &user)
{
    return QStringLiteral("login/") + encoded(user) + QLatin1Char('@') + encoded(server);
}

QString CredentialStore::profileEntry(const UserProfile &profile, int occurrence)
{
    // The occurrence number keeps apart profiles that agree in name, user and server.
    return QStringLiteral("profile/") + encoded(profile.profileName) + QLatin1Char('/') +
           QString::number(occurrence) + QLatin1Char('/') + encoded(profile.userName) + QLatin1Char('@') +
           encoded(profile.serverAddress);
}

QString MemoryCredentialStore::readPassword(const QString &entry)
{
    return m_entries.value(entry);
}

void MemoryCredentialStore::writePassword(const QString &entry, const QString &password)
{
    if (password.isEmpty())
        m_entries.remove(entry);
    else
        m_entries.insert(entry, password);
}

void MemoryCredentialStore::removePassword(const QString &entry)
{
    m_entries.remove(entry);
}

KeychainCredentialStore::KeychainCredentialStore(const QString &service)
    : m_service(service)
{}

void KeychainCredentialStore::fallBackToMemory()
{
    if (!m_systemStore)
        return;
    m_systemStore = false;
    qInfo("No credential store available: passwords are kept for this run only");
}

QString KeychainCredentialStore::readPassword(const QString &entry)
{
    if (!m_systemStore)
        return m_memory.readPassword(entry);
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(entry);
    if (!runJob(job)) {
        fallBackToMemory();
        return m_memory.readPassword(entry);
    }
    // Ownership is taken only after runJob succeeded; a timed-out job deletes itself.
    const std::unique_ptr<QKeychain::ReadPasswordJob> done(job);
    if (job->error() == QKeychain::NoError)
        return job->textData();
    if (storeMissing(job->error())) {
        fallBackToMemory();
        return m_memory.readPassword(entry);
    }
    return QString(); // entry not found
}

void KeychainCredentialStore::writePassword(const QString &entry, const QString &password)
{
    if (password.isEmpty()) {
        removePassword(entry);
        return;
    }
    if (m_systemStore) {
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(entry);
        job->setTextData(password);
        if (runJob(job)) {
            const std::unique_ptr<QKeychain::WritePasswordJob> done(job);
            if (job->error() == QKeychain::NoError)
                return;
        }
        // Unlike reading, any write error leads here, so the password is at least kept in memory.
        fallBackToMemory();
    }
    m_memory.writePassword(entry, password);
}

void KeychainCredentialStore::removePassword(const QString &entry)
{
    m_memory.removePassword(entry);
    if (!m_systemStore)
        return;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(entry);
    // The job's error is ignored, so deleting an absent entry changes nothing; only a timeout
    // causes the switch to memory.
    if (runJob(job))
        delete job;
    else
        fallBackToMemory();
}
