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
    if (parent.isValid() || row < 0 || row >= m_proxyToSource.size() || column < 0 || column >= columnCount())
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
    return parent.isValid() ? 0 : m_proxyToSource.size();
}

int AlarmSortModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return sourceModel()->columnCount();
}

bool AlarmSortModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_proxyToSource.isEmpty();
}

QModelIndex AlarmSortModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.model() != this ||
        proxyIndex.row() >= m_proxyToSource.size())
        return QModelIndex();
    return sourceModel()->index(m_proxyToSource.at(proxyIndex.row()), proxyIndex.column());
}

QModelIndex AlarmSortModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid() || sourceIndex.model() != sourceModel())
        return QModelIndex();
    rebuildSourceToProxy();
    const int row = m_sourceToProxy.value(sourceIndex.row(), -1);
    return row < 0 ? QModelIndex() : createIndex(row, sourceIndex.column());
}

QVariant AlarmSortModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return QVariant();
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= m_proxyToSource.size())
            return QVariant();
        section = m_proxyToSource.at(section);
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

QVariant AlarmSortModel::key(int sourceRow) const
{
    return m_keys.at(sourceRow);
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
    const int count = m_proxyToSource.size() - (skip >= 0 ? 1 : 0);
    auto at = [&](int i) {
        return m_proxyToSource.at(skip >= 0 && i >= skip ? i + 1 : i);
    };
    const bool sorted = m_sortColumn >= 0;
    const QVariant rowKey = sorted ? key(sourceRow) : QVariant();
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const int other = at(middle);
        bool goesBefore;
        if (!sorted)
            goesBefore = sourceRow < other;
        else if (m_order == Qt::AscendingOrder)
            goesBefore = keyLess(rowKey, key(other));
        else
            goesBefore = keyLess(key(other), rowKey);
        if (goesBefore)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

bool AlarmSortModel::outOfPlace(int proxyRow) const
{
    const int sourceRow = m_proxyToSource.at(proxyRow);
    if (proxyRow > 0 && before(sourceRow, m_proxyToSource.at(proxyRow - 1)))
        return true;
    return proxyRow + 1 < m_proxyToSource.size() && before(m_proxyToSource.at(proxyRow + 1), sourceRow);
}

void AlarmSortModel::sortRows(QVector<int> &sourceRows) const
{
    std::sort(sourceRows.begin(), sourceRows.end());
    if (m_sortColumn < 0 || sourceRows.size() < 2)
        return;
    QVector<QVariant> keys(sourceRows.size());
    for (int i = 0; i < sourceRows.size(); ++i)
        keys[i] = key(sourceRows.at(i));
    // Positions in the ascending source rows: a stable sort of them keeps equal keys in
    // source order.
    QVector<int> order(sourceRows.size());
    std::iota(order.begin(), order.end(), 0);
    if (m_order == Qt::AscendingOrder)
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keyLess(keys.at(a), keys.at(b)); });
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keyLess(keys.at(b), keys.at(a)); });
    const QVector<int> ascending = sourceRows;
    for (int i = 0; i < order.size(); ++i)
        sourceRows[i] = ascending.at(order.at(i));
}

// Sorted new rows go in as Qt's sort proxies put them: the first row of a block after
// every row not behind it, the next rows of the block with it for as long as they are
// not behind the row found there.
QVector<AlarmSortModel::Block> AlarmSortModel::placeRows(const QVector<int> &sortedRows) const
{
    QVector<Block> blocks;
    int low = 0;
    int next = 0;
    while (next < sortedRows.size()) {
        Block block;
        const int first = sortedRows.at(next++);
        block.rows.append(first);
        int high = m_proxyToSource.size() - 1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            if (before(first, m_proxyToSource.at(middle)))
                high = middle - 1;
            else
                low = middle + 1;
        }
        block.at = low;
        if (low >= m_proxyToSource.size()) {
            while (next < sortedRows.size())
                block.rows.append(sortedRows.at(next++));
        } else {
            const int there = m_proxyToSource.at(low);
            while (next < sortedRows.size() && !before(there, sortedRows.at(next)))
                block.rows.append(sortedRows.at(next++));
        }
        blocks.append(block);
    }
    return blocks;
}

void AlarmSortModel::sortAll(Start start)
{
    readKeys();
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    if (start != FromShownOrder || m_proxyToSource.size() != rows || m_sortColumn < 0) {
        m_proxyToSource.resize(rows);
        std::iota(m_proxyToSource.begin(), m_proxyToSource.end(), 0);
    }
    if (m_sortColumn >= 0 && rows > 1) {
        const QVector<QVariant> &keys = m_keys;
        if (m_order == Qt::AscendingOrder)
            std::stable_sort(m_proxyToSource.begin(), m_proxyToSource.end(),
                             [&](int a, int b) { return keyLess(keys.at(a), keys.at(b)); });
        else
            std::stable_sort(m_proxyToSource.begin(), m_proxyToSource.end(),
                             [&](int a, int b) { return keyLess(keys.at(b), keys.at(a)); });
    }
    m_sourceToProxyValid = false;
    rebuildSourceToProxy();
}

void AlarmSortModel::rebuildSourceToProxy() const
{
    if (m_sourceToProxyValid)
        return;
    const int sourceRows = sourceModel() ? sourceModel()->rowCount() : 0;
    m_sourceToProxy.fill(-1, std::max(sourceRows, int(m_proxyToSource.size())));
    for (int row = 0; row < m_proxyToSource.size(); ++row)
        m_sourceToProxy[m_proxyToSource.at(row)] = row;
    m_sourceToProxyValid = true;
}

QVector<int> AlarmSortModel::persistentSourceRows() const
{
    const QModelIndexList indexes = persistentIndexList();
    QVector<int> rows;
    rows.reserve(indexes.size());
    for (const QModelIndex &index : indexes)
        rows.append(index.row() < m_proxyToSource.size() ? m_proxyToSource.at(index.row()) : -1);
    return rows;
}

void AlarmSortModel::remapPersistent(const QVector<int> &sourceRows)
{
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (int i = 0; i < from.size(); ++i) {
        const int row = sourceRows.value(i, -1) >= 0 ? m_sourceToProxy.value(sourceRows.at(i), -1) : -1;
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
    const int high = std::min(m_changedHigh, int(m_proxyToSource.size()) - 1);
    m_changedLow = -1;
    m_changedHigh = -1;
    if (low <= high)
        emit dataChanged(index(low, 0), index(high, columnCount() - 1));
}

void AlarmSortModel::reposition(int sourceRow)
{
    rebuildSourceToProxy();
    const int from = m_sourceToProxy.value(sourceRow, -1);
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
    auto begin = m_proxyToSource.begin();
    if (to > from)
        std::rotate(begin + from, begin + from + 1, begin + to + 1);
    else
        std::rotate(begin + to, begin + from, begin + from + 1);
    for (int row = low; row <= high; ++row)
        m_sourceToProxy[m_proxyToSource.at(row)] = row;
    if (!quiet) {
        endMoveRows();
        return;
    }
    remapPersistent(saved);
    emitRowsChanged(low, high);
}

// Several rows changed their keys at once: they leave the order and go back in, each after
// the rows whose keys equal its own, in one new order.
void AlarmSortModel::resortRows(const QVector<int> &sourceRows)
{
    rebuildSourceToProxy();
    QVector<char> moving(m_sourceToProxy.size(), 0);
    QVector<int> rows;
    rows.reserve(sourceRows.size());
    for (int sourceRow : sourceRows) {
        if (m_sourceToProxy.value(sourceRow, -1) >= 0 && !moving.at(sourceRow)) {
            moving[sourceRow] = 1;
            rows.append(sourceRow);
        }
    }
    QVector<int> staying;
    staying.reserve(m_proxyToSource.size() - rows.size());
    for (int sourceRow : qAsConst(m_proxyToSource)) {
        if (!moving.at(sourceRow))
            staying.append(sourceRow);
    }
    sortRows(rows);
    // The places are found among the staying rows.
    m_proxyToSource.swap(staying);
    const QVector<Block> blocks = placeRows(rows);
    m_proxyToSource.swap(staying);
    QVector<int> merged;
    merged.reserve(staying.size() + rows.size());
    int taken = 0;
    for (const Block &block : blocks) {
        while (taken < block.at)
            merged.append(staying.at(taken++));
        merged += block.rows;
    }
    while (taken < staying.size())
        merged.append(staying.at(taken++));
    showOrder(std::move(merged));
}

void AlarmSortModel::showOrder(QVector<int> order)
{
    rebuildSourceToProxy();
    const int rows = m_proxyToSource.size();
    int low = 0;
    while (low < rows && order.at(low) == m_proxyToSource.at(low))
        ++low;
    if (low == rows)
        return;
    int high = rows - 1;
    while (order.at(high) == m_proxyToSource.at(high))
        --high;
    const bool quiet = quietReorderKeepsPersistent(low, high);
    if (!quiet) {
        tellRowsChanged();
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    const QVector<int> saved = persistentSourceRows();
    m_proxyToSource = std::move(order);
    for (int row = low; row <= high; ++row)
        m_sourceToProxy[m_proxyToSource.at(row)] = row;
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
    rebuildSourceToProxy();
    moving.erase(std::remove_if(moving.begin(), moving.end(),
                                [this](int row) { return m_sourceToProxy.value(row, -1) < 0; }),
                 moving.end());
    if (moving.size() == 1) {
        reposition(moving.first());
    } else if (moving.size() > 1) {
        // When every changed row is still in order among its neighbours nothing moves;
        // otherwise all of them leave the order and go back in, in one new order.
        bool anyOutOfPlace = false;
        for (int row : qAsConst(moving))
            anyOutOfPlace = anyOutOfPlace || outOfPlace(m_sourceToProxy.at(row));
        if (anyOutOfPlace)
            resortRows(moving);
    }
    rebuildSourceToProxy();
    int low = -1;
    int high = -1;
    for (int row = first; row <= last; ++row) {
        const int proxyRow = m_sourceToProxy.value(row, -1);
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
    if (first < sourceModel()->rowCount() - count) {
        for (int &sourceRow : m_proxyToSource) {
            if (sourceRow >= first)
                sourceRow += count;
        }
    }
    m_sourceToProxyValid = false;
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
        m_proxyToSource.insert(block.at, block.rows.size(), 0);
        std::copy(block.rows.begin(), block.rows.end(), m_proxyToSource.begin() + block.at);
        m_sourceToProxyValid = false;
        endInsertRows();
    }
}

void AlarmSortModel::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || m_oneStep)
        return;
    rebuildSourceToProxy();
    QVector<int> proxyRows;
    for (int row = first; row <= last; ++row) {
        const int proxyRow = m_sourceToProxy.value(row, -1);
        if (proxyRow >= 0)
            proxyRows.append(proxyRow);
    }
    std::sort(proxyRows.begin(), proxyRows.end());
    tellRowsChanged();
    // From the bottom up, in runs of neighbouring rows.
    int end = proxyRows.size() - 1;
    while (end >= 0) {
        int start = end;
        while (start > 0 && proxyRows.at(start - 1) == proxyRows.at(start) - 1)
            --start;
        beginRemoveRows(QModelIndex(), proxyRows.at(start), proxyRows.at(end));
        m_proxyToSource.remove(proxyRows.at(start), end - start + 1);
        m_sourceToProxyValid = false;
        endRemoveRows();
        end = start - 1;
    }
}

void AlarmSortModel::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    auto renumber = [first, last, count](QVector<int> &rows) {
        // Taken rows leave quietly here inside a one-step change; otherwise they are gone already.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [first, last](int row) { return row >= first && row <= last; }),
                   rows.end());
        for (int &sourceRow : rows) {
            if (sourceRow > last)
                sourceRow -= count;
        }
    };
    renumber(m_proxyToSource);
    renumber(m_waiting);
    if (m_sortColumn >= 0)
        m_keys.remove(first, count);
    m_sourceToProxyValid = false;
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
    QVector<int> merged;
    merged.reserve(m_proxyToSource.size() + m_waiting.size());
    m_waiting.clear();
    int taken = 0;
    for (const Block &block : blocks) {
        while (taken < block.at)
            merged.append(m_proxyToSource.at(taken++));
        merged += block.rows;
    }
    while (taken < m_proxyToSource.size())
        merged.append(m_proxyToSource.at(taken++));
    m_proxyToSource = merged;
    m_sourceToProxyValid = false;
    rebuildSourceToProxy();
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
