#pragma once

#include <QList>
#include <QtGlobal>

class QAbstractItemModel;
class QStandardItemModel;

// The pages of a table result, each asked for by moving one bound of the run's interval
// to an edge of the page shown. The server answers a page forwards from its start time,
// that time included, and a page counted back with the rows before its end time, so the
// rows at the shown page's last time come again at the head of the next page. Those the
// shown page already holds are taken off each answer, and a page reached going back
// starts where it started going forwards: paged on and back any number of times, the
// pages show each row of the result once.
//
// Rows are read in the server's order (column 0 the time); rows sharing a time keep
// their order from answer to answer.
class TablePaging
{
public:
    enum Direction
    {
        Previous = 0,
        Next = 1,
        First = 2
    };

    // Where a page starts: its first time, and how many rows of that time lie on the
    // pages before it.
    struct Start
    {
        qint64 time = -1;
        int rowsBefore = 0;
    };

    // The request just sent, in `dir`, for the page numbered `page` (0 the first).
    void requested(int dir, int page);
    // Takes the answer to the request: the rows shown on the pages around it leave
    // `answer`; says whether it ends the data, a forward answer with fewer rows than
    // `limit` before any were taken off.
    bool take(QStandardItemModel *answer, int limit);

    // The time of a row, -1 when its column 0 reads as none.
    static qint64 rowTime(const QAbstractItemModel *model, int row);

private:
    void noteEdges(const QStandardItemModel *page, const Start &start);

    int m_dir = First;
    int m_page = 0;
    // The starts of the pages reached, by page number; a page reached again keeps its own.
    QList<Start> m_starts;
    // Where the page after the shown one starts: the shown page's last time, and the
    // rows of that time on it and before it.
    Start m_lastEdge;
};
