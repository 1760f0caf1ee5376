#pragma once

#include <QtGlobal>

#include <deque>

// Watches the answers to the tag requests of one connection. Each request
// goes out under a number of its own, the server answers each one, in order,
// with one tag-state frame that repeats its number (a frame that may hold no
// state), and the values shown are old once a request has waited a few poll
// periods for its answer. A server that does not keep to this (a frame under
// no number or one never sent, or a later request answered while earlier ones got nothing) is
// not judged by its answers on that connection any more: its silence says
// nothing, and the connection's own watchdog still sees a server that has stopped.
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
    // The number of the last request sent (0 before the first); later ones are larger.
    qint64 lastSent() const { return m_lastSent; }
    enum class Answer
    {
        Answered, // the answer to a waiting request
        Unnamed,  // no request number, or one never sent: the server does not name its answers
        Stray,    // a number of a request already answered (repeated, or of an earlier connection)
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
