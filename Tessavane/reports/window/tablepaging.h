#pragma once

#include <QList>
#include <QtGlobal>

class QAbstractItemModel;
class QStandardItemModel;

// The pages of a table result, each asked for by moving one bound of the run's interval
// to an edge of the page shown. The server answers a page forwards from its start time,
// that time included, so the rows at the shown page's last time come again at the head
// of the next page: those the pages before already hold are taken off each answer. Each
// page's start (its first time and the rows of that time on the pages before it) is
// remembered as it is reached forwards, and a page reached going back is asked again
// from that start, so it shows the rows it showed going forwards even where rows of one
// time (several tags) lie across its edge: paged on and back any number of times, the
// pages show each row of the result once.
//
// Each answer is the answer to the request sent last: the window drops any other before
// it gets here. Rows are read in the server's order (column 0 the time); rows sharing a
// time keep their order from answer to answer.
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

    // The request just sent, in `dir`, for the page numbered `page` (0 the first). A
    // first page starts the paging afresh.
    void requested(int dir, int page);
    // The page shown, from the last answer taken (0 before any).
    int shownPage() const { return m_shown; }
    // Where a page reached before starts; false for one not reached.
    bool startOf(int page, Start *start) const;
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
    int m_shown = 0;
    // The starts of the pages reached, by page number; a page reached again keeps its own.
    QList<Start> m_starts;
    // Where the page after the shown one starts: the shown page's last time, and the
    // rows of that time on it and before it.
    Start m_lastEdge;
};
