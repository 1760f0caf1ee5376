#include "pendingwrites.h"

#include <QDebug>

PendingWrites::PendingWrites(PendingRequests *requests, QObject *parent)
    : QObject(parent)
    , m_requests(requests)
{
    m_requests->setTimeout(PendingRequests::ValueWrite, DefaultTimeoutMs);
    connect(m_requests, &PendingRequests::expired, this, &PendingWrites::onExpired);
}

qint64 PendingWrites::add(int tagId)
{
    // Positive and never 0, which stands for "no transaction".
    m_next = m_next >= (qint64(1) << 62) ? 1 : m_next + 1;
    m_requests->add(PendingRequests::ValueWrite, m_next, tagId);
    return m_next;
}

bool PendingWrites::confirm(qint64 transactionNo)
{
    if (!m_requests->take(PendingRequests::ValueWrite, transactionNo))
        return false;
    m_serverNamesWrites = true;
    return true;
}

void PendingWrites::onExpired(const PendingRequests::Request &request)
{
    if (request.kind != PendingRequests::ValueWrite)
        return;
    if (!m_serverNamesWrites) {
        qDebug("A write to tag %d was not acknowledged; the server has named no write it acknowledged",
               request.tag);
        return;
    }
    emit unconfirmed(request.tag);
}
