#pragma once

#include <QtGlobal>

#include <deque>

// Watches the answers to the tag requests of one connection. Each request
// goes out under a number of its own, and the server's tag-state answer
// repeats it; the values shown are old once a request has waited a few poll
// periods for its answer. A server that answers in order answers each request
// it has not skipped: an answer to a later request ends the wait of the
// earlier ones. A server that does not name its answers, or that leaves
// requests without any answer while it answers later ones, is not judged by
// its answers on that connection: its silence says nothing, and the
// connection's own watchdog still sees a server that has stopped.
class TagRequestWatch
{
public:
    explicit TagRequestWatch(int overduePeriods);

    // A new connection: nothing waits, and its server is trusted again.
    void restart();
    // A poll period begins; requests sent now belong to it.
    void nextPeriod();
    // The number of a request sent in this period (never 0 or negative).
    qint64 sent();
    enum class Answer
    {
        Answered, // the answer to a waiting request
        Unnamed,  // no request number: the server does not name its answers
        Stray,    // a number that names no waiting request (repeated, or never asked)
        Skipping, // a later request answered while earlier ones got none
    };
    // A tag-state frame under this transaction number came.
    Answer answered(qint64 number);
    // A request has waited the overdue periods without an answer.
    bool overdue() const;
    // The answers still tell whether the server keeps up.
    bool judging() const { return m_judging; }

private:
    struct Run
    {
        qint64 firstNumber; // the first request of a poll period
        qint64 period;
    };
    int m_overduePeriods;
    qint64 m_period = 0;
    qint64 m_lastSent = 0;
    qint64 m_lastAnswered = 0;
    bool m_judging = true;
    // The recent periods that sent requests, oldest first; a request older
    // than all of them is overdue whenever it still waits.
    std::deque<Run> m_runs;
};
