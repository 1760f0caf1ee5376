#pragma once

#include "plottrace.h"

#include "QorvexApi/user/taglog.h"
#include "projectfiles/offthreadrelease.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QVector>

#include <functional>
#include <memory>
#include <utility>

#include <QtConcurrent/QtConcurrentRun>

// What one decoded trend answer leaves behind: the answer's leading value and
// the requester's table after the answer's blocks went in, plus whatever the
// requester asked to be prepared from it off the GUI thread.
struct TrendDecodeResult
{
    qint64 transaction = 0;
    double leading = 0.0;
    QHash<int, QList<TagLog>> table;
    // The bytes ended with a whole block; false for a cut or undecodable answer.
    bool whole = true;
    // Filled by the requester's preparation step, if it has one.
    QList<TagLog> gathered;
    PlotTraces traces;                       // lines of a QCustomPlot
    QHash<int, QVector<QPointF>> linePoints; // lines of a Qt chart
};

// Decodes the trend answers of one requester (a chart item or the report
// engine) on a worker thread, one at a time and in the order they were
// handed over, and hands each result back on the owner's thread through
// decoded(). A 32 MB answer of a hostile server thus never stalls the GUI.
//
// Each decode starts from the table as the previous result left it, so the
// requester's table changes exactly as if the answers had been decoded one
// after the other on its own thread. Destroying the job (with its owner)
// while a decode runs is safe: the worker holds only its own copies and its
// result is dropped.
class TrendDecodeJob : public QObject
{
    Q_OBJECT
public:
    // Runs on the worker after decoding; must only touch the result.
    using Prepare = std::function<void(TrendDecodeResult &)>;

    explicit TrendDecodeJob(QObject *parent = nullptr);
    ~TrendDecodeJob() override;

    // What a plot says over an answer that was cut short (result.whole false).
    static QString cutShortNotice();

    void setPrepare(Prepare prepare) { m_prepare = std::move(prepare); }
    // The tags the requester asked for; blocks of any other tag are not
    // stored. Empty: every tag is taken (a requester that asks for all).
    void setWantedTags(const QSet<int> &tags) { m_wanted = tags; }

    // Queues one answer: `table` is the requester's current table, used as
    // the starting point when nothing of this job is queued or running (else
    // the previous result is). The bytes are shared, never copied.
    void decode(qint64 transaction, const QByteArray &bytes, const QHash<int, QList<TagLog>> &table);

    // A decode runs or waits: its result has not yet been handed over.
    bool isBusy() const { return m_running || !m_queue.isEmpty(); }
    int queuedCount() const { return m_queue.size(); }

signals:
    // On the owner's thread, once per answer, in the order of decode().
    void decoded(const TrendDecodeResult &result);

private:
    struct Pending
    {
        qint64 transaction;
        QByteArray bytes;
    };
    void startNext();
    void onFinished();

    QFutureWatcher<TrendDecodeResult> m_watcher;
    QList<Pending> m_queue;
    QHash<int, QList<TagLog>> m_table; // the latest table handed over or queued from
    Prepare m_prepare;
    QSet<int> m_wanted;
    bool m_running = false;
};

Q_DECLARE_METATYPE(TrendDecodeResult)
