#pragma once

#include "pendingrequests.h"

#include "QorvexApi/user/petiketitem.h"

#include <QList>
#include <QObject>
#include <QVector>

#include <limits>

// Value writes sent to the server and not yet confirmed, waiting in the table
// of pending requests. A write is confirmed by the server's acknowledgement
// under its transaction number, or by the tag's polled value taking the
// written value. One confirmed neither way within the timeout is reported,
// whatever the server's habits: a server that refuses a write sends nothing
// for it, and one that never acknowledges is judged by the values it polls.
//
// A server that has named none of its session's writes may acknowledge under
// 0 or under numbers it made up: such an acknowledgement, coming while a write
// of the session waits unanswered, answers the oldest of them. A write so
// answered is dropped unreported at its timeout, so that every write to such a
// server does not look refused. Once the session's server has named a write,
// an acknowledgement under another number answers nothing.
class PendingWrites : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 5000;
    // A write whose tag no poll has answered since it was sent waits for that
    // answer up to this many more timeouts before it is reported (a slow
    // server must not make a write that took look refused).
    static constexpr int UnheardTimeouts = 5;

    explicit PendingWrites(PendingRequests *requests, QObject *parent = nullptr);

    // Records a write to the tag and returns its transaction number. value:
    // what the tag reads once the write took (NaN: nothing to compare);
    // lastPoll: the number of the last tag request sent before it.
    qint64 add(int tagId, double value = std::numeric_limits<double>::quiet_NaN(), qint64 lastPoll = 0);
    // The server's acknowledgement; false when the number is no pending write.
    bool confirm(qint64 transactionNo);
    // Tag states the server answered to the tag request of that number (0: the
    // server named none): a write's tag taking its value confirms it. Only an
    // answer to a request sent after the write tells anything of it.
    void noteStates(const QVector<pEtiketItem_t> &states, qint64 answerTo = 0);
    // A new session (a new login): its server has yet to show that it names
    // the writes it acknowledges. Writes still pending are kept.
    void startSession();
    // A new connection numbers its tag requests afresh, all asked after the
    // writes still waiting: any answer on it tells of them.
    void newConnection();
    // The session ended (a log out, a login turned away): its writes are
    // judged no more, so no verdict on them reaches the login page or the
    // next session. Returns the tags of those no word of the server answered
    // (each once, in the order written): they may not have been written.
    QList<int> forgetAll();
    bool serverNamesWrites() const { return m_serverNamesWrites; }
    // The tags of the writes still waiting: polled until they are judged.
    QList<int> tags() const;
    // Reports every write older than the timeout (the table's timer calls it).
    void expire() { m_requests->expire(); }
    int count() const { return m_requests->count(PendingRequests::ValueWrite); }
    void setTimeout(int ms) { m_requests->setTimeout(PendingRequests::ValueWrite, ms); }

signals:
    void unconfirmed(int tagId);

private:
    struct Write
    {
        qint64 number = 0;
        int tag = 0;
        double value = 0;
        int session = 0;
        qint64 lastPoll = 0;   // answers to requests up to this number came before it
        bool heard = false;    // a state of its tag came since it was sent
        bool answered = false; // acknowledged under another number by a server that names none
        int waits = 0;         // timeouts passed with no state of its tag
    };

    void onExpired(const PendingRequests::Request &request);
    int indexOf(qint64 number) const;
    // The write is judged: it leaves both tables.
    void drop(int index);

    PendingRequests *m_requests;
    QList<Write> m_writes;
    qint64 m_next = 0;
    int m_session = 0;
    bool m_serverNamesWrites = false;
};
