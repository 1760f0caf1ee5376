#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

// Every request sent to the server that waits for an answer, with the time
// it may wait. A request whose answer (or, for a transfer, whose next part)
// does not come in time is announced once through expired() and forgotten,
// so nothing waits for ever on a live connection that lost it. The kind's
// owner ends it when the answer comes, and drops what comes after.
class PendingRequests : public QObject
{
    Q_OBJECT
public:
    enum Kind
    {
        ValueWrite,      // a value write, acknowledged under its number
        TrendData,       // trend samples, sent back in parts
        LateTrendData,   // a trend past its wait, told late: its last wait for a part
        FileTransfer,    // a requested file or component package, in parts
        QueryValue,      // the value of a database-query text
        ReportQuery,     // a report, event or alarm query; its answer names no request
        SavedQueries,    // the list of saved report queries; its answer names no request
        ProjectDownload, // the project archive, in parts
        KindCount,
    };

    struct Request
    {
        Kind kind = ValueWrite;
        qint64 transactionNo = 0;
        int tag = 0;      // the written tag, for a value write
        bool sent = true; // false: never sent (no session), nothing will come
    };

    explicit PendingRequests(QObject *parent = nullptr);

    // How long a request of the kind waits for its answer or next part.
    void setTimeout(Kind kind, int ms);
    int timeout(Kind kind) const { return m_timeoutMs[kind]; }

    // Waits for the answer from now on. A request of the same kind and number
    // already waiting keeps its wait: both take the same answer, and a
    // requester that asks again and again is still told when none comes.
    void add(Kind kind, qint64 transactionNo, int tag = 0);
    // A new request of a kind answered without a number (one at a time): it
    // supersedes the one waiting, and its wait starts now.
    void restart(Kind kind, qint64 transactionNo);
    // A request that could not be sent: announced as ended on the next pass
    // of the event loop, as an answer would come, so the caller finishes its
    // own bookkeeping first.
    void addUnsent(Kind kind, qint64 transactionNo);
    // A part of the answer came: the wait for the next one starts now.
    void touch(Kind kind, qint64 transactionNo);
    // The request is answered or ended otherwise; false when it was not
    // waiting (never sent, already expired): its answer comes late.
    bool take(Kind kind, qint64 transactionNo);
    // Ends every request of the kind at once (their connection ended) and
    // returns their numbers, for the kind's owner to tell.
    QList<qint64> takeAll(Kind kind);
    bool isPending(Kind kind, qint64 transactionNo) const;
    int count(Kind kind) const;

    // Announces every request past its time (the timer calls it).
    void expire();

signals:
    void expired(const PendingRequests::Request &request);

private:
    struct Entry
    {
        Request request;
        QElapsedTimer since;
    };
    int indexOf(Kind kind, qint64 transactionNo) const;
    bool due(const Entry &entry) const;
    // The timer wakes at the nearest end of a wait, and not at all when none waits.
    void arm();

    QList<Entry> m_entries;
    QTimer m_timer;
    int m_timeoutMs[KindCount];
};

Q_DECLARE_METATYPE(PendingRequests::Request)
