#include "trenddecodejob.h"

#include "trenddata.h"

#include <QtConcurrent/QtConcurrentRun>

TrendDecodeJob::TrendDecodeJob(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<TrendDecodeResult>("TrendDecodeResult");
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &TrendDecodeJob::onFinished);
}

QString TrendDecodeJob::cutShortNotice()
{
    return tr("The trend answer was cut short; it shows what could be read.");
}

// A decode still running goes on with its own copies; the watcher dies with
// the job, so its result reaches nobody.
TrendDecodeJob::~TrendDecodeJob() = default;

void TrendDecodeJob::decode(qint64 transaction, const QByteArray &bytes,
                            const QHash<int, QList<TagLog>> &table)
{
    m_queue.append({transaction, bytes});
    if (m_running)
        return; // it starts from the running decode's result
    m_table = table;
    startNext();
}

void TrendDecodeJob::startNext()
{
    if (m_queue.isEmpty())
        return;
    const Pending next = m_queue.takeFirst();
    m_running = true;
    // Everything the worker reads is its own (shared, copy-on-write) copy.
    const Prepare prepare = m_prepare;
    const QHash<int, QList<TagLog>> start = m_table;
    const QSet<int> wanted = m_wanted;
    m_watcher.setFuture(QtConcurrent::run([next, start, prepare, wanted]() {
        TrendDecodeResult result;
        result.transaction = next.transaction;
        result.table = start;
        result.whole = decodeTrendPayload(next.bytes, result.leading, result.table,
                                          wanted.isEmpty() ? nullptr : &wanted);
        if (prepare)
            prepare(result);
        return result;
    }));
}

void TrendDecodeJob::onFinished()
{
    const TrendDecodeResult result = m_watcher.result();
    m_running = false;
    releaseOffThread(m_table);
    m_table = result.table;
    startNext();
    // Last: a receiver may delete this job's owner.
    emit decoded(result);
}
