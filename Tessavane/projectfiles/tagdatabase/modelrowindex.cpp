#include "modelrowindex.h"

#include "projectfiles/tagdatabase/tagdatabaseitemmodel.h"

ModelRowIndex::ModelRowIndex(TagDatabaseItemModel *model, Level level, int idColumn, int nameColumn,
                             QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_level(level)
    , m_idColumn(idColumn)
    , m_nameColumn(nameColumn)
{
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ModelRowIndex::markStale);
    connect(model, &QAbstractItemModel::rowsMoved, this, &ModelRowIndex::markStale);
    connect(model, &QAbstractItemModel::columnsInserted, this, &ModelRowIndex::markStale);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ModelRowIndex::markStale);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ModelRowIndex::markStale);
    connect(model, &QAbstractItemModel::dataChanged, this, &ModelRowIndex::onDataChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &ModelRowIndex::onReset);
}

void ModelRowIndex::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const bool ourLevel = (m_level == TopLevel) == !topLeft.parent().isValid();
    if (!ourLevel)
        return;
    for (int column : {m_idColumn, m_nameColumn}) {
        if (column >= 0 && column >= topLeft.column() && column <= bottomRight.column())
            m_stale = true;
    }
}

void ModelRowIndex::onReset()
{
    m_byId.clear();
    m_byName.clear();
    m_stale = false;
}

void ModelRowIndex::rowAppended(int topRow, int childRow)
{
    if (!m_stale)
        add(topRow, childRow);
}

void ModelRowIndex::insertInOrder(Bucket &bucket, const Entry &entry)
{
    auto before = [](const Entry &a, const Entry &b) {
        return a.topRow != b.topRow ? a.topRow < b.topRow : a.childRow < b.childRow;
    };
    int at = bucket.size();
    while (at > 0 && before(entry, bucket.at(at - 1)))
        --at;
    bucket.insert(at, entry);
}

void ModelRowIndex::add(int topRow, int childRow)
{
    Entry entry;
    entry.topRow = topRow;
    entry.childRow = childRow;
    if (m_idColumn >= 0) {
        const QModelIndex idCell = m_model->cell(topRow, childRow, m_idColumn);
        if (idCell.isValid()) {
            const QString text = idCell.data().toString();
            entry.id = text.toInt();
            entry.hasId = true;
            entry.exactId = text == QString::number(entry.id);
        }
    }
    if (m_nameColumn >= 0) {
        const QModelIndex nameCell = m_model->cell(topRow, childRow, m_nameColumn);
        if (!nameCell.isValid())
            return;
        entry.name = nameCell.data().toString();
        insertInOrder(m_byName[entry.name], entry);
    }
    if (entry.hasId)
        insertInOrder(m_byId[entry.id], entry);
}

void ModelRowIndex::rebuild()
{
    m_byId.clear();
    m_byName.clear();
    m_stale = false;
    for (int top = 0; top < m_model->topRowCount(); ++top) {
        if (m_level == TopLevel) {
            add(top, -1);
            continue;
        }
        for (int child = 0; child < m_model->childRowCount(top); ++child)
            add(top, child);
    }
}

void ModelRowIndex::ensureFresh() const
{
    if (m_stale)
        const_cast<ModelRowIndex *>(this)->rebuild();
}

const ModelRowIndex::Entry *ModelRowIndex::firstById(int id) const
{
    ensureFresh();
    const auto bucket = m_byId.constFind(id);
    return bucket == m_byId.constEnd() ? nullptr : &bucket->first();
}

const ModelRowIndex::Entry *ModelRowIndex::firstByIdText(int id) const
{
    ensureFresh();
    const auto bucket = m_byId.constFind(id);
    if (bucket == m_byId.constEnd())
        return nullptr;
    for (const Entry &entry : *bucket) {
        if (entry.exactId)
            return &entry;
    }
    return nullptr;
}

const ModelRowIndex::Entry *ModelRowIndex::firstByName(const QString &name) const
{
    ensureFresh();
    const auto bucket = m_byName.constFind(name);
    return bucket == m_byName.constEnd() ? nullptr : &bucket->first();
}

QModelIndex ModelRowIndex::cell(const Entry *entry, int column) const
{
    return entry ? m_model->cell(entry->topRow, entry->childRow, column) : QModelIndex();
}
