#include "reports/window/tablepaging.h"

#include <QDateTime>
#include <QStandardItemModel>

namespace {
const QString RowTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

// How many rows at the head of `model` lie before `start`: those of earlier times, then
// the first `start.rowsBefore` of its own time. Rows whose time reads as none end it.
int rowsBefore(const QStandardItemModel *model, const TablePaging::Start &start)
{
    if (start.time < 0)
        return 0;
    int row = 0;
    int atStart = 0;
    for (; row < model->rowCount(); ++row) {
        const qint64 t = TablePaging::rowTime(model, row);
        if (t < 0 || t > start.time)
            break;
        if (t == start.time && atStart++ == start.rowsBefore)
            break;
    }
    return row;
}
} // namespace

qint64 TablePaging::rowTime(const QAbstractItemModel *model, int row)
{
    const QDateTime t = QDateTime::fromString(model->index(row, 0).data().toString(), RowTimeFormat);
    return t.isValid() ? t.toMSecsSinceEpoch() : -1;
}

void TablePaging::requested(int dir, int page)
{
    m_dir = dir;
    m_page = page;
    if (dir == First) {
        m_starts = {Start()};
        m_lastEdge = Start();
        m_shown = 0;
    }
}

bool TablePaging::startOf(int page, Start *start) const
{
    if (page < 0 || page >= m_starts.size() || (page > 0 && m_starts.at(page).time < 0))
        return false;
    *start = m_starts.at(page);
    return true;
}

bool TablePaging::take(QStandardItemModel *answer, int limit)
{
    const int answered = answer ? answer->rowCount() : 0;
    bool end = false;
    Start start;
    switch (m_dir) {
    case Next:
        // The next page starts after the rows the shown one ends with.
        start = m_lastEdge;
        m_starts = m_starts.mid(0, m_page);
        while (m_starts.size() < m_page)
            m_starts.append(Start());
        m_starts.append(start);
        end = answered < limit;
        break;
    case Previous:
        // Asked again from its start, or counted back when that is not known: the page
        // starts where it started when it was reached going forwards.
        start = m_starts.value(m_page);
        break;
    default:
        end = answered < limit;
        break;
    }
    m_shown = m_page;
    if (answer) {
        if (const int before = rowsBefore(answer, start))
            answer->removeRows(0, before);
        noteEdges(answer, start);
    }
    return end;
}

void TablePaging::noteEdges(const QStandardItemModel *page, const Start &start)
{
    // The last time and how many rows of it the pages up to this one hold.
    m_lastEdge = Start();
    for (int row = 0; row < page->rowCount(); ++row) {
        const qint64 t = rowTime(page, row);
        if (t < 0)
            continue;
        if (t > m_lastEdge.time)
            m_lastEdge = Start{t, 0};
        if (t == m_lastEdge.time)
            ++m_lastEdge.rowsBefore;
    }
    if (m_lastEdge.time >= 0 && m_lastEdge.time == start.time)
        m_lastEdge.rowsBefore += start.rowsBefore;
}
