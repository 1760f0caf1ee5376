#include "credentialstore.h"

#include <qt5keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

// A store that does not answer within this time counts as unavailable.
constexpr int JobTimeoutMs = 3000;

// Runs a keychain job to its end; false when it timed out, in which case the
// job deletes itself once it ends and must not be touched again.
bool runJob(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(JobTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished)
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    return finished;
}

bool storeMissing(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError || error == QKeychain::AccessDeniedByUser ||
           error == QKeychain::AccessDenied;
}

} // namespace

QString MemoryCredentialStore::readPassword(const QString &server, const QString &user)
{
    return m_entries.value(entryKey(server, user));
}

void MemoryCredentialStore::writePassword(const QString &server, const QString &user, const QString &password)
{
    if (password.isEmpty())
        m_entries.remove(entryKey(server, user));
    else
        m_entries.insert(entryKey(server, user), password);
}

void MemoryCredentialStore::removePassword(const QString &server, const QString &user)
{
    m_entries.remove(entryKey(server, user));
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

QString KeychainCredentialStore::readPassword(const QString &server, const QString &user)
{
    if (!m_systemStore)
        return m_memory.readPassword(server, user);
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(entryKey(server, user));
    if (!runJob(job)) {
        fallBackToMemory();
        return m_memory.readPassword(server, user);
    }
    const std::unique_ptr<QKeychain::ReadPasswordJob> done(job);
    if (job->error() == QKeychain::NoError)
        return job->textData();
    if (storeMissing(job->error())) {
        fallBackToMemory();
        return m_memory.readPassword(server, user);
    }
    return QString(); // entry not found
}

void KeychainCredentialStore::writePassword(const QString &server, const QString &user,
                                            const QString &password)
{
    if (password.isEmpty()) {
        removePassword(server, user);
        return;
    }
    if (m_systemStore) {
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(entryKey(server, user));
        job->setTextData(password);
        if (runJob(job)) {
            const std::unique_ptr<QKeychain::WritePasswordJob> done(job);
            if (job->error() == QKeychain::NoError)
                return;
        }
        fallBackToMemory();
    }
    m_memory.writePassword(server, user, password);
}

void KeychainCredentialStore::removePassword(const QString &server, const QString &user)
{
    m_memory.removePassword(server, user);
    if (!m_systemStore)
        return;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(entryKey(server, user));
    if (runJob(job))
        delete job;
    else
        fallBackToMemory();
}
