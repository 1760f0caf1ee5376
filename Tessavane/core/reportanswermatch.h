#pragma once

#include <QList>
#include <QPair>
#include <QtGlobal>

// Report queries are answered one at a time, each answer carrying the number of its
// query when the server echoes it. An answer whose query has been superseded by a newer
// one, was cut off with its connection or was asked by screens since unloaded belongs
// to nobody: shown, it would stand in the table of the query asked since. One that only
// came after its wait ran out is still its query's. An answer under a number never sent
// (a server that echoes none) is taken as the waiting query's; while none waits because
// the last one ended with its connection or its screens, it is that one's, and dropped.
class ReportAnswerMatch
{
public:
    // What becomes of an answer: shown, or dropped for the reason its query ended.
    enum Fate
    {
        Shown,
        Superseded,
        ConnectionEnded,
        AskerGone
    };

    // A query went out under the number; the one waiting, if any, is superseded.
    void sent(qint64 number);
    // The query waiting will not be answered for its asker, for the reason given
    // (ConnectionEnded or AskerGone).
    void endWaiting(Fate why);
    // What becomes of an answer under the number; one shown ends the query waiting.
    Fate take(qint64 number);
    bool isWaiting() const { return m_waiting != 0; }

private:
    void forget(qint64 number, Fate why);

    qint64 m_waiting = 0;
    QList<QPair<qint64, Fate>> m_ended; // newest last, a bounded few
    // What an answer under no number it knows meets while no query waits: the
    // reason the last one ended, until a query is sent.
    Fate m_unnumbered = Shown;
};
