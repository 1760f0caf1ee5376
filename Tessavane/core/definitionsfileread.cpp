#include "definitionsfileread.h"

#include "projectfiles/tagdatabase/tgchfileprocessor.h"

#include <QEventLoop>
#include <QFile>
#include <QThread>

#include <atomic>

// What the worker writes and the calling thread reads once it has ended.
struct DefinitionsReader::Shared
{
    std::atomic<qint64> size{0};
    std::atomic<qint64> done{0};
    DefinitionsFileRead result;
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
    if (m_worker)
        m_worker->wait();
}

void DefinitionsReader::start(const QString &path)
{
    if (m_worker)
        return; // one read per reader
    std::shared_ptr<Shared> shared = m_shared;
    m_worker.reset(QThread::create([shared, path] {
        DefinitionsFileRead &result = shared->result;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        result.opened = true;
        const QByteArray data = file.readAll();
        file.close();
        shared->size = data.size();
        std::unique_ptr<FileDataTree> tree(
            TgchFileProcessor::loadFileData(data, &result.error, &shared->done));
        if (result.error.isEmpty())
            result.tree = std::move(tree);
    }));
    connect(m_worker.get(), &QThread::finished, this, [this] {
        m_tick.stop();
        emit finished();
    });
    m_worker->start();
    m_tick.start();
}

bool DefinitionsReader::isRunning() const
{
    return m_worker && !m_worker->isFinished();
}

DefinitionsFileRead DefinitionsReader::take()
{
    return std::move(m_shared->result);
}

void DefinitionsReader::dismiss()
{
    disconnect(this, nullptr, nullptr, nullptr);
    m_tick.stop();
    if (m_worker)
        connect(m_worker.get(), &QThread::finished, this, &QObject::deleteLater);
    if (!isRunning())
        deleteLater(); // safe even when the worker's end also asks for it
}

DefinitionsFileRead DefinitionsFileRead::run(const QString &path, const std::function<void(int)> &progress)
{
    DefinitionsReader reader;
    QEventLoop loop;
    QObject::connect(&reader, &DefinitionsReader::finished, &loop, &QEventLoop::quit);
    if (progress)
        QObject::connect(&reader, &DefinitionsReader::progress, &loop, progress);
    reader.start(path);
    if (reader.isRunning())
        loop.exec();
    // The application quitting also ends the loop: the read finishes first.
    return reader.take();
}
