/*
 * Estimates the server's clock as an offset from the local one. Each stamp adds its offset to a
 * ring, and the largest one held is added to local time. A detected step back cuts the ring down
 * to its newest offsets.
 */
#include "serverclock.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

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
    if (m_count <= StepSamples)
        return;
    // The newest few, oldest first, against what was learnt before them.
    std::array<qint64, StepSamples> recent{};
    // Adding Samples keeps the index from going negative: with m_next at 1 this reads slots 14, 15
    // and 0.
    for (int i = 0; i < StepSamples; ++i)
        recent[size_t(i)] = m_offsets[size_t((m_next - StepSamples + i + Samples) % Samples)];
    qint64 before = std::numeric_limits<qint64>::min();
    for (int i = StepSamples; i < m_count; ++i)
        before = std::max(before, m_offsets[size_t((m_next - 1 - i + Samples) % Samples)]);
    // With 5000 as the earlier maximum, a recent maximum of 3000 is a step back, 3001 is not.
    if (*std::max_element(recent.cbegin(), recent.cend()) > before - StepMs)
        return;
    // The server's clock was set back: only what it stamped since counts.
    std::copy(recent.cbegin(), recent.cend(), m_offsets.begin());
    m_next = StepSamples;
    m_count = StepSamples;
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
    // Slots fill from 0, so the first m_count are those in use, wherever m_next stands.
    return *std::max_element(m_offsets.cbegin(), m_offsets.cbegin() + m_count);
}

qint64 ServerClock::nowMs() const
{
    return nowMs(QDateTime::currentMSecsSinceEpoch());
}
