/*
 * Maps the ids and names of a model level to row positions. Appended rows pass through add into
 * m_byId and m_byName, while model signals that may move rows or alter keys merely set m_stale.
 * The next look-up then goes through ensureFresh to rebuild, which reads all rows again. Appends
 * to a stale index are skipped because that rebuild covers them. Name keys point at strings held
 * by the records or by m_cellTexts, so keys and texts must be dropped together.
 */
#include "modelrowindex.h"

#include "projectfiles/tagdatabase/tagdatabaseitemmodel.h"

#include <utility>

ModelRowIndex::ModelRowIndex(TagDatabaseItemModel *model, Level level, int idColumn, int nameColumn,
                             Keys keys, Building building, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_level(level)
    , m_idColumn(idColumn)
    , m_nameColumn(nameColumn)
    , m_byIdKept(idColumn >= 0 && (keys & ById))
    , m_byNameKept(nameColumn >= 0 && (keys & ByName))
    , m_building(building)
    , m_stale(building == OnFirstLookUp)
{
    // rowsInserted is left out on purpose: the owner reports new rows through rowAppended, and
    // going stale here would cost a full rebuild after each append.
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ModelRowIndex::markStale);
    connect(model, &QAbstractItemModel::rowsMoved, this, &ModelRowIndex::markStale);
    connect(model, &QAbstractItemModel::columnsInserted, this, &ModelRowIndex::onColumnsInserted);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ModelRowIndex::markStale);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ModelRowIndex::markStale);
    connect(model, &QAbstractItemModel::dataChanged, this, &ModelRowIndex::onDataChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &ModelRowIndex::onReset);
}

void ModelRowIndex::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // Top-level cells have an invalid parent and child cells a valid one; a change on the other
    // level cannot touch these keys.
    const bool ourLevel = (m_level == TopLevel) == !topLeft.parent().isValid();
    if (!ourLevel)
        return;
    for (int column : {m_idColumn, m_nameColumn}) {
        // An edit of columns 1 to 3 concerns a key column 2 but not 5. A column of -1 is not kept
        // and is passed over.
        if (column >= 0 && column >= topLeft.column() && column <= bottomRight.column())
            m_stale = true;
    }
}

// A model grows its columns with its first row after a clear: with no rows
// and for columns past the keys' there is nothing to read again.
void ModelRowIndex::onColumnsInserted(const QModelIndex &, int first, int)
{
    if (m_model->topRowCount() == 0)
        return;
    // Columns from first on shift right: an insertion at 2 leaves key column 1 in place, but
    // column 2 now shows other cells.
    if ((m_idColumn >= 0 && m_idColumn >= first) || (m_nameColumn >= 0 && m_nameColumn >= first))
        m_stale = true;
}

void ModelRowIndex::clearKeys()
{
    m_byId.clear();
    m_exactBehind.clear();
    m_byName.clear();
    // Swapping with an empty vector also frees the memory. The tables go first because their name
    // entries point into these texts.
    std::vector<QString>().swap(m_cellTexts);
}

void ModelRowIndex::onReset()
{
    clearKeys();
    // An index built on first need goes back to waiting for a look-up; the other kind starts empty
    // and current, ready for appends.
    m_stale = m_building == OnFirstLookUp;
}

void ModelRowIndex::reserve(int rows)
{
    // The rebuild frees the tables before filling them, so room made now would be lost.
    if (m_stale)
        return;
    if (m_byIdKept)
        m_byId.reserve(size_t(rows));
    if (m_byNameKept)
        m_byName.reserve(size_t(rows));
}

void ModelRowIndex::rowAppended(int topRow, int childRow)
{
    if (!m_stale)
        add(topRow, childRow);
}

void ModelRowIndex::rowAppended(int topRow, int childRow, int id, const QString &name)
{
    // The id cell shows the plain number, so with an id column the id is both present and exact.
    if (!m_stale)
        add(topRow, childRow, id, m_idColumn >= 0, m_idColumn >= 0, name);
}

namespace {

// Model order: a child row comes after its top-level row and before the next.
bool before(const ModelRowIndex::Entry &a, const ModelRowIndex::Entry &b)
{
    return a.topRow != b.topRow ? a.topRow < b.topRow : a.childRow < b.childRow;
}

// The row of an entry, without its name: a name slot's name is its key.
void placeRow(ModelRowIndex::Entry &slot, const ModelRowIndex::Entry &entry)
{
    slot.topRow = entry.topRow;
    slot.childRow = entry.childRow;
    slot.id = entry.id;
    slot.hasId = entry.hasId;
    slot.exactId = entry.exactId;
}

// Keeps entry in its key's slot when it comes first in model order; a new
// key's slot holds no row yet.
void keepFirst(ModelRowIndex::Entry &first, const ModelRowIndex::Entry &entry)
{
    if (first.topRow < 0 || before(entry, first))
        first = entry;
}

} // namespace

// Keeps the first row for an id and, when that row's text is not exact, the first exact row behind
// it. With "007" in row 0 and "7" in row 3, firstById(7) finds row 0 and firstByIdText(7) finds
// row 3.
void ModelRowIndex::addById(const Entry &entry)
{
    Entry &first = m_byId.slot(entry.id);
    if (first.topRow < 0) {
        first = entry;
        return;
    }
    if (before(entry, first)) {
        const Entry previous = std::exchange(first, entry);
        // An exact newcomer answers both look-ups, so the entry behind it goes. Otherwise the
        // displaced row takes that place if it was exact; if neither is exact, an entry already
        // there stays right.
        if (first.exactId)
            m_exactBehind.remove(first.id);
        else if (previous.exactId)
            m_exactBehind.insert(first.id, previous);
        return;
    }
    if (!first.exactId && entry.exactId)
        keepFirst(m_exactBehind[entry.id], entry);
}

// name: the text of the row's name cell, held by its record or by the index.
void ModelRowIndex::add(int topRow, int childRow, int id, bool hasId, bool exactId, const QString &name)
{
    Entry entry;
    entry.topRow = topRow;
    entry.childRow = childRow;
    entry.id = id;
    entry.hasId = hasId;
    entry.exactId = exactId;
    if (m_nameColumn >= 0)
        entry.name = RowKeyText(name);
    if (m_byNameKept) {
        Entry &first = m_byName.slot(name);
        if (first.topRow < 0 || before(entry, first))
            placeRow(first, entry);
    }
    if (hasId && m_byIdKept)
        addById(entry);
}

void ModelRowIndex::add(int topRow, int childRow)
{
    // The keys are read from the cells: the row must be one the model shows.
    m_model->announceAppended();
    int id = 0;
    bool hasId = false;
    bool exactId = false;
    if (m_idColumn >= 0) {
        const QModelIndex idCell = m_model->cell(topRow, childRow, m_idColumn);
        if (idCell.isValid()) {
            const QString text = idCell.data().toString();
            // Text that is no number reads as 0, so an empty id cell is found under id 0, though
            // not as exact.
            id = text.toInt();
            hasId = true;
            exactId = text == QString::number(id);
        }
    }
    if (m_nameColumn < 0) {
        add(topRow, childRow, id, hasId, exactId, QString());
        return;
    }
    const QModelIndex nameCell = m_model->cell(topRow, childRow, m_nameColumn);
    // A row without a name cell is left out of the id table too.
    if (!nameCell.isValid())
        return;
    // Stored before add, as the entry points at the text's data. Growth of the vector moves the
    // QString objects but not that data, so earlier entries stay valid.
    m_cellTexts.push_back(nameCell.data().toString());
    add(topRow, childRow, id, hasId, exactId, m_cellTexts.back());
}

void ModelRowIndex::rebuild()
{
    m_model->announceAppended();
    clearKeys();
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

// The result points into the index's own tables; a later append, reset or rebuild can invalidate
// it.
const ModelRowIndex::Entry *ModelRowIndex::firstByIdText(int id) const
{
    ensureFresh();
    const Entry *first = m_byId.find(id);
    if (!first || first->exactId)
        return first;
    const auto exact = m_exactBehind.constFind(id);
    return exact == m_exactBehind.constEnd() ? nullptr : &*exact;
}

QModelIndex ModelRowIndex::cell(const Entry *entry, int column) const
{
    return entry ? m_model->cell(entry->topRow, entry->childRow, column) : QModelIndex();
}
