#include "alarmsortmodel.h"

#include <QDateTime>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {} // namespace

AlarmSortModel::AlarmSortModel(QObject *parent)
    : QAbstractProxyModel(parent)
{}

void AlarmSortModel::setSourceModel(QAbstractItemModel *source)
{
    tellRowsChanged();
    beginResetModel();
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        m_connections = {
            connect(source, &QAbstractItemModel::dataChanged, this, &AlarmSortModel::onDataChanged),
            connect(source, &QAbstractItemModel::rowsInserted, this, &AlarmSortModel::onRowsInserted),
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    &AlarmSortModel::onRowsAboutToBeRemoved),
            connect(source, &QAbstractItemModel::rowsRemoved, this, &AlarmSortModel::onRowsRemoved),
            connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
                    &AlarmSortModel::onLayoutAboutToBeChanged),
            connect(source, &QAbstractItemModel::rowsMoved, this, &AlarmSortModel::onLayoutChanged),
            connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                    &AlarmSortModel::onLayoutAboutToBeChanged),
            connect(source, &QAbstractItemModel::layoutChanged, this, &AlarmSortModel::onLayoutChanged),
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &AlarmSortModel::onAboutToReset),
            connect(source, &QAbstractItemModel::modelReset, this, &AlarmSortModel::onReset),
            // The columns pass through one to one; a change of them is rare enough to
            // start the rows afresh.
            connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this,
                    &AlarmSortModel::onAboutToReset),
            connect(source, &QAbstractItemModel::columnsInserted, this, &AlarmSortModel::onReset),
            connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                    &AlarmSortModel::onAboutToReset),
            connect(source, &QAbstractItemModel::columnsRemoved, this, &AlarmSortModel::onReset),
            connect(source, &QAbstractItemModel::columnsAboutToBeMoved, this,
                    &AlarmSortModel::onAboutToReset),
            connect(source, &QAbstractItemModel::columnsMoved, this, &AlarmSortModel::onReset),
            connect(source, &QAbstractItemModel::headerDataChanged, this,
                    &QAbstractItemModel::headerDataChanged),
        };
    }
    sortAll();
    endResetModel();
}

QModelIndex AlarmSortModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex AlarmSortModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

QModelIndex AlarmSortModel::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

int AlarmSortModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int AlarmSortModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return sourceModel()->columnCount();
}

bool AlarmSortModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_rows.isEmpty();
}

QModelIndex AlarmSortModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.model() != this ||
        proxyIndex.row() >= m_rows.size())
        return QModelIndex();
    return sourceModel()->index(m_rows.at(proxyIndex.row()), proxyIndex.column());
}

QModelIndex AlarmSortModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid() || sourceIndex.model() != sourceModel())
        return QModelIndex();
    const int row = m_rows.positionOf(sourceIndex.row());
    return row < 0 ? QModelIndex() : createIndex(row, sourceIndex.column());
}

QVariant AlarmSortModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return QVariant();
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= m_rows.size())
            return QVariant();
        section = m_rows.at(section);
    }
    return sourceModel()->headerData(section, orientation, role);
}

void AlarmSortModel::sort(int column, Qt::SortOrder order)
{
    if (column == m_sortColumn && order == m_order)
        return;
    m_sortColumn = column;
    m_order = order;
    tellRowsChanged();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QVector<int> saved = persistentSourceRows();
    // Equal keys keep the order they were shown in, as the operator last saw them.
    sortAll(FromShownOrder);
    remapPersistent(saved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The comparison of Qt's sort proxies with their default settings: numbers and times by
// value, everything else as case-sensitive text; no value sorts after every value.
bool AlarmSortModel::keyLess(const QVariant &left, const QVariant &right) const
{
    if (left.userType() == QMetaType::QString && right.userType() == QMetaType::QString) {
        // The common case (the table holds texts), compared without copies.
        return static_cast<const QString *>(left.constData())
                   ->compare(*static_cast<const QString *>(right.constData()), Qt::CaseSensitive) < 0;
    }
    if (left.userType() == QMetaType::UnknownType)
        return false;
    if (right.userType() == QMetaType::UnknownType)
        return true;
    switch (left.userType()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return left.toLongLong() < right.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return left.toULongLong() < right.toULongLong();
    case QMetaType::Float:
    case QMetaType::Double:
        return left.toDouble() < right.toDouble();
    case QMetaType::QChar:
        return left.toChar() < right.toChar();
    case QMetaType::QDate:
        return left.toDate() < right.toDate();
    case QMetaType::QTime:
        return left.toTime() < right.toTime();
    case QMetaType::QDateTime:
        return left.toDateTime() < right.toDateTime();
    default:
        return left.toString().compare(right.toString(), Qt::CaseSensitive) < 0;
    }
}

QVariant AlarmSortModel::readKey(int sourceRow) const
{
    return sourceModel()->index(sourceRow, m_sortColumn).data(Qt::DisplayRole);
}

void AlarmSortModel::readKeys()
{
    const int rows = sourceModel() && m_sortColumn >= 0 ? sourceModel()->rowCount() : 0;
    m_keys.resize(rows);
    for (int row = 0; row < rows; ++row)
        m_keys[row] = readKey(row);
}

bool AlarmSortModel::before(int a, int b) const
{
    if (m_sortColumn < 0)
        return a < b;
    return m_order == Qt::AscendingOrder ? keyLess(key(a), key(b)) : keyLess(key(b), key(a));
}

int AlarmSortModel::upperBound(int sourceRow, int skip) const
{
    const bool sorted = m_sortColumn >= 0;
    const QVariant rowKey = sorted ? key(sourceRow) : QVariant();
    auto goesBefore = [&](int other) {
        if (!sorted)
            return sourceRow < other;
        return m_order == Qt::AscendingOrder ? keyLess(rowKey, key(other)) : keyLess(key(other), rowKey);
    };
    // The skipped row, still in its place, counts as the row behind it: so the search runs
    // over the rows as they are, and the place found is told among the others.
    const int skipped = skip >= 0 ? m_rows.at(skip) : -1;
    const int behindSkipped = skip >= 0 && skip + 1 < m_rows.size() ? m_rows.at(skip + 1) : -1;
    const int place = m_rows.firstWhere([&](int other) {
        if (other == skipped)
            return behindSkipped < 0 || goesBefore(behindSkipped);
        return goesBefore(other);
    });
    return skip >= 0 && place > skip ? place - 1 : place;
}

bool AlarmSortModel::outOfPlace(int proxyRow) const
{
    const int sourceRow = m_rows.at(proxyRow);
    if (proxyRow > 0 && before(sourceRow, m_rows.at(proxyRow - 1)))
        return true;
    return proxyRow + 1 < m_rows.size() && before(m_rows.at(proxyRow + 1), sourceRow);
}

void AlarmSortModel::sortRows(QVector<int> &sourceRows) const
{
    std::sort(sourceRows.begin(), sourceRows.end());
    if (m_sortColumn < 0 || sourceRows.size() < 2)
        return;
    QVector<QVariant> keys(sourceRows.size());
    for (int i = 0; i < sourceRows.size(); ++i)
        keys[i] = key(sourceRows.at(i));
    const auto goesBefore = [&](int a, int b) {
        return m_order == Qt::AscendingOrder ? keyLess(keys.at(a), keys.at(b))
                                             : keyLess(keys.at(b), keys.at(a));
    };
    // New rows come in the order of the list, often in the order of the key as well (a
    // flood's rows share their state): those cost a comparison each, not a sort.
    int inOrder = 1;
    while (inOrder < keys.size() && !goesBefore(inOrder, inOrder - 1))
        ++inOrder;
    if (inOrder == keys.size())
        return;
    // Positions in the ascending source rows: a stable sort of them keeps equal keys in
    // source order.
    QVector<int> order(sourceRows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), goesBefore);
    const QVector<int> ascending = sourceRows;
    for (int i = 0; i < order.size(); ++i)
        sourceRows[i] = ascending.at(order.at(i));
}

// Sorted new rows go in as Qt's sort proxies put them: the first row of a block after
// every row not behind it, the next rows of the block with it for as long as they are
// not behind the row found there.
QVector<AlarmSortModel::Block> AlarmSortModel::placeRows(const QVector<int> &sortedRows) const
{
    return placeRows(sortedRows, m_rows.size(), [this](int place) { return m_rows.at(place); });
}

QVector<AlarmSortModel::Block> AlarmSortModel::placeRows(const QVector<int> &sortedRows, int count,
                                                         const std::function<int(int)> &rowAt) const
{
    QVector<Block> blocks;
    int low = 0;
    int next = 0;
    while (next < sortedRows.size()) {
        Block block;
        const int first = sortedRows.at(next++);
        block.rows.append(first);
        int high = count - 1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            if (before(first, rowAt(middle)))
                high = middle - 1;
            else
                low = middle + 1;
        }
        block.at = low;
        if (low >= count) {
            while (next < sortedRows.size())
                block.rows.append(sortedRows.at(next++));
        } else {
            const int there = rowAt(low);
            while (next < sortedRows.size() && !before(there, sortedRows.at(next)))
                block.rows.append(sortedRows.at(next++));
        }
        blocks.append(block);
    }
    return blocks;
}

QVector<int> AlarmSortModel::merged(const QVector<int> &staying, const QVector<Block> &blocks)
{
    QVector<int> order;
    order.reserve(staying.size());
    int taken = 0;
    for (const Block &block : blocks) {
        while (taken < block.at)
            order.append(staying.at(taken++));
        order += block.rows;
    }
    while (taken < staying.size())
        order.append(staying.at(taken++));
    return order;
}

void AlarmSortModel::sortAll(Start start)
{
    readKeys();
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    QVector<int> order;
    if (start == FromShownOrder && m_rows.size() == rows && m_sortColumn >= 0) {
        order = m_rows.toVector();
    } else {
        order.resize(rows);
        std::iota(order.begin(), order.end(), 0);
    }
    if (m_sortColumn >= 0 && rows > 1) {
        const QVector<QVariant> &keys = m_keys;
        if (m_order == Qt::AscendingOrder)
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return keyLess(keys.at(a), keys.at(b)); });
        else
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return keyLess(keys.at(b), keys.at(a)); });
    }
    m_rows.assign(order);
}

QVector<int> AlarmSortModel::persistentSourceRows() const
{
    const QModelIndexList indexes = persistentIndexList();
    QVector<int> rows;
    rows.reserve(indexes.size());
    for (const QModelIndex &index : indexes)
        rows.append(index.row() < m_rows.size() ? m_rows.at(index.row()) : -1);
    return rows;
}

void AlarmSortModel::remapPersistent(const QVector<int> &sourceRows)
{
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (int i = 0; i < from.size(); ++i) {
        const int row = m_rows.positionOf(sourceRows.value(i, -1));
        to.append(row < 0 ? QModelIndex() : createIndex(row, from.at(i).column()));
    }
    changePersistentIndexList(from, to);
}

// Rows that only change places are told to the views as a change of the rows between
// the first and the last that moved: a view repaints the rows of those it shows, where a
// move or a new layout has a tree view lay out every row of the list again. Persistent
// indexes (current row, selection) follow their rows. A selection of several rows is held
// as ranges, which a quiet change would stretch over other rows: when persistent indexes
// on more than one row reach into the changed rows, the change is told as what it is.
bool AlarmSortModel::quietReorderKeepsPersistent(int low, int high) const
{
    int first = std::numeric_limits<int>::max();
    int last = -1;
    for (const QModelIndex &index : persistentIndexList()) {
        first = std::min(first, index.row());
        last = std::max(last, index.row());
    }
    return first >= last || high < first || low > last;
}

// A tree view goes through every row of a change it is told (tens of ms at plant size):
// the changes of one pass of the event loop are told as one, when control is back there,
// or before rows come, go or are laid out anew.
void AlarmSortModel::emitRowsChanged(int low, int high)
{
    if (m_changedLow < 0)
        QMetaObject::invokeMethod(this, &AlarmSortModel::tellRowsChanged, Qt::QueuedConnection);
    m_changedLow = m_changedLow < 0 ? low : std::min(m_changedLow, low);
    m_changedHigh = std::max(m_changedHigh, high);
}

void AlarmSortModel::tellRowsChanged()
{
    if (m_changedLow < 0)
        return;
    const int low = m_changedLow;
    const int high = std::min(m_changedHigh, m_rows.size() - 1);
    m_changedLow = -1;
    m_changedHigh = -1;
    if (low <= high)
        emit dataChanged(index(low, 0), index(high, columnCount() - 1));
}

void AlarmSortModel::reposition(int sourceRow)
{
    const int from = m_rows.positionOf(sourceRow);
    if (from < 0)
        return;
    // A row still in order among its neighbours stays where it is.
    const int to = outOfPlace(from) ? upperBound(sourceRow, from) : from;
    if (to == from)
        return;
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    const bool quiet = quietReorderKeepsPersistent(low, high);
    QVector<int> saved;
    if (quiet) {
        saved = persistentSourceRows();
    } else {
        tellRowsChanged();
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    }
    m_rows.remove(from);
    m_rows.insert(to, {sourceRow});
    if (!quiet) {
        endMoveRows();
        return;
    }
    remapPersistent(saved);
    emitRowsChanged(low, high);
}

// Several rows changed their keys at once: they leave the order and go back in, each after
// the rows whose keys equal its own, in one new order.
// Several rows changed their keys at once: they leave the order and go back in, each after
// the rows whose keys equal its own, in one new order. Their new places are found among the
// rows that stay without a copy of those, so that a few rows cost little in a long list.
void AlarmSortModel::resortRows(const QVector<int> &sourceRows)
{
    using Place = QPair<int, int>; // place shown, source row
    QVector<Place> leaving;
    leaving.reserve(sourceRows.size());
    for (int sourceRow : sourceRows) {
        const int place = m_rows.positionOf(sourceRow);
        if (place >= 0)
            leaving.append({place, sourceRow});
    }
    std::sort(leaving.begin(), leaving.end());
    leaving.erase(std::unique(leaving.begin(), leaving.end()), leaving.end());
    const int moving = leaving.size();
    // The rows that stay, told by their places among themselves: before the j-th leaving
    // row stay its place less j rows.
    QVector<int> stayingBefore(moving);
    QVector<int> rows(moving);
    for (int j = 0; j < moving; ++j) {
        stayingBefore[j] = leaving.at(j).first - j;
        rows[j] = leaving.at(j).second;
    }
    const auto stayingAt = [&](int rank) {
        const int passed =
            int(std::upper_bound(stayingBefore.begin(), stayingBefore.end(), rank) - stayingBefore.begin());
        return m_rows.at(rank + passed);
    };
    sortRows(rows);
    const QVector<Block> blocks = placeRows(rows, m_rows.size() - moving, stayingAt);
    QVector<Place> arriving;
    arriving.reserve(moving);
    for (const Block &block : blocks) {
        for (int sourceRow : block.rows)
            arriving.append({block.at + arriving.size(), sourceRow});
    }
    // The rows shown change from the first place where the two orders differ to the last:
    // outside, both hold the same staying rows and the same rows back in the same places.
    int first = 0;
    while (first < moving && leaving.at(first) == arriving.at(first))
        ++first;
    if (first == moving)
        return;
    int last = moving - 1;
    while (leaving.at(last) == arriving.at(last))
        --last;
    const int low = std::min(leaving.at(first).first, arriving.at(first).first);
    const int high = std::max(leaving.at(last).first, arriving.at(last).first);

    const bool quiet = quietReorderKeepsPersistent(low, high);
    if (!quiet) {
        tellRowsChanged();
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    const QVector<int> saved = persistentSourceRows();
    // Many rows at once: one flat copy costs less than taking each out and putting it back.
    if (moving > m_rows.size() / 64) {
        const QVector<int> shown = m_rows.toVector();
        QVector<int> staying;
        staying.reserve(shown.size() - moving);
        int next = 0;
        for (int place = 0; place < shown.size(); ++place) {
            if (next < moving && leaving.at(next).first == place)
                ++next;
            else
                staying.append(shown.at(place));
        }
        m_rows.assign(merged(staying, blocks));
    } else {
        for (int j = moving - 1; j >= 0; --j)
            m_rows.remove(leaving.at(j).first);
        for (const Place &place : qAsConst(arriving))
            m_rows.insert(place.first, {place.second});
    }
    remapPersistent(saved);
    if (quiet)
        emitRowsChanged(low, high);
    else
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void AlarmSortModel::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                   const QVector<int> &roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid())
        return;
    const int first = topLeft.row();
    const int last = bottomRight.row();
    const bool orderMayChange = m_sortColumn >= topLeft.column() && m_sortColumn <= bottomRight.column() &&
                                (roles.isEmpty() || roles.contains(Qt::DisplayRole));
    // Only rows whose key changed can leave their place; the others of the span stay in
    // order among themselves.
    QVector<int> moving;
    if (orderMayChange) {
        for (int row = first; row <= last && row < m_keys.size(); ++row) {
            QVariant now = readKey(row);
            if (now == m_keys.at(row))
                continue;
            m_keys[row] = std::move(now);
            moving.append(row);
        }
    }
    if (m_oneStep)
        return; // the new layout repaints every row
    moving.erase(
        std::remove_if(moving.begin(), moving.end(), [this](int row) { return !m_rows.contains(row); }),
        moving.end());
    if (moving.size() == 1) {
        reposition(moving.first());
    } else if (moving.size() > 1) {
        // When every changed row is still in order among its neighbours nothing moves;
        // otherwise all of them leave the order and go back in, in one new order.
        bool anyOutOfPlace = false;
        for (int row : qAsConst(moving))
            anyOutOfPlace = anyOutOfPlace || outOfPlace(m_rows.positionOf(row));
        if (anyOutOfPlace)
            resortRows(moving);
    }
    int low = -1;
    int high = -1;
    for (int row = first; row <= last; ++row) {
        const int proxyRow = m_rows.positionOf(row);
        if (proxyRow < 0)
            continue;
        low = low < 0 ? proxyRow : std::min(low, proxyRow);
        high = std::max(high, proxyRow);
    }
    if (low >= 0)
        emit dataChanged(index(low, topLeft.column()), index(high, bottomRight.column()), roles);
}

void AlarmSortModel::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    if (m_sortColumn >= 0) {
        m_keys.insert(first, count, QVariant());
        for (int row = first; row <= last; ++row)
            m_keys[row] = readKey(row);
    }
    m_rows.sourceRowsInserted(first, count);
    if (m_oneStep) {
        for (int &sourceRow : m_waiting) {
            if (sourceRow >= first)
                sourceRow += count;
        }
        for (int row = first; row <= last; ++row)
            m_waiting.append(row);
        return;
    }
    QVector<int> rows(count);
    std::iota(rows.begin(), rows.end(), first);
    sortRows(rows);
    const QVector<Block> blocks = placeRows(rows);
    tellRowsChanged();
    // From the back, so that the places found stay right.
    for (int i = blocks.size() - 1; i >= 0; --i) {
        const Block &block = blocks.at(i);
        beginInsertRows(QModelIndex(), block.at, block.at + block.rows.size() - 1);
        m_rows.insert(block.at, block.rows);
        endInsertRows();
    }
}

void AlarmSortModel::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || m_oneStep)
        return;
    QVector<int> proxyRows;
    for (int row = first; row <= last; ++row) {
        const int proxyRow = m_rows.positionOf(row);
        if (proxyRow >= 0)
            proxyRows.append(proxyRow);
    }
    std::sort(proxyRows.begin(), proxyRows.end());
    tellRowsChanged();
    int runs = proxyRows.isEmpty() ? 0 : 1;
    for (int i = 1; i < proxyRows.size(); ++i)
        runs += proxyRows.at(i) != proxyRows.at(i - 1) + 1 ? 1 : 0;
    if (runs > MaxRemovalRuns) {
        removeAsNewLayout(proxyRows);
        return;
    }
    // From the bottom up, in runs of neighbouring rows.
    int end = proxyRows.size() - 1;
    while (end >= 0) {
        int start = end;
        while (start > 0 && proxyRows.at(start - 1) == proxyRows.at(start) - 1)
            --start;
        beginRemoveRows(QModelIndex(), proxyRows.at(start), proxyRows.at(end));
        m_rows.remove(proxyRows.at(start), end - start + 1);
        endRemoveRows();
        end = start - 1;
    }
}

// Rows that leave scattered over the order (a flood's, sorted among the others) would be a
// removal each, and every view handles each on its own; a tree view lays out all its rows
// after one removal as after a new layout, so many go as one new layout. The current row,
// the selection and the rows that stay keep their order.
void AlarmSortModel::removeAsNewLayout(const QVector<int> &proxyRows)
{
    emit layoutAboutToBeChanged();
    const QVector<int> saved = persistentSourceRows();
    const QVector<int> shown = m_rows.toVector();
    QVector<int> staying;
    staying.reserve(shown.size() - proxyRows.size());
    int next = 0;
    for (int place = 0; place < shown.size(); ++place) {
        if (next < proxyRows.size() && proxyRows.at(next) == place)
            ++next;
        else
            staying.append(shown.at(place));
    }
    m_rows.assign(staying);
    remapPersistent(saved);
    emit layoutChanged();
}

void AlarmSortModel::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    // Taken rows leave quietly here inside a one-step change; otherwise they are gone already.
    m_rows.sourceRowsRemoved(first, count);
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [first, last](int row) { return row >= first && row <= last; }),
                    m_waiting.end());
    for (int &sourceRow : m_waiting) {
        if (sourceRow > last)
            sourceRow -= count;
    }
    if (m_sortColumn >= 0)
        m_keys.remove(first, count);
}

void AlarmSortModel::changeSourceInOneStep(const std::function<void()> &change)
{
    if (m_oneStep) {
        change();
        return;
    }
    tellRowsChanged();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    saveLayout();
    m_oneStep = true;
    m_waiting.clear();
    change();
    m_oneStep = false;
    sortRows(m_waiting);
    const QVector<Block> blocks = placeRows(m_waiting);
    m_waiting.clear();
    m_rows.assign(merged(m_rows.toVector(), blocks));
    restoreLayout();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void AlarmSortModel::saveLayout()
{
    m_layoutSaved = persistentIndexList();
    m_layoutSavedSource.clear();
    for (const QModelIndex &index : qAsConst(m_layoutSaved))
        m_layoutSavedSource.append(QPersistentModelIndex(mapToSource(index)));
}

void AlarmSortModel::onLayoutAboutToBeChanged()
{
    tellRowsChanged();
    emit layoutAboutToBeChanged();
    saveLayout();
}

void AlarmSortModel::onLayoutChanged()
{
    sortAll();
    restoreLayout();
    emit layoutChanged();
}

void AlarmSortModel::restoreLayout()
{
    QModelIndexList to;
    to.reserve(m_layoutSaved.size());
    for (const QPersistentModelIndex &source : qAsConst(m_layoutSavedSource))
        to.append(mapFromSource(source));
    changePersistentIndexList(m_layoutSaved, to);
    m_layoutSaved.clear();
    m_layoutSavedSource.clear();
}

void AlarmSortModel::onAboutToReset()
{
    tellRowsChanged();
    beginResetModel();
}

void AlarmSortModel::onReset()
{
    sortAll();
    endResetModel();
}
