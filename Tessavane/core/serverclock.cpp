#include "serverclock.h"

#include <QDateTime>

#include <algorithm>

ServerClock &ServerClock::instance()
{
    static ServerClock clock;
    return clock;
}

void ServerClock::note(qint64 stampMs, qint64 localMs)
{
    if (stampMs <= 0)
        return;
    m_offsets[size_t(m_next)] = stampMs - localMs;
    m_next = (m_next + 1) % Samples;
    m_count = std::min(m_count + 1, int(Samples));
}

void ServerClock::reset()
{
    m_next = 0;
    m_count = 0;
}

qint64 ServerClock::offsetMs() const
{
    if (m_count == 0)
        return 0;
    return *std::max_element(m_offsets.cbegin(), m_offsets.cbegin() + m_count);
}

qint64 ServerClock::nowMs() const
{
    return nowMs(QDateTime::currentMSecsSinceEpoch());
}
