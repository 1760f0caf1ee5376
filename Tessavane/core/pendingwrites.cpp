/*
 * Tracks each write twice: its details here in m_writes, its wait in the shared PendingRequests
 * under the same number. A write leaves by an acknowledgement in confirm(), a matching polled
 * value in noteStates(), a timeout in onExpired() or the end of its session in forgetAll(). The
 * first two go through drop(), which clears both tables; on a timeout the request entry is already
 * gone when the signal arrives.
 */
#include "pendingwrites.h"

#include "tagvaluetable.h"

#include "QorvexApi/user/tagvaluecodec.h"

#include <QDebug>
#include <QVariant>

PendingWrites::PendingWrites(PendingRequests *requests, QObject *parent)
    : QObject(parent)
    , m_requests(requests)
{
    m_requests->setTimeout(PendingRequests::ValueWrite, DefaultTimeoutMs);
    connect(m_requests, &PendingRequests::expired, this, &PendingWrites::onExpired);
}

qint64 PendingWrites::add(int tagId, double value, qint64 lastPoll)
{
    // Positive and never 0, which stands for "no transaction".
    m_next = m_next >= (qint64(1) << 62) ? 1 : m_next + 1;
    Write write;
    write.number = m_next;
    write.tag = tagId;
    write.value = value;
    write.session = m_session;
    write.lastPoll = lastPoll;
    m_writes.append(write);
    m_requests->add(PendingRequests::ValueWrite, m_next, tagId);
    return m_next;
}

int PendingWrites::indexOf(qint64 number) const
{
    for (int i = 0; i < m_writes.size(); ++i) {
        if (m_writes.at(i).number == number)
            return i;
    }
    return -1;
}

void PendingWrites::drop(int index)
{
    m_requests->take(PendingRequests::ValueWrite, m_writes.takeAt(index).number);
}

bool PendingWrites::confirm(qint64 transactionNo)
{
    const int at = transactionNo != 0 ? indexOf(transactionNo) : -1;
    if (at >= 0) {
        drop(at);
        m_serverNamesWrites = true;
        return true;
    }
    if (m_serverNamesWrites) {
        qDebug("A write acknowledgement under %lld names no write waiting: ignored", transactionNo);
        return false;
    }
    // A server that names no write answers in the order the writes came.
    for (Write &write : m_writes) {
        if (write.session == m_session && !write.answered) {
            // The write stays listed: a polled value may still confirm it, and otherwise
            // onExpired() drops it without a report.
            write.answered = true;
            break;
        }
    }
    return false;
}

void PendingWrites::noteStates(const QVector<pEtiketItem_t> &states, qint64 answerTo)
{
    if (m_writes.isEmpty())
        return;
    for (const pEtiketItem_t &state : states) {
        for (int i = 0; i < m_writes.size(); ++i) {
            Write &write = m_writes[i];
            // With lastPoll 7, an answer to request 7 was asked for before the write and is
            // skipped; 8 counts, and so does 0, which names no request.
            if (write.tag < 0 || quint32(write.tag) != state.tagId ||
                (answerTo > 0 && answerTo <= write.lastPoll))
                continue;
            write.heard = true;
            if (!TagValueTable::holdsValue(state))
                continue;
            QVariant now;
            TagValueCodec::decode(&now, state.typeCode, state.rawValue);
            // NaN equals nothing, so a write without a comparable value is never confirmed here.
            // drop() comes last as it ends the reference, and the index steps back for the write
            // that moves up.
            if (now.toDouble() == write.value) {
                qDebug("A write to tag %d took: the tag reads the written value", write.tag);
                drop(i--);
            }
        }
    }
}

void PendingWrites::startSession()
{
    // Writes of earlier sessions keep the old number, so confirm() won't give them an
    // acknowledgement that names no write.
    ++m_session;
    m_serverNamesWrites = false;
}

void PendingWrites::newConnection()
{
    // With 0, any positive request number passes the check in noteStates().
    for (Write &write : m_writes)
        write.lastPoll = 0;
}

QList<int> PendingWrites::forgetAll()
{
    QList<int> unanswered;
    if (m_writes.isEmpty())
        return unanswered;
    // Never judged now, so the log keeps which writes may not have taken.
    for (const Write &write : qAsConst(m_writes)) {
        qDebug("A write to tag %d was left unjudged: its session ended before the server confirmed it",
               write.tag);
        // One a server naming no write answered under another number counts as carried out.
        if (!write.answered && !unanswered.contains(write.tag))
            unanswered.append(write.tag);
    }
    m_writes.clear();
    // takeAll() emits nothing, so no unconfirmed() follows for these writes.
    m_requests->takeAll(PendingRequests::ValueWrite);
    return unanswered;
}

QList<int> PendingWrites::tags() const
{
    QList<int> tags;
    for (const Write &write : m_writes)
        tags.append(write.tag);
    return tags;
}

void PendingWrites::onExpired(const PendingRequests::Request &request)
{
    if (request.kind != PendingRequests::ValueWrite)
        return;
    const int at = indexOf(request.transactionNo);
    if (at < 0)
        return;
    const Write write = m_writes.at(at);
    if (write.answered) {
        m_writes.removeAt(at);
        qDebug("A write to tag %d was not acknowledged; the server has named no write it acknowledged "
               "and answered this one under another number: taken as carried out",
               write.tag);
        return;
    }
    // No answer of its tag yet to judge it by: the poll may only be slow.
    if (!write.heard && write.waits < UnheardTimeouts) {
        ++m_writes[at].waits;
        // expire() has already removed the old entry, so add() starts a fresh wait instead of
        // returning at a duplicate. At the default 5000 ms a write never heard of is reported at
        // its sixth timeout, about 30 s after it was added.
        m_requests->add(PendingRequests::ValueWrite, write.number, write.tag);
        return;
    }
    m_writes.removeAt(at);
    qDebug("A write to tag %d was not confirmed: neither acknowledged nor read back", write.tag);
    emit unconfirmed(write.tag);
}
