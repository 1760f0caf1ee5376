#pragma once

#include <QList>
#include <QtGlobal>

// Report queries are answered one at a time, each answer carrying the number of its
// query when the server echoes it. An answer whose query has been superseded by a newer
// one or was cut off with its connection belongs to nobody: shown, it would stand in the
// table of the query asked since. One that only came after its wait ran out is still
// its query's. An answer under a number never sent (a server that echoes none) is taken
// as the waiting query's.
class ReportAnswerMatch
{
public:
    // A query went out under the number; the one waiting, if any, is superseded.
    void sent(qint64 number);
    // The query waiting will not be answered for its asker (its connection ended).
    void endWaiting();
    // Whether an answer under the number is to be shown; it ends the query waiting.
    bool take(qint64 number);
    bool isWaiting() const { return m_waiting != 0; }

private:
    void forget(qint64 number);

    qint64 m_waiting = 0;
    QList<qint64> m_ended; // newest last, a bounded few
};
