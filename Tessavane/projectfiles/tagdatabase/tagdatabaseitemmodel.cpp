/*
 * Serves a two-level tree or a flat table to Qt's views from record numbers, asking a row source
 * for a cell's value when a view wants it. Appends only extend the row lists and start a zero
 * timer; announceAppended() later raises the shown counts, and index(), rowCount() and cell() go
 * by those. A child index carries the serial of its parent row and a top-level index carries 0;
 * parent() turns the serial back into a row through a hash rebuilt after top-level removals. Edits
 * and header texts sit in hashes of their own, which are looked up before the sources.
 */
#include "tagdatabaseitemmodel.h"

#include <QMetaMethod>
#include <QScopedValueRollback>
#include <QTimerEvent>

#include <utility>

// m_columns copies m_topColumns, which works because the header declares m_topColumns first. The
// model keeps both source pointers and calls them for cells, so the sources must outlive it;
// topSource is used here and may not be null.
TagDatabaseItemModel::TagDatabaseItemModel(const TagDatabaseRowSource *topSource,
                                           const TagDatabaseRowSource *childSource, QObject *parent)
    : QAbstractItemModel(parent)
    , m_top(topSource)
    , m_child(childSource)
    , m_topColumns(topSource->columnCount())
    , m_columns(m_topColumns)
{}

void TagDatabaseItemModel::growColumns(int columns)
{
    if (columns <= m_columns)
        return;
    // The last column is inclusive: growing from 0 to 7 columns announces 0 to 6.
    beginInsertColumns(QModelIndex(), m_columns, columns - 1);
    m_columns = columns;
    endInsertColumns();
}

int TagDatabaseItemModel::appendTopRow(quint32 record)
{
    // clearRows() may have left fewer columns than the source has. They come back here at once,
    // while the row itself waits for the announcement.
    if (m_columns < m_topColumns)
        growColumns(m_topColumns);
    const int row = int(m_rows.size());
    // Real serials start at 1, since 0 in an index marks a top-level cell. clearRows() does not
    // restart the count, so an index kept from before a clear does not match a new row.
    const quint32 serial = m_child ? m_nextSerial++ : 0;
    m_rows.emplace_back(record, serial);
    // A stale hash is refilled from m_rows as a whole at the next lookup, this row included, so
    // adding to it now would be wasted.
    if (m_child && !m_serialsStale)
        m_rowOfSerial.insert(serial, row);
    announceLater();
    return row;
}

int TagDatabaseItemModel::appendChildRow(int topRow, quint32 record)
{
    Q_ASSERT(m_child);
    TopRow &top = m_rows[size_t(topRow)];
    // The parent is listed by its first waiting child only. With 3 children shown, the one that
    // becomes row 3 lists it and row 4 does not.
    const int row = top.children.size();
    // A row not yet announced brings its children along.
    if (topRow < m_shownRows && row == top.shownChildren)
        m_grownParents.append(topRow);
    top.children.append(record);
    announceLater();
    return row;
}

// A timer, not a posted call: starting one wakes no thread.
void TagDatabaseItemModel::announceLater()
{
    // A timer already running covers this append too, so a long load leads to one announcement
    // instead of one per row.
    if (!m_announceTimer.isActive())
        m_announceTimer.start(0, this);
}

void TagDatabaseItemModel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_announceTimer.timerId()) {
        QAbstractItemModel::timerEvent(event);
        return;
    }
    // QBasicTimer repeats until stopped; left running, it would fire on every turn of the event
    // loop.
    m_announceTimer.stop();
    announceAppended();
}

void TagDatabaseItemModel::announceAppended()
{
    // A view told of a block may ask for the tag database's rows again.
    if (m_announcing || (m_grownParents.isEmpty() && m_shownRows == topRowCount()))
        return;
    // Resets the flag on each way out, the early return below included. A listener that calls back
    // in meanwhile returns at the check above.
    const QScopedValueRollback<bool> announcing(m_announcing, true);
    const bool told = insertionsObserved();
    // Children first, while their parents' rows are the same for every view.
    const QVector<int> parents = std::exchange(m_grownParents, {});
    // The list was taken out of the member first, so children appended by a listener go into a
    // fresh list and not into the one being walked.
    for (int topRow : parents) {
        TopRow &top = m_rows[size_t(topRow)];
        const int first = top.shownChildren;
        const int count = top.children.size();
        if (count == first)
            continue;
        // With 3 children shown and 5 held, rows 3 to 4 are announced. The shown count changes
        // between the begin and end calls, as Qt requires.
        if (told)
            beginInsertRows(index(topRow, 0), first, count - 1);
        top.shownChildren = count;
        if (told)
            endInsertRows();
    }
    const int first = m_shownRows;
    const int count = topRowCount();
    if (count == first)
        return;
    if (told)
        beginInsertRows(QModelIndex(), first, count - 1);
    // Parents new in this block are not in m_grownParents, so their children become visible here,
    // as part of the parent's own insertion.
    if (m_child) {
        for (int row = first; row < count; ++row)
            m_rows[size_t(row)].shownChildren = m_rows[size_t(row)].children.size();
    }
    m_shownRows = count;
    if (told)
        endInsertRows();
}

// Rows appended where no view or proxy listens (a load before any view is
// set on the model) go untold: they simply are there for whoever asks next.
// Rows go only after the last ones, so no persistent index moves either.
bool TagDatabaseItemModel::insertionsObserved() const
{
    static const QMetaMethod aboutToInsert =
        QMetaMethod::fromSignal(&QAbstractItemModel::rowsAboutToBeInserted);
    static const QMetaMethod inserted = QMetaMethod::fromSignal(&QAbstractItemModel::rowsInserted);
    return isSignalConnected(aboutToInsert) || isSignalConnected(inserted);
}

void TagDatabaseItemModel::clearRows(int columns)
{
    beginResetModel();
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<TopRow>().swap(m_rows);
    m_shownRows = 0;
    m_grownParents.clear();
    m_rowOfSerial.clear();
    m_serialsStale = false;
    // Edits are keyed by record number; if kept, they would show up on new rows that hold the same
    // records.
    m_edits.clear();
    m_headers.clear();
    m_columns = columns;
    endResetModel();
}

int TagDatabaseItemModel::topRowOfSerial(quint32 serial) const
{
    // Rebuilding on demand lets several removals in a row cost one pass. A serial whose row is
    // gone gives -1.
    if (m_serialsStale) {
        m_rowOfSerial.clear();
        for (int row = 0; row < topRowCount(); ++row)
            m_rowOfSerial.insert(m_rows[size_t(row)].serial, row);
        m_serialsStale = false;
    }
    return m_rowOfSerial.value(serial, -1);
}

QModelIndex TagDatabaseItemModel::cell(int topRow, int childRow, int column) const
{
    if (topRow < 0 || topRow >= m_shownRows)
        return QModelIndex();
    if (childRow < 0)
        return index(topRow, column);
    return index(childRow, column, index(topRow, 0));
}

QModelIndex TagDatabaseItemModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0)
        return QModelIndex();
    if (!parent.isValid()) {
        if (row >= m_shownRows || column >= m_columns)
            return QModelIndex();
        return createIndex(row, column, quintptr(0));
    }
    // Children hang under the column-0 cell of a top-level row only.
    if (!m_child || parent.internalId() != 0 || parent.column() != 0 || parent.model() != this)
        return QModelIndex();
    const TopRow &top = m_rows[size_t(parent.row())];
    if (row >= top.shownChildren || column >= m_child->columnCount())
        return QModelIndex();
    // The serial, unlike a row number, survives removals above the parent: if serial 5 moves from
    // row 4 to row 3, parent() finds row 3.
    return createIndex(row, column, quintptr(top.serial));
}

QModelIndex TagDatabaseItemModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    const int row = topRowOfSerial(quint32(child.internalId()));
    return row < 0 ? QModelIndex() : createIndex(row, 0, quintptr(0));
}

int TagDatabaseItemModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_shownRows;
    if (!m_child || parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return m_rows[size_t(parent.row())].shownChildren;
}

int TagDatabaseItemModel::columnCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_columns;
    return rowCount(parent) > 0 ? m_child->columnCount() : 0;
}

bool TagDatabaseItemModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

TagDatabaseItemModel::EditKey TagDatabaseItemModel::editKey(const QModelIndex &index, int role) const
{
    const bool child = index.internalId() != 0;
    const quint32 record = child ? m_rows[size_t(index.parent().row())].children.at(index.row())
                                 : m_rows[size_t(index.row())].record;
    const int normalRole = role == Qt::EditRole ? int(Qt::DisplayRole) : role;
    // Bit 48 tells child from top-level, bits 16 to 47 hold the record and the low 16 the column;
    // child record 3 in column 2 gives (1 << 48) + 196610. Keying by record instead of position
    // lets an edit stay with its record when rows above are removed.
    return {(quint64(child) << 48) | (quint64(record) << 16) | quint64(index.column()), normalRole};
}

QVariant TagDatabaseItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    // Building the key of a child cell costs a parent lookup, so it is skipped while nothing is
    // edited.
    if (!m_edits.isEmpty()) {
        const auto edit = m_edits.constFind(editKey(index, role));
        if (edit != m_edits.constEnd())
            return edit.value();
    }
    const int normalRole = role == Qt::EditRole ? int(Qt::DisplayRole) : role;
    if (index.internalId() == 0) {
        // clearRows() can set more columns than the source has; the extra ones are empty until
        // edited.
        if (index.column() >= m_top->columnCount())
            return QVariant();
        return m_top->cell(m_rows[size_t(index.row())].record, index.column(), normalRole);
    }
    const int topRow = topRowOfSerial(quint32(index.internalId()));
    if (topRow < 0)
        return QVariant();
    return m_child->cell(m_rows[size_t(topRow)].children.at(index.row()), index.column(), normalRole);
}

bool TagDatabaseItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.model() != this)
        return false;
    const EditKey key = editKey(index, role);
    const auto existing = m_edits.constFind(key);
    if (existing != m_edits.constEnd() && existing.value() == value)
        return true;
    // The edit covers the source's value in this model only; the record stays as it was.
    m_edits.insert(key, value);
    const QVector<int> roles =
        key.second == Qt::DisplayRole ? QVector<int>{Qt::DisplayRole, Qt::EditRole} : QVector<int>{role};
    emit dataChanged(index, index, roles);
    return true;
}

Qt::ItemFlags TagDatabaseItemModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags =
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // Cells in columns beyond the source stay editable, as there is no source to refuse.
    bool editable = true;
    if (index.internalId() == 0) {
        editable = index.column() >= m_top->columnCount() ||
                   m_top->isEditable(m_rows[size_t(index.row())].record, index.column());
    } else {
        const int topRow = topRowOfSerial(quint32(index.internalId()));
        editable = topRow < 0 ||
                   m_child->isEditable(m_rows[size_t(topRow)].children.at(index.row()), index.column());
    }
    return editable ? flags | Qt::ItemIsEditable : flags;
}

QVariant TagDatabaseItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const int normalRole = role == Qt::EditRole ? int(Qt::DisplayRole) : role;
    // Qt::Horizontal is 1, so horizontal section 3 has the key 65539 and vertical section 3 has 3.
    const auto header = m_headers.constFind({int(orientation) << 16 | section, normalRole});
    if (header != m_headers.constEnd())
        return header.value();
    return QAbstractItemModel::headerData(section, orientation, role);
}

bool TagDatabaseItemModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                         int role)
{
    const int count = orientation == Qt::Horizontal ? m_columns : m_shownRows;
    if (section < 0 || section >= count)
        return false;
    const int normalRole = role == Qt::EditRole ? int(Qt::DisplayRole) : role;
    m_headers.insert({int(orientation) << 16 | section, normalRole}, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool TagDatabaseItemModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Rows after the removed ones move up: they are announced where they are first.
    announceAppended();
    // Checked against the shown rows, so both the held and the shown count can drop by the full
    // count below.
    if (row < 0 || count < 1 || row + count > rowCount(parent))
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    if (parent.isValid()) {
        TopRow &top = m_rows[size_t(parent.row())];
        top.children.remove(row, count);
        top.shownChildren -= count;
    } else {
        m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
        m_shownRows -= count;
        // Rows after the gap have new positions, so the hash no longer fits; a flat model does not
        // use it.
        m_serialsStale = m_child != nullptr;
    }
    endRemoveRows();
    return true;
}
