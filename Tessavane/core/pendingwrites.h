#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

// Value writes sent to the server and not yet acknowledged. The server
// acknowledges a write it carried out under the write's transaction number
// and sends nothing for one it refused; a write left unacknowledged for the
// timeout is reported, so no refused write goes unnoticed.
class PendingWrites : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 5000;

    explicit PendingWrites(QObject *parent = nullptr);

    // Records a write to the tag and returns its transaction number.
    qint64 add(int tagId);
    // The server's acknowledgement; false when the number is no pending write.
    bool confirm(qint64 transactionNo);
    // Reports every write older than the timeout (the timer calls it).
    void expire();
    int count() const { return m_writes.size(); }
    void setTimeout(int ms) { m_timeoutMs = ms; }

signals:
    void unconfirmed(int tagId);

private:
    struct Write
    {
        qint64 transactionNo;
        int tagId;
        QElapsedTimer age;
    };
    QList<Write> m_writes;
    QTimer m_timer;
    qint64 m_next = 0;
    int m_timeoutMs = DefaultTimeoutMs;
};
