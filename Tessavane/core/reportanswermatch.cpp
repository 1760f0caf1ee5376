#include "reportanswermatch.h"

namespace {
// Queries asked faster than the server answers leave this many unanswered at most.
constexpr int RememberedEnded = 64;
} // namespace

void ReportAnswerMatch::forget(qint64 number, Fate why)
{
    if (number == 0)
        return;
    m_ended.append(qMakePair(number, why));
    if (m_ended.size() > RememberedEnded)
        m_ended.removeFirst();
}

void ReportAnswerMatch::sent(qint64 number)
{
    forget(m_waiting, Superseded);
    m_waiting = number;
    m_unnumbered = Shown;
}

void ReportAnswerMatch::endWaiting(Fate why)
{
    forget(m_waiting, why);
    m_waiting = 0;
    m_unnumbered = why;
}

ReportAnswerMatch::Fate ReportAnswerMatch::take(qint64 number)
{
    if (number != 0) {
        for (const auto &ended : m_ended) {
            if (ended.first == number)
                return ended.second;
        }
    }
    // Under no number it knows, an answer is the waiting query's; with none
    // waiting since the last one ended, it is that one's late answer.
    if (m_waiting == 0 && m_unnumbered != Shown)
        return m_unnumbered;
    m_waiting = 0;
    return Shown;
}
