/*
 * Keeps the waiting requests in one list and serves them all with one single-shot timer. Changes
 * to the list or the limits end in arm(), which sets the timer to the nearest deadline; when it
 * fires, expire() takes out what is due, rearms and only then emits expired().
 */
#include "pendingrequests.h"

PendingRequests::PendingRequests(QObject *parent)
    : QObject(parent)
{
    for (int &ms : m_timeoutMs)
        ms = 60000;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PendingRequests::expire);
}

void PendingRequests::setTimeout(Kind kind, int ms)
{
    // Counts for requests already waiting too, as due() and arm() read the limit afresh.
    m_timeoutMs[kind] = ms;
    arm();
}

int PendingRequests::indexOf(Kind kind, qint64 transactionNo) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const Request &r = m_entries.at(i).request;
        if (r.kind == kind && r.transactionNo == transactionNo)
            return i;
    }
    return -1;
}

void PendingRequests::add(Kind kind, qint64 transactionNo, int tag)
{
    if (indexOf(kind, transactionNo) >= 0)
        return;
    Entry entry{Request{kind, transactionNo, tag, true}, QElapsedTimer()};
    entry.since.start();
    m_entries.append(entry);
    arm();
}

void PendingRequests::restart(Kind kind, qint64 transactionNo)
{
    const int at = indexOf(kind, transactionNo);
    if (at >= 0)
        m_entries.removeAt(at);
    add(kind, transactionNo);
}

void PendingRequests::addUnsent(Kind kind, qint64 transactionNo)
{
    // add() leaves an entry of this kind and number whether or not one was there, so indexOf()
    // cannot give -1 below.
    add(kind, transactionNo);
    // Nothing will come for it, whatever waited under its number before.
    m_entries[indexOf(kind, transactionNo)].request.sent = false;
    arm();
}

void PendingRequests::touch(Kind kind, qint64 transactionNo)
{
    const int at = indexOf(kind, transactionNo);
    if (at < 0 || !m_entries.at(at).request.sent)
        return;
    m_entries[at].since.start();
    arm();
}

bool PendingRequests::take(Kind kind, qint64 transactionNo)
{
    const int at = indexOf(kind, transactionNo);
    if (at < 0)
        return false;
    // False for an unsent entry too, though it is removed.
    const bool sent = m_entries.takeAt(at).request.sent;
    arm();
    return sent;
}

QList<qint64> PendingRequests::takeAll(Kind kind)
{
    QList<qint64> numbers;
    for (int i = 0; i < m_entries.size(); ++i) {
        // The index steps back since the next entry moves into the freed place.
        if (m_entries.at(i).request.kind == kind)
            numbers << m_entries.takeAt(i--).request.transactionNo;
    }
    arm();
    return numbers;
}

bool PendingRequests::isPending(Kind kind, qint64 transactionNo) const
{
    return indexOf(kind, transactionNo) >= 0;
}

int PendingRequests::count(Kind kind) const
{
    int n = 0;
    for (const Entry &entry : m_entries)
        n += entry.request.kind == kind ? 1 : 0;
    return n;
}

bool PendingRequests::due(const Entry &entry) const
{
    return !entry.request.sent || entry.since.elapsed() >= m_timeoutMs[entry.request.kind];
}

void PendingRequests::expire()
{
    QList<Request> late;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (due(m_entries.at(i)))
            late << m_entries.takeAt(i--).request;
    }
    arm();
    // After the walk: whoever is told may send a new request.
    for (const Request &request : qAsConst(late))
        emit expired(request);
}

void PendingRequests::arm()
{
    qint64 nearest = -1;
    for (const Entry &entry : qAsConst(m_entries)) {
        // With a limit of 60000 and 45000 elapsed, 15000 is left; an unsent entry has 0 left and
        // is due on the event loop's next pass. Overdue entries count as 0, as a negative nearest
        // means no entry.
        const qint64 left = entry.request.sent ? m_timeoutMs[entry.request.kind] - entry.since.elapsed() : 0;
        nearest = nearest < 0 ? qMax<qint64>(left, 0) : qMin(nearest, qMax<qint64>(left, 0));
    }
    // A wait longer than a day is cut to one; the early wake finds nothing due and arms the timer
    // again.
    if (nearest < 0)
        m_timer.stop();
    else
        m_timer.start(int(qMin<qint64>(nearest, 24 * 3600 * 1000)));
}
