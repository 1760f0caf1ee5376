#include "tagrequestwatch.h"

TagRequestWatch::TagRequestWatch(int overduePeriods)
    : m_overduePeriods(overduePeriods)
{}

void TagRequestWatch::restart()
{
    // Numbers go on across connections: an answer never matches a request of another one.
    m_lastAnswered = m_lastSent;
    m_judging = true;
    m_runs.clear();
}

void TagRequestWatch::nextPeriod()
{
    ++m_period;
}

qint64 TagRequestWatch::sent()
{
    ++m_lastSent;
    if (m_runs.empty() || m_runs.back().period != m_period)
        m_runs.push_back(Run{m_lastSent, m_period});
    // Only the periods within the overdue span tell anything apart.
    while (m_runs.size() > static_cast<size_t>(m_overduePeriods) + 1)
        m_runs.pop_front();
    return m_lastSent;
}

TagRequestWatch::Answer TagRequestWatch::answered(qint64 number)
{
    // No number, or one this client never sent: the server does not name its answers
    // by the requests'.
    if (number <= 0 || number > m_lastSent) {
        m_judging = false;
        return Answer::Unnamed;
    }
    if (number <= m_lastAnswered)
        return Answer::Stray;
    const bool skipped = number > m_lastAnswered + 1;
    m_lastAnswered = number;
    // Periods whose requests are all answered tell nothing more.
    while (m_runs.size() > 1 && m_runs.at(1).firstNumber <= number + 1)
        m_runs.pop_front();
    if (skipped) {
        m_judging = false;
        return Answer::Skipping;
    }
    return Answer::Answered;
}

bool TagRequestWatch::overdue() const
{
    if (!m_judging || m_lastAnswered >= m_lastSent)
        return false;
    const qint64 oldest = m_lastAnswered + 1;
    // The period the oldest waiting request was sent in: the last run that began at or before it.
    qint64 sentIn = -1;
    for (const Run &run : m_runs) {
        if (run.firstNumber > oldest)
            break;
        sentIn = run.period;
    }
    if (sentIn < 0)
        return true; // sent before every period kept: long overdue
    return m_period - sentIn >= m_overduePeriods;
}
