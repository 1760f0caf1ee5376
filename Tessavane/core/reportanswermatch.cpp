#include "reportanswermatch.h"

namespace {
// Queries asked faster than the server answers leave this many unanswered at most.
constexpr int RememberedEnded = 64;
} // namespace

void ReportAnswerMatch::forget(qint64 number)
{
    if (number == 0)
        return;
    m_ended.append(number);
    if (m_ended.size() > RememberedEnded)
        m_ended.removeFirst();
}

void ReportAnswerMatch::sent(qint64 number)
{
    forget(m_waiting);
    m_waiting = number;
}

void ReportAnswerMatch::endWaiting()
{
    forget(m_waiting);
    m_waiting = 0;
}

bool ReportAnswerMatch::take(qint64 number)
{
    if (number != 0 && m_ended.contains(number))
        return false;
    m_waiting = 0;
    return true;
}
