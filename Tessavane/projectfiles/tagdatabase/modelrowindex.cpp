#include "modelrowindex.h"

#include <QStandardItemModel>

namespace {

// Position of an item in model order: (top-level row, child row or -1).
QPair<int, int> orderOf(const QStandardItem *item)
{
    const QStandardItem *parent = item->parent();
    if (!parent)
        return {item->row(), -1};
    return {parent->row(), item->row()};
}

} // namespace

ModelRowIndex::ModelRowIndex(QStandardItemModel *model, Level level, int idColumn, int nameColumn,
                             QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_level(level)
    , m_idColumn(idColumn)
    , m_nameColumn(nameColumn)
{
    connect(model, &QAbstractItemModel::rowsInserted, this, &ModelRowIndex::onRowsInserted);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ModelRowIndex::onRowsAboutToBeRemoved);
    connect(model, &QAbstractItemModel::dataChanged, this, &ModelRowIndex::onDataChanged);
    connect(model, &QAbstractItemModel::columnsInserted, this, &ModelRowIndex::onColumnsChanged);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ModelRowIndex::onColumnsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &ModelRowIndex::onReset);
    connect(model, &QAbstractItemModel::rowsMoved, this, &ModelRowIndex::markStale);
    connect(model, &QAbstractItemModel::columnsMoved, this, &ModelRowIndex::markStale);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ModelRowIndex::markStale);
    rebuild();
}

const ModelRowIndex::Entry *ModelRowIndex::firstById(int id) const
{
    ensureFresh();
    const auto it = m_byId.constFind(id);
    return it == m_byId.constEnd() ? nullptr : &it->first();
}

const ModelRowIndex::Entry *ModelRowIndex::firstByIdText(int id) const
{
    ensureFresh();
    const auto it = m_byId.constFind(id);
    if (it == m_byId.constEnd())
        return nullptr;
    for (const Entry &entry : *it) {
        if (entry.exactId)
            return &entry;
    }
    return nullptr;
}

const ModelRowIndex::Entry *ModelRowIndex::firstByName(const QString &name) const
{
    ensureFresh();
    const auto it = m_byName.constFind(name);
    return it == m_byName.constEnd() ? nullptr : &it->first();
}

QStandardItem *ModelRowIndex::cell(const Entry *entry, int column) const
{
    if (!entry)
        return nullptr;
    const QStandardItem *anchor = entry->anchor;
    if (QStandardItem *parent = anchor->parent())
        return parent->child(anchor->row(), column);
    return m_model->item(anchor->row(), column);
}

bool ModelRowIndex::isOurLevel(const QModelIndex &parent) const
{
    if (m_level == TopLevel)
        return !parent.isValid();
    return parent.isValid() && parent.column() == 0 && !parent.parent().isValid();
}

// Calls f(rowParent, row) for each row of our level among the given rows,
// including the child rows of top-level rows that arrive or leave whole.
template <typename F>
void ModelRowIndex::forRowsUnder(const QModelIndex &parent, int first, int last, F f) const
{
    if (isOurLevel(parent)) {
        QStandardItem *rowParent = parent.isValid() ? m_model->itemFromIndex(parent) : nullptr;
        for (int row = first; row <= last; ++row)
            f(rowParent, row);
        return;
    }
    if (m_level == ChildLevel && !parent.isValid()) {
        for (int top = first; top <= last; ++top) {
            QStandardItem *topItem = m_model->item(top, 0);
            if (!topItem)
                continue;
            for (int row = 0; row < topItem->rowCount(); ++row)
                f(topItem, row);
        }
    }
}

void ModelRowIndex::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (!m_stale)
        forRowsUnder(parent, first, last,
                     [this](QStandardItem *rowParent, int row) { addRow(rowParent, row); });
}

void ModelRowIndex::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (!m_stale)
        forRowsUnder(parent, first, last,
                     [this](QStandardItem *rowParent, int row) { removeRow(rowParent, row); });
}

void ModelRowIndex::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                  const QVector<int> &roles)
{
    if (m_stale || !isOurLevel(topLeft.parent()))
        return;
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole))
        return;
    for (int column : {m_idColumn, m_nameColumn}) {
        if (column >= 0 && topLeft.column() <= column && column <= bottomRight.column()) {
            markStale();
            return;
        }
    }
}

void ModelRowIndex::onColumnsChanged(const QModelIndex &parent, int first, int /*last*/)
{
    // Only a shift of a key column under existing rows matters; a child table
    // gets its columns with its first row, before it has rows.
    if (m_stale || !isOurLevel(parent) || first > qMax(m_idColumn, m_nameColumn))
        return;
    if (m_model->rowCount(parent) > 0)
        markStale();
}

void ModelRowIndex::onReset()
{
    m_byId.clear();
    m_byName.clear();
    m_stale = false;
}

ModelRowIndex::Entry ModelRowIndex::entryOf(QStandardItem *rowParent, int row) const
{
    auto cellAt = [&](int column) -> QStandardItem * {
        if (column < 0)
            return nullptr;
        return rowParent ? rowParent->child(row, column) : m_model->item(row, column);
    };
    Entry entry;
    QStandardItem *idItem = cellAt(m_idColumn);
    QStandardItem *nameItem = cellAt(m_nameColumn);
    entry.anchor = idItem ? idItem : nameItem;
    if (idItem) {
        const QString text = idItem->text();
        entry.hasId = true;
        entry.id = text.toInt();
        entry.exactId = text == QString::number(entry.id);
    }
    if (nameItem) {
        entry.hasName = true;
        entry.name = nameItem->text();
    }
    return entry;
}

void ModelRowIndex::addRow(QStandardItem *rowParent, int row)
{
    const Entry entry = entryOf(rowParent, row);
    if (entry.hasId)
        insertInOrder(m_byId[entry.id], entry);
    if (entry.hasName)
        insertInOrder(m_byName[entry.name], entry);
}

void ModelRowIndex::removeRow(QStandardItem *rowParent, int row)
{
    const Entry entry = entryOf(rowParent, row);
    if (entry.hasId)
        removeFrom(m_byId, entry.id, entry.anchor);
    if (entry.hasName)
        removeFrom(m_byName, entry.name, entry.anchor);
}

void ModelRowIndex::insertInOrder(Bucket &bucket, const Entry &entry)
{
    // Appends are the rule: compare from the back, usually against nothing.
    int at = bucket.size();
    if (at > 0) {
        const QPair<int, int> order = orderOf(entry.anchor);
        while (at > 0 && order < orderOf(bucket.at(at - 1).anchor))
            --at;
    }
    bucket.insert(at, entry);
}

template <typename Key>
void ModelRowIndex::removeFrom(QHash<Key, Bucket> &hash, const Key &key, const QStandardItem *anchor)
{
    auto it = hash.find(key);
    if (it == hash.end())
        return;
    for (int i = 0; i < it->size(); ++i) {
        if (it->at(i).anchor == anchor) {
            it->remove(i);
            break;
        }
    }
    if (it->isEmpty())
        hash.erase(it);
}

void ModelRowIndex::ensureFresh() const
{
    if (m_stale)
        const_cast<ModelRowIndex *>(this)->rebuild();
}

void ModelRowIndex::rebuild()
{
    m_byId.clear();
    m_byName.clear();
    m_stale = false;
    const int topRows = m_model->rowCount();
    for (int top = 0; top < topRows; ++top) {
        if (m_level == TopLevel) {
            addRow(nullptr, top);
            continue;
        }
        QStandardItem *topItem = m_model->item(top, 0);
        if (!topItem)
            continue;
        for (int row = 0; row < topItem->rowCount(); ++row)
            addRow(topItem, row);
    }
}
