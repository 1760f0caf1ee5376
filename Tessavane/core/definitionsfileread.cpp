#include "definitionsfileread.h"

#include "projectfiles/tagdatabase/definitionscache.h"
#include "projectfiles/tagdatabase/tgchfileprocessor.h"

#include <QDebug>
#include <QFile>
#include <QThread>

#include <atomic>

// What the worker writes and the calling thread reads once it has ended.
struct DefinitionsReader::Shared
{
    std::atomic<qint64> size{0};
    std::atomic<qint64> done{0};
    std::atomic<bool> stop{false};
    DefinitionsFileRead result;
    // The file's state the records were read for.
    QString path;
    DefinitionsCache::Key key;
    bool keyed = false;

    void read(bool copyOnly, const QString &cachePath)
    {
        keyed = !cachePath.isEmpty() && DefinitionsCache::Key::of(path, &key);
        if (keyed && readCache(cachePath, copyOnly))
            return;
        if (copyOnly)
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        result.opened = true;
        size = file.size();
        std::unique_ptr<FileDataTree> tree(TgchFileProcessor::loadFileData(&file, &result.error, &done));
        file.close();
        if (!result.error.isEmpty())
            return;
        // Kept for the next start only when the file did not change while it was read.
        DefinitionsCache::Key after;
        if (keyed && DefinitionsCache::Key::of(path, &after) && after == key) {
            QString error;
            if (!DefinitionsCache::write(cachePath, key, *tree, &error))
                qWarning().noquote() << "Definitions cache" << cachePath << "not written:" << error;
        }
        result.tree = std::move(tree);
    }

    // Quiet about a copy it does not use: a read from the copy only leaves
    // that to the read of the file that follows.
    bool readCache(const QString &cachePath, bool quiet)
    {
        QString reason;
        DefinitionsCache::Refusal refusal = DefinitionsCache::Refusal::None;
        std::unique_ptr<FileDataTree> tree(DefinitionsCache::read(cachePath, key, &reason, &refusal, &stop));
        if (!tree) {
            // A copy of the file before a download or an edit is to be expected; a broken one is not.
            if (quiet)
                return false;
            if (refusal == DefinitionsCache::Refusal::Broken)
                qWarning().noquote() << "Definitions cache" << cachePath
                                     << "not used (" + reason + "); reading" << path;
            else if (refusal == DefinitionsCache::Refusal::Stale)
                qDebug().noquote() << "Definitions cache" << cachePath << "is of another state of" << path;
            return false;
        }
        qDebug().noquote() << "Definitions read from the cache" << cachePath;
        result.opened = true;
        result.fromCache = true;
        result.tree = std::move(tree);
        return true;
    }
};

DefinitionsReader::DefinitionsReader(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_tick.setInterval(50);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        const qint64 total = m_shared->size;
        if (total > 0)
            emit progress(int(qMin<qint64>(100, m_shared->done * 100 / total)));
    });
}

DefinitionsReader::~DefinitionsReader()
{
    wait();
}

void DefinitionsReader::wait()
{
    if (m_worker)
        m_worker->wait();
}

void DefinitionsReader::start(const QString &path, const QString &cachePath)
{
    run(false, path, cachePath);
}

void DefinitionsReader::startFromCopy(const QString &path, const QString &cachePath)
{
    run(true, path, cachePath);
}

void DefinitionsReader::run(bool copyOnly, const QString &path, const QString &cachePath)
{
    if (m_worker)
        return; // one read per reader
    std::shared_ptr<Shared> shared = m_shared;
    shared->path = path;
    m_worker.reset(QThread::create([shared, copyOnly, cachePath] { shared->read(copyOnly, cachePath); }));
    connect(m_worker.get(), &QThread::finished, this, [this] {
        m_tick.stop();
        m_ended = true;
        emit finished();
    });
    m_worker->start();
    m_tick.start();
}

bool DefinitionsReader::isRunning() const
{
    return m_worker && !m_worker->isFinished();
}

bool DefinitionsReader::fitsFileNow() const
{
    if (!m_ended || !m_shared->result.tree || !m_shared->result.fromCache)
        return false;
    DefinitionsCache::Key now;
    return DefinitionsCache::Key::of(m_shared->path, &now) && now == m_shared->key;
}

void DefinitionsReader::stop()
{
    silence();
    m_shared->stop = true;
    if (m_worker)
        m_worker->wait();
    m_shared->result = DefinitionsFileRead();
}

DefinitionsFileRead DefinitionsReader::take()
{
    return std::move(m_shared->result);
}

void DefinitionsReader::silence()
{
    // Its receivers hear no more, and the worker's end, still queued or to come, no longer
    // tells it.
    disconnect(this, nullptr, nullptr, nullptr);
    if (m_worker)
        disconnect(m_worker.get(), nullptr, this, nullptr);
    m_tick.stop();
}

void DefinitionsReader::dismiss()
{
    silence();
    if (m_worker)
        connect(m_worker.get(), &QThread::finished, this, &QObject::deleteLater);
    if (!isRunning())
        deleteLater(); // safe even when the worker's end also asks for it
}
