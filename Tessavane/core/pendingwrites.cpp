#include "pendingwrites.h"

#include <QDebug>

PendingWrites::PendingWrites(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &PendingWrites::expire);
}

qint64 PendingWrites::add(int tagId)
{
    // Positive and never 0, which stands for "no transaction".
    m_next = m_next >= (qint64(1) << 62) ? 1 : m_next + 1;
    Write write{m_next, tagId, QElapsedTimer()};
    write.age.start();
    m_writes.append(write);
    if (!m_timer.isActive())
        m_timer.start();
    return write.transactionNo;
}

bool PendingWrites::confirm(qint64 transactionNo)
{
    for (int i = 0; i < m_writes.size(); ++i) {
        if (m_writes.at(i).transactionNo == transactionNo) {
            m_writes.removeAt(i);
            m_serverNamesWrites = true;
            if (m_writes.isEmpty())
                m_timer.stop();
            return true;
        }
    }
    return false;
}

void PendingWrites::expire()
{
    QList<int> late;
    for (int i = m_writes.size() - 1; i >= 0; --i) {
        if (m_writes.at(i).age.elapsed() >= m_timeoutMs) {
            late.prepend(m_writes.at(i).tagId);
            m_writes.removeAt(i);
        }
    }
    if (m_writes.isEmpty())
        m_timer.stop();
    if (!m_serverNamesWrites) {
        if (!late.isEmpty())
            qDebug("%d write(s) not acknowledged; the server has named no write it acknowledged",
                   int(late.size()));
        return;
    }
    for (int tagId : qAsConst(late))
        emit unconfirmed(tagId);
}
