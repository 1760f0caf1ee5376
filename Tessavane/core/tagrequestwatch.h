#pragma once

#include "QorvexApi/user/petiketitem.h"

#include <QList>
#include <QVector>
#include <QtGlobal>

#include <deque>
#include <map>
#include <vector>

// Watches the answers to the tag requests of one connection and tells when
// the values shown are old: a request has waited the overdue periods for its
// answer. Servers number their answers in many ways (the request's number,
// none, a counter of their own, one number again and again, a mix), so an
// answer is matched by what the client knows for itself: a request is
// answered by the frame that repeats its number (which answers for the
// request's tags as they were when it was sent, so an earlier request for
// them waits no more, a later one still does, and a request the server
// skipped is still waiting), by any other frame holding a state for one of
// its tags after it was sent, or by a frame holding no state under a number
// of no waiting request (a server with nothing to report; not the late answer
// of a request given up). The numbers only help; a server that keeps to none
// of them is still judged, on every connection and for as long as it lasts.
//
// Answers that come about as late as the bound would make the verdict blink:
// once the values are old, they are fresh again only after a period in which
// every request answered was answered well within the bound and none still
// waits that long.
class TagRequestWatch
{
public:
    TagRequestWatch(int overduePeriods, int latePeriods);

    // A new connection: nothing waits, and the values are not judged old.
    void restart();
    // A poll period begins; requests sent now belong to it. Settles the
    // period that ended and gives the verdict.
    void nextPeriod();
    // A request for these tags is sent in this period: the number it goes
    // out under (never 0 or negative; another on every connection).
    qint64 sent(const QList<int> &tagIds);
    // A tag-state frame under this transaction number, holding these states,
    // came. False when the number is of no request of this connection.
    bool answered(qint64 number, const QVector<pEtiketItem_t> &states);
    // A request waited the overdue periods, and the answers have not caught up since.
    bool late() const { return m_late; }

private:
    struct Request
    {
        qint64 number;
        qint64 period; // the period it was sent in
        QList<int> tags;
        qint64 answeredIn = -1;     // the period its answer came in
        bool counted = false;       // told in a period's verdict
        bool ownAnswerCame = false; // the frame under its number came
    };
    // Numbers of requests no longer watched whose own answer may still come.
    static constexpr size_t NotAnsweredKept = 1 << 12;
    void settleByTags();
    void answer(Request &request) { request.answeredIn = m_period; }
    // A state for the tag, as the server had it in that period, came.
    void noteState(int tag, qint64 period);
    // No longer watched: told what it could.
    std::deque<Request>::iterator forget(std::deque<Request>::iterator request);

    int m_overduePeriods;
    int m_latePeriods;
    qint64 m_period = 0;
    qint64 m_firstNumber = 1; // the numbers of this connection's requests, up to the next
    qint64 m_nextNumber = 1;
    bool m_late = false;
    std::deque<Request> m_requests; // oldest first
    // Per tag id, the last period a state for it came in (-1: none on this connection).
    std::vector<qint64> m_statePeriod;
    // Number, and the period it was sent in, of requests no longer watched whose own answer
    // has not come.
    std::map<qint64, qint64> m_notAnswered;
};
