/*
 * Keeps the active alarms as the rows of a flat Qt table model, each with its cell texts made in
 * advance so that painting a cell formats nothing. New alarms come in two steps: prepareRows()
 * builds them aside without a signal, and appendPrepared() puts them all in under one insert
 * notice. The heap rows are owned by m_rows, while m_byLog and m_rowsByTag hold bare pointers to
 * them, so insertion and removal must keep all three in step. Row numbers stored in the rows may
 * lag from m_firstStale on, and renumber() must run before one is read.
 */
#include "activealarmtable.h"

#include "core/modelexporter.h"

#include "activealarmmodelmanager.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>

ActiveAlarmTable::ActiveAlarmTable(QObject *parent)
    : QAbstractTableModel(parent)
{
    // One empty label per column from the start, so that headerData() and setHeaderData() can
    // index the list before any labels are set.
    m_headers.reserve(AAC_ColumnCount);
    for (int column = 0; column < AAC_ColumnCount; ++column)
        m_headers.append(QString());
}

ActiveAlarmTable::~ActiveAlarmTable() = default;

int ActiveAlarmTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ActiveAlarmTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : AAC_ColumnCount;
}

// State, value and time come from texts stored in the row, the acknowledger and its message
// straight from the alarm: a new alarm in the row changes those two at once, the stored texts only
// when they are made again.
QString ActiveAlarmTable::text(const Row &row, int column) const
{
    switch (column) {
    case AAC_State:
        return row.stateText;
    case AAC_Acknowledger:
        return row.alarm.acknowledger;
    case AAC_AckMessage:
        return row.alarm.ackMessage;
    case AAC_Id:
        return row.fixed.idText;
    case AAC_Station:
        return row.fixed.station;
    case AAC_Channel:
        return row.fixed.channel;
    case AAC_Class:
        return row.fixed.alarmClass;
    case AAC_Name:
        return row.fixed.name;
    case AAC_Description:
        return row.fixed.description;
    case AAC_DataValue:
        return row.valueText;
    case AAC_TagName:
        return row.fixed.tagName;
    case AAC_EventTime:
        return row.timeText;
    default:
        return QString();
    }
}

// The typed value of a cell for the exporter, so that a number or a time need not be read back
// from its display text. An invalid variant means there is none: an id text that is no integer, a
// value that is infinite or NaN, or an event time of -1.
QVariant ActiveAlarmTable::value(const Row &row, int column)
{
    switch (column) {
    case AAC_Id: {
        bool ok = false;
        const int id = row.fixed.idText.toInt(&ok);
        return ok ? QVariant(id) : QVariant();
    }
    case AAC_DataValue:
        return qIsFinite(row.alarm.value) ? QVariant(row.alarm.value) : QVariant();
    case AAC_EventTime: {
        const qint64 ms = ActiveAlarmModelManager::eventTime(row.alarm);
        return ms == -1 ? QVariant() : QVariant(QDateTime::fromMSecsSinceEpoch(ms));
    }
    default:
        return QVariant(); // the text is the value
    }
}

QVariant ActiveAlarmTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= AAC_ColumnCount)
        return QVariant();
    const Row &row = *m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(row, index.column());
    case Qt::BackgroundRole:
        if (index.column() == AAC_State && row.colour.isValid())
            return row.colour;
        return QVariant();
    case Qt::ToolTipRole:
        if (index.column() == AAC_AckMessage && !row.alarm.ackMessage.isEmpty())
            return row.alarm.ackMessage;
        return QVariant();
    case ModelExporter::CellValueRole:
        return value(row, index.column());
    default:
        return QVariant();
    }
}

// Looked up by column number, so the order here must follow the AAC_ column constants. The macro
// only marks the names for translation; the array keeps them untranslated.
const char *const ActiveAlarmColumnNames[AAC_ColumnCount] = {
    QT_TRANSLATE_NOOP("ActiveAlarmModelManager", "State"),
    QT_TRANSLATE_NOOP("ActiveAlarmModelManager", "Acknowledger"),
    QT_TRANSLATE_NOOP("ActiveAlarmModelManager", "Ack Message"),
    QT_TRANSLATE_NOOP("ActiveAlarmModelManager", "Id"),
    QT_TRANSLATE_NOOP("ActiveAlarmModelManager", "Station"),
    QT_TRANSLATE_NOOP("ActiveAlarmModelManager", "Channel"),
    QT_TRANSLATE_NOOP("ActiveAlarmModelManager", "Class"),
    QT_TRANSLATE_NOOP("ActiveAlarmModelManager", "Name"),
    QT_TRANSLATE_NOOP("ActiveAlarmModelManager", "Description"),
    QT_TRANSLATE_NOOP("ActiveAlarmModelManager", "Data Value"),
    QT_TRANSLATE_NOOP("ActiveAlarmModelManager", "Tag Name"),
    QT_TRANSLATE_NOOP("ActiveAlarmModelManager", "Event Time"),
};

// Answers with the fixed untranslated name for ColumnNameRole, whatever labels the header
// currently shows.
QVariant ActiveAlarmTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < AAC_ColumnCount &&
        role == ModelExporter::ColumnNameRole)
        return QString::fromLatin1(ActiveAlarmColumnNames[section]);
    if (orientation == Qt::Horizontal && section >= 0 && section < AAC_ColumnCount &&
        (role == Qt::DisplayRole || role == Qt::EditRole))
        return m_headers.at(section);
    // The name without the blanks that widen its column on screen.
    if (orientation == Qt::Horizontal && section >= 0 && section < AAC_ColumnCount &&
        role == ModelExporter::CellValueRole)
        return m_headers.at(section).trimmed();
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ActiveAlarmTable::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                     int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= AAC_ColumnCount ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags ActiveAlarmTable::flags(const QModelIndex &index) const
{
    // Never a child row: a tree view then asks no row of a long list for its children as it
    // lays the rows out.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

void ActiveAlarmTable::setHorizontalHeaderLabels(const QStringList &labels)
{
    // A list shorter than the columns leaves the remaining labels empty, since value() gives an
    // empty string past the end.
    for (int column = 0; column < AAC_ColumnCount; ++column)
        m_headers[column] = labels.value(column);
    emit headerDataChanged(Qt::Horizontal, 0, AAC_ColumnCount - 1);
}

void ActiveAlarmTable::clear()
{
    // Before the early return, so that rows prepared but not yet appended go even when the table
    // itself is empty.
    discardPrepared();
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_byLog.clear();
    m_rowsByTag.clear();
    m_firstStale = 0;
    endResetModel();
}

// Remakes the stored texts whose column bit is set in the mask; bits of other columns have no
// effect here. The row's alarm must be up to date first, as the texts are made from it.
void ActiveAlarmTable::paint(Row &row, int columnMask) const
{
    if (columnMask & (1 << AAC_State)) {
        row.stateText = ActiveAlarmModelManager::stateToString(row.alarm.state);
        row.colour = ActiveAlarmModelManager::stateToColor(row.alarm.state);
    }
    // Local time of a time stamp is the dearest text of a row: made only when it changes.
    if (columnMask & (1 << AAC_EventTime))
        row.timeText = ActiveAlarmModelManager::eventTimeText(row.alarm);
}

void ActiveAlarmTable::prepareRows(const QVector<NewRow> &rows)
{
    for (const NewRow &made : rows) {
        // A log already in the table or already waiting is skipped, so the first one prepared
        // wins. A second row for the same log would replace the first in m_byLog and leave that
        // one out of reach of removeLogs().
        if (m_byLog.contains(made.alarm.logId) || m_preparedLogs.contains(made.alarm.logId))
            continue;
        auto row = std::make_unique<Row>();
        row->alarm = made.alarm;
        row->fixed = made.fixed;
        // Six significant digits, so 1234567 shows as 1.23457e+06; the export takes the full
        // number from value().
        row->valueText = QString::number(made.alarm.value, 'g', 6);
        paint(*row, AllColumns);
        m_preparedLogs.insert(made.alarm.logId);
        m_prepared.push_back(std::move(row));
    }
}

int ActiveAlarmTable::appendPrepared()
{
    std::vector<std::unique_ptr<Row>> fresh = std::exchange(m_prepared, {});
    m_preparedLogs.clear();
    if (fresh.empty())
        return 0;
    // The end of this method marks every row as numbered, so older stale ones must be counted
    // first. With ten rows stale from 4, three new ones would otherwise leave rows 4 to 9 with old
    // numbers taken as right.
    renumber();
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(fresh.size()) - 1);
    for (auto &row : fresh) {
        row->row = int(m_rows.size());
        // The pointer stays good when m_rows grows or shifts, because only the owning pointers
        // move, not the row itself.
        Row *raw = row.get();
        m_byLog.insert(raw->alarm.logId, raw);
        m_rowsByTag[raw->fixed.tagId].append(raw);
        m_rows.push_back(std::move(row));
    }
    m_firstStale = int(m_rows.size());
    endInsertRows();
    return int(fresh.size());
}

void ActiveAlarmTable::discardPrepared()
{
    m_prepared.clear();
    m_preparedLogs.clear();
}

// Takes the rows out of both lookups while m_rows still owns them, since the pointers there would
// dangle once the rows are freed. The leaving mark stays for removeAsNewLayout(), which picks its
// rows by it.
void ActiveAlarmTable::forget(const QVector<int> &rows)
{
    // Each tag's rows are sifted once, however many of them go.
    QSet<int> tags;
    for (int at : rows) {
        Row *row = m_rows[size_t(at)].get();
        row->leaving = true;
        m_byLog.remove(row->alarm.logId);
        tags.insert(row->fixed.tagId);
    }
    for (int tagId : qAsConst(tags)) {
        auto found = m_rowsByTag.find(tagId);
        if (found == m_rowsByTag.end())
            continue;
        found->erase(
            std::remove_if(found->begin(), found->end(), [](const Row *row) { return row->leaving; }),
            found->end());
        // No empty list may stay behind: firstRowOfTag() takes the first entry of whatever list it
        // finds.
        if (found->isEmpty())
            m_rowsByTag.erase(found);
    }
}

int ActiveAlarmTable::removeLogs(const QVector<int> &logIds)
{
    // The row numbers collected below are used as positions in m_rows, so they must be current.
    renumber();
    QVector<int> rows;
    rows.reserve(logIds.size());
    for (int logId : logIds) {
        const Row *row = m_byLog.value(logId);
        if (row)
            rows.append(row->row);
    }
    if (rows.isEmpty())
        return 0;
    // Sorting brings neighbours together for the runs, and a log id given twice then counts as one
    // row. Rows 9, 3, 2, 4, 3 become 2, 3, 4, 9, which makes two runs.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int runs = 1;
    for (int i = 1; i < rows.size(); ++i)
        runs += rows.at(i) != rows.at(i - 1) + 1 ? 1 : 0;
    forget(rows);
    // Each block costs every view's filter a pass over all its rows, the new layout one
    // pass and a sort of the rows that stay (about log2 of their count passes): blocks
    // while they cost less than the sort, in a long table too.
    const int sortPasses = m_rows.size() > 1 ? int(std::log2(double(m_rows.size()))) : 1;
    if (runs > std::max(MaxRemovalRuns, SortPassesPerRemovalRun * sortPasses)) {
        removeAsNewLayout();
        return rows.size();
    }
    // From the bottom up, in runs of neighbouring rows; the rows above a run keep their
    // numbers, the ones below are counted again when next needed.
    int end = rows.size() - 1;
    // For rows 2, 3, 4, 9 the first pass removes 9 alone and the second 2 to 4; taking 9 first
    // keeps the other numbers valid.
    while (end >= 0) {
        int start = end;
        while (start > 0 && rows.at(start - 1) == rows.at(start) - 1)
            --start;
        const int first = rows.at(start);
        const int last = rows.at(end);
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        // Lowered before endRemoveRows(), so that a slot asking for a row number during that
        // signal gets a fresh one.
        m_firstStale = std::min(m_firstStale, first);
        endRemoveRows();
        end = start - 1;
    }
    return rows.size();
}

// Drops all rows marked as leaving in one layout change. Needs forget() to have run before it.
void ActiveAlarmTable::removeAsNewLayout()
{
    emit layoutAboutToBeChanged();
    // Fetched after the signal, so that persistent indexes its receivers make in answer to it are
    // carried over too.
    const QModelIndexList from = persistentIndexList();
    QVector<const Row *> held;
    held.reserve(from.size());
    for (const QModelIndex &index : from) {
        const Row *row = m_rows[size_t(index.row())].get();
        // Judged before the erase, which frees the leaving rows; those that stay are remembered by
        // pointer and asked for their new number afterwards. Indexes of a leaving row become
        // invalid.
        held.append(row->leaving ? nullptr : row);
    }
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [](const std::unique_ptr<Row> &row) { return row->leaving; }),
                 m_rows.end());
    m_firstStale = 0;
    renumber();
    QModelIndexList to;
    to.reserve(from.size());
    for (int i = 0; i < from.size(); ++i)
        to.append(held.at(i) ? index(held.at(i)->row, from.at(i).column()) : QModelIndex());
    changePersistentIndexList(from, to);
    emit layoutChanged();
}

// Replaces the alarm of a known log and remakes only the texts named by the mask; false when the
// log has no row. Without announce the views hear nothing, which lets a caller change many rows
// and then call announceRows() once.
bool ActiveAlarmTable::rewrite(const AlarmLog &alarm, int columnMask, bool announce)
{
    Row *row = m_byLog.value(alarm.logId);
    // The times are compared before the new alarm is stored, as afterwards both would be the same.
    if (!row)
        return false;
    // A change of the time not shown leaves the shown one's text as it is.
    if (ActiveAlarmModelManager::eventTime(alarm) == ActiveAlarmModelManager::eventTime(row->alarm))
        columnMask &= ~(1 << AAC_EventTime);
    row->alarm = alarm; // the value and the untold times are kept as well, unshown
    paint(*row, columnMask);
    if (announce && columnMask) {
        renumber();
        // Cell by cell: a view repaints one changed cell, but its whole area for a notice
        // spanning several.
        for (int column = 0; column < AAC_ColumnCount; ++column) {
            if (!(columnMask & (1 << column)))
                continue;
            const QModelIndex cell = index(row->row, column);
            emit dataChanged(cell, cell,
                             column == AAC_State ? QVector<int>{Qt::DisplayRole, Qt::BackgroundRole}
                                                 : QVector<int>{Qt::DisplayRole, Qt::ToolTipRole});
        }
    }
    return true;
}

// Tells the views of a whole block of rows in one notice. The last row must exist, since index()
// gives an invalid index past the end; an empty or negative range is ignored.
void ActiveAlarmTable::announceRows(int firstRow, int lastRow)
{
    if (firstRow < 0 || lastRow < firstRow)
        return;
    emit dataChanged(index(firstRow, 0), index(lastRow, AAC_ColumnCount - 1),
                     {Qt::DisplayRole, Qt::BackgroundRole, Qt::ToolTipRole});
}

// Counts again only from the first stale row, so several removals in a row cost one pass when a
// number is next needed. Const because lookups call it.
void ActiveAlarmTable::renumber() const
{
    for (size_t row = size_t(m_firstStale); row < m_rows.size(); ++row)
        m_rows[row]->row = int(row);
    m_firstStale = int(m_rows.size());
}

int ActiveAlarmTable::rowOfLog(int logId) const
{
    const Row *row = m_byLog.value(logId);
    if (!row)
        return -1;
    renumber();
    return row->row;
}

int ActiveAlarmTable::firstRowOfTag(int tagId) const
{
    const auto found = m_rowsByTag.constFind(tagId);
    if (found == m_rowsByTag.constEnd())
        return -1;
    renumber();
    // The first entry is the topmost row of the tag: rows are only appended at the end, and
    // removal keeps the order of those that stay.
    return found->first()->row;
}

// Returns a copy, which stays valid after the row is gone; a row out of range gives a default-made
// alarm.
AlarmLog ActiveAlarmTable::alarmAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return AlarmLog();
    return m_rows[size_t(row)]->alarm;
}
