#include "tagrequestwatch.h"

#include "tagvaluetable.h"

#include <QRandomGenerator>

#include <algorithm>

TagRequestWatch::TagRequestWatch(int overduePeriods, int latePeriods)
    : m_overduePeriods(overduePeriods)
    , m_latePeriods(latePeriods)
    , m_statePeriod(size_t(TagValueTable::TagCount), -1)
{
    restart();
}

void TagRequestWatch::restart()
{
    m_requests.clear();
    m_notAnswered.clear();
    std::fill(m_statePeriod.begin(), m_statePeriod.end(), qint64(-1));
    m_late = false;
    // Numbers of a connection of their own, far from the small counters a
    // server may keep: an answer never matches a request of another connection.
    m_nextNumber = qint64(QRandomGenerator::global()->generate64() >> 24) + (qint64(1) << 20);
    m_firstNumber = m_nextNumber;
}

qint64 TagRequestWatch::sent(const QList<int> &tagIds)
{
    m_requests.push_back(Request{m_nextNumber, m_period, tagIds});
    return m_nextNumber++;
}

bool TagRequestWatch::answered(qint64 number, const QVector<pEtiketItem_t> &states)
{
    const auto named = std::find_if(m_requests.begin(), m_requests.end(),
                                    [number](const Request &request) { return request.number == number; });
    const bool ownAnswer = named != m_requests.end() && !named->ownAnswerCame;
    const bool ofThisConnection = number >= m_firstNumber && number < m_nextNumber;
    const auto givenUp = ofThisConnection && !ownAnswer ? m_notAnswered.find(number) : m_notAnswered.end();
    // The states under a request's number are as old as that request: they
    // answer no request asked after it, however late they come.
    const qint64 statesOf = ownAnswer                        ? named->period
                            : givenUp != m_notAnswered.end() ? givenUp->second
                                                             : m_period;
    bool holdsState = false;
    for (const pEtiketItem_t &state : states) {
        if (!TagValueTable::isTagId(state.tagId))
            continue;
        noteState(int(state.tagId), statesOf);
        holdsState = true;
    }
    if (ownAnswer) {
        named->ownAnswerCame = true;
        // Answered before, by tag states or a frame that named none: this is
        // its own answer, late, and tells nothing more.
        if (named->answeredIn >= 0)
            return true;
        // Its tags are as the server had them then, states or not; the
        // requests before it speak for their own tags, answered or not.
        answer(*named);
        for (int tag : qAsConst(named->tags))
            noteState(tag, named->period);
        return true;
    }
    // The answer of a request no longer watched, later than the bound: late,
    // not a server with nothing to report.
    if (givenUp != m_notAnswered.end()) {
        m_notAnswered.erase(givenUp);
        return true;
    }
    // Nothing to report, under a number that names no request still to be
    // answered (none, the server's own, one repeated): it answers whatever was
    // asked before it.
    if (!holdsState) {
        for (Request &request : m_requests) {
            if (request.answeredIn < 0)
                answer(request);
        }
    }
    return ofThisConnection;
}

void TagRequestWatch::noteState(int tag, qint64 period)
{
    if (TagValueTable::isTagId(tag))
        m_statePeriod[size_t(tag)] = std::max(m_statePeriod[size_t(tag)], period);
}

void TagRequestWatch::settleByTags()
{
    for (Request &request : m_requests) {
        if (request.answeredIn >= 0)
            continue;
        for (int tag : qAsConst(request.tags)) {
            if (TagValueTable::isTagId(tag) && m_statePeriod[size_t(tag)] >= request.period) {
                answer(request);
                break;
            }
        }
    }
}

std::deque<TagRequestWatch::Request>::iterator TagRequestWatch::forget(std::deque<Request>::iterator request)
{
    if (!request->ownAnswerCame) {
        m_notAnswered.emplace(request->number, request->period);
        // The oldest go first: an answer later than all of these is taken as
        // one naming no request.
        if (m_notAnswered.size() > NotAnsweredKept)
            m_notAnswered.erase(m_notAnswered.begin());
    }
    return m_requests.erase(request);
}

void TagRequestWatch::nextPeriod()
{
    // States are kept per tag; which requests they answered is settled once a period.
    settleByTags();
    ++m_period;
    bool answeredAny = false;
    bool answeredLate = false;
    bool overdue = false;
    bool waitingLong = false;
    // Requests left without an answer this long have told what they can.
    const qint64 kept = 2 * m_overduePeriods;
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        const qint64 age = m_period - it->period;
        if (it->answeredIn >= 0) {
            if (!it->counted) {
                it->counted = true;
                answeredAny = true;
                answeredLate = answeredLate || it->answeredIn - it->period >= m_latePeriods;
            }
            // Kept until its own answer came, so that one is not taken for a
            // frame naming no request.
            it = it->ownAnswerCame || age >= kept ? forget(it) : it + 1;
            continue;
        }
        overdue = overdue || age >= m_overduePeriods;
        waitingLong = waitingLong || age >= m_latePeriods;
        it = age >= kept ? forget(it) : it + 1;
    }
    if (overdue)
        m_late = true;
    else if (m_late && answeredAny && !answeredLate && !waitingLong)
        m_late = false;
}
