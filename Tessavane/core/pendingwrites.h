#pragma once

#include "pendingrequests.h"

#include <QObject>

// Value writes sent to the server and not yet acknowledged, waiting in the
// table of pending requests. A server that acknowledges a write it carried
// out under the write's transaction number sends nothing for one it refused;
// a write left unacknowledged for the timeout is reported, so no refused
// write goes unnoticed. Servers that acknowledge under 0, or not at all, say
// nothing about a write: their late writes are dropped unreported, so that
// every write does not look refused. Which kind the server is, the session's
// first acknowledgement that names a pending write tells.
class PendingWrites : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 5000;

    explicit PendingWrites(PendingRequests *requests, QObject *parent = nullptr);

    // Records a write to the tag and returns its transaction number.
    qint64 add(int tagId);
    // The server's acknowledgement; false when the number is no pending write.
    bool confirm(qint64 transactionNo);
    // A new session (a new login): its server has yet to show that it names
    // the writes it acknowledges. Writes still pending are kept.
    void startSession() { m_serverNamesWrites = false; }
    bool serverNamesWrites() const { return m_serverNamesWrites; }
    // Reports every write older than the timeout (the table's timer calls it).
    void expire() { m_requests->expire(); }
    int count() const { return m_requests->count(PendingRequests::ValueWrite); }
    void setTimeout(int ms) { m_requests->setTimeout(PendingRequests::ValueWrite, ms); }

signals:
    void unconfirmed(int tagId);

private:
    void onExpired(const PendingRequests::Request &request);

    PendingRequests *m_requests;
    qint64 m_next = 0;
    bool m_serverNamesWrites = false;
};
