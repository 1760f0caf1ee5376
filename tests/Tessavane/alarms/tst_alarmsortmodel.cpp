#include "alarms/alarmfiltermodel.h"
#include "alarms/alarmsortmodel.h"

#include <QAbstractItemModelTester>
#include <QHash>
#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <QtTest>

#include <functional>

// The sorted alarm list: a filter model under a sorting model must show the rows in the
// order Qt's sort proxy shows them (the order the alarm lists always had), after every
// kind of change of the table.
namespace {

using Step = std::function<void(QStandardItemModel &, AlarmFilterModel &, AlarmSortModel &)>;

// Column 0: the key the lists sort by; column 1: a unique name that tells the rows apart.
QList<QStandardItem *> row(const QString &key, const QString &name)
{
    return {new QStandardItem(key), new QStandardItem(name)};
}

QStandardItem *byName(QStandardItemModel &table, const QString &name)
{
    const QList<QStandardItem *> found = table.findItems(name, Qt::MatchExactly, 1);
    return found.isEmpty() ? nullptr : table.item(found.first()->row(), 0);
}

Step setKey(const QString &name, const QString &key)
{
    return [=](QStandardItemModel &table, AlarmFilterModel &, AlarmSortModel &) {
        byName(table, name)->setText(key);
    };
}

Step insertAt(int at, const QList<QPair<QString, QString>> &rows)
{
    return [=](QStandardItemModel &table, AlarmFilterModel &, AlarmSortModel &) {
        if (rows.size() == 1) {
            table.insertRow(at, row(rows.first().first, rows.first().second));
            return;
        }
        // As the live table takes a list: empty rows first, filled quietly, one change notice.
        table.insertRows(at, rows.size());
        {
            const QSignalBlocker quiet(&table);
            for (int i = 0; i < rows.size(); ++i) {
                table.setItem(at + i, 0, new QStandardItem(rows.at(i).first));
                table.setItem(at + i, 1, new QStandardItem(rows.at(i).second));
            }
        }
        emit table.dataChanged(table.index(at, 0), table.index(at + rows.size() - 1, 1));
    };
}

Step removeRows(int at, int count)
{
    return [=](QStandardItemModel &table, AlarmFilterModel &, AlarmSortModel &) {
        table.removeRows(at, count);
    };
}

Step filter(int column, const QString &text)
{
    // As the alarm list sets it; the rows are judged again in slices, here all at once.
    return [=](QStandardItemModel &, AlarmFilterModel &model, AlarmSortModel &) {
        model.setFilterColumn(column);
        model.setFilterRegExp(text);
        model.finishFilterPass();
    };
}

Step filterColumnOnly(int column)
{
    return [=](QStandardItemModel &, AlarmFilterModel &model, AlarmSortModel &) {
        model.setFilterColumn(column);
    };
}

QStringList names(const QAbstractItemModel &model)
{
    QStringList shown;
    for (int r = 0; r < model.rowCount(); ++r)
        shown << model.index(r, 1).data().toString();
    return shown;
}

} // namespace

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(QList<Step>)
using SortSteps = QList<QPair<int, Qt::SortOrder>>;
Q_DECLARE_METATYPE(SortSteps)

class TstAlarmSortModel : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheOrderOfTheSortProxy_data();
    void keepsTheOrderOfTheSortProxy();
    void selectionFollowsMovedRows_data();
    void selectionFollowsMovedRows();
    void movedRowsLayNoRowsOut();
    void sortColumnAndOrderChange();
    void sortChangeKeepsShownOrderOfTies_data();
    void sortChangeKeepsShownOrderOfTies();
    void churnKeepsTheOrderOfTheSortProxy_data();
    void churnKeepsTheOrderOfTheSortProxy();
};

void TstAlarmSortModel::keepsTheOrderOfTheSortProxy_data()
{
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QList<Step>>("steps");
    using Rows = QList<QPair<QString, QString>>;
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        const char *o = order == Qt::AscendingOrder ? "ascending" : "descending";
        QTest::addRow("%s: a change moves a row down", o) << order << QList<Step>{setKey("n1", "z")};
        QTest::addRow("%s: a change moves a row up", o) << order << QList<Step>{setKey("n6", "0")};
        QTest::addRow("%s: a change to an equal key", o) << order << QList<Step>{setKey("n1", "b")};
        QTest::addRow("%s: a change that keeps the key's place", o)
            << order << QList<Step>{setKey("n5", "cc")};
        QTest::addRow("%s: changes back and forth", o)
            << order
            << QList<Step>{setKey("n3", "a"), setKey("n3", "b"), setKey("n0", "d"), setKey("n0", "b")};
        QTest::addRow("%s: one row inserted among equals", o)
            << order << QList<Step>{insertAt(2, Rows{{"b", "x"}})};
        QTest::addRow("%s: a block appended", o)
            << order << QList<Step>{insertAt(7, Rows{{"c", "x1"}, {"a", "x2"}, {"b", "x3"}, {"e", "x4"}})};
        QTest::addRow("%s: a block of many in the middle", o) << order
                                                              << QList<Step>{insertAt(3, Rows{{"c", "x1"},
                                                                                              {"a", "x2"},
                                                                                              {"b", "x3"},
                                                                                              {"e", "x4"},
                                                                                              {"b", "x5"},
                                                                                              {"d", "x6"},
                                                                                              {"a", "x7"},
                                                                                              {"c", "x8"},
                                                                                              {"b", "x9"},
                                                                                              {"f", "x10"}})};
        QTest::addRow("%s: rows removed", o) << order << QList<Step>{removeRows(5, 1), removeRows(1, 3)};
        QTest::addRow("%s: insert after a change, then remove", o)
            << order
            << QList<Step>{setKey("n2", "a"), insertAt(0, Rows{{"a", "x"}}), removeRows(2, 2),
                           setKey("x", "c")};
        QTest::addRow("%s: a row stops passing the filter", o)
            << order << QList<Step>{filter(0, "^[ab]"), setKey("n1", "c")};
        QTest::addRow("%s: a row starts passing the filter", o)
            << order << QList<Step>{filter(0, "^[ab]"), setKey("n2", "b"), setKey("n5", "a")};
        QTest::addRow("%s: filter column change takes effect with the text", o)
            << order
            << QList<Step>{filter(0, "a"), filterColumnOnly(1), setKey("n4", "c"), filter(1, "n[1-4]"),
                           filter(1, QString())};
        QTest::addRow("%s: removals while filtered", o)
            << order
            << QList<Step>{filter(0, "b"), removeRows(0, 2), insertAt(1, Rows{{"b", "x"}, {"a", "y"}})};
    }
}

void TstAlarmSortModel::keepsTheOrderOfTheSortProxy()
{
    QFETCH(Qt::SortOrder, order);
    QFETCH(QList<Step>, steps);
    QStandardItemModel table(0, 2);
    const QStringList keys{"b", "a", "c", "b", "a", "d", "b"}; // names n0..n6
    for (int i = 0; i < keys.size(); ++i)
        table.appendRow(row(keys.at(i), QStringLiteral("n%1").arg(i)));

    // The order the lists had: Qt's sort proxy filtering and sorting the table.
    QSortFilterProxyModel expected;
    expected.setSourceModel(&table);
    expected.sort(0, order);
    // The lists now: the filter model under the sorting model.
    AlarmFilterModel filtered(nullptr, AlarmFilterModel::AllColumns);
    filtered.setSourceModel(&table);
    AlarmSortModel sorted;
    sorted.setSourceModel(&filtered);
    sorted.sort(0, order);
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(names(sorted), names(expected));

    for (int i = 0; i < steps.size(); ++i) {
        steps.at(i)(table, filtered, sorted);
        // The same filter on the reference (the table is shared): the column the filter judged
        // all rows by, with its text. Rows changed since a column change alone keep their
        // verdict under both columns in these steps.
        if (filtered.judgedColumn() >= 0 && expected.filterKeyColumn() != filtered.judgedColumn())
            expected.setFilterKeyColumn(filtered.judgedColumn());
        if (expected.filterRegExp() != filtered.filterRegExp())
            expected.setFilterRegExp(filtered.filterRegExp());
        QVERIFY2(names(sorted) == names(expected),
                 qPrintable(QStringLiteral("after step %1: %2 instead of %3")
                                .arg(i)
                                .arg(names(sorted).join(','), names(expected).join(','))));
        for (int r = 0; r < sorted.rowCount(); ++r)
            QCOMPARE(sorted.mapFromSource(sorted.mapToSource(sorted.index(r, 1))).row(), r);
    }
}

// The operator's selection and current row stay on the alarms while rows move. Rows that
// only change places are told as a change of the rows they pass (views repaint them, no
// move or new layout), unless a selection of several rows reaches into them: its ranges
// follow the rows only through a move.
void TstAlarmSortModel::selectionFollowsMovedRows_data()
{
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<QStringList>("changes"); // name, new key, ...
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("quiet");
    // Keys a..e on n0..n4, sorted by key.
    QTest::newRow("one row, moved") << 1 << 1 << QStringList{"n1", "z"} << QStringList{"n1"} << true;
    QTest::newRow("one row, others pass it") << 2 << 2 << QStringList{"n0", "z"} << QStringList{"n2"} << true;
    QTest::newRow("several rows, change apart")
        << 0 << 1 << QStringList{"n4", "c0"} << QStringList{"n0", "n1"} << true;
    QTest::newRow("several rows, one leaves them")
        << 1 << 3 << QStringList{"n2", "z"} << QStringList{"n1", "n2", "n3"} << false;
    QTest::newRow("several rows, several keys at once")
        << 1 << 3 << QStringList{"n2", "z", "n4", "a0"} << QStringList{"n1", "n2", "n3"} << false;
    QTest::newRow("one row, several keys at once")
        << 2 << 2 << QStringList{"n0", "z", "n4", "a0"} << QStringList{"n2"} << true;
}

void TstAlarmSortModel::selectionFollowsMovedRows()
{
    QFETCH(int, selectFrom);
    QFETCH(int, selectTo);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, selected);
    QFETCH(bool, quiet);
    QStandardItemModel table(0, 2);
    const QStringList keys{"a", "b", "c", "d", "e"};
    for (int i = 0; i < keys.size(); ++i)
        table.appendRow(row(keys.at(i), QStringLiteral("n%1").arg(i)));
    AlarmSortModel sorted;
    sorted.setSourceModel(&table);
    sorted.sort(0, Qt::AscendingOrder);
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QItemSelectionModel selection(&sorted);
    selection.setCurrentIndex(sorted.index(selectFrom, 0), QItemSelectionModel::NoUpdate);
    selection.select(QItemSelection(sorted.index(selectFrom, 0), sorted.index(selectTo, 1)),
                     QItemSelectionModel::ClearAndSelect);
    const QString current = sorted.index(selectFrom, 1).data().toString();
    QSignalSpy moved(&sorted, &QAbstractItemModel::rowsMoved);
    QSignalSpy layouts(&sorted, &QAbstractItemModel::layoutChanged);

    if (changes.size() == 2) {
        byName(table, changes.at(0))->setText(changes.at(1));
    } else {
        // As the live table takes a list: the keys change quietly, one change notice.
        {
            const QSignalBlocker hush(&table);
            for (int i = 0; i < changes.size(); i += 2)
                byName(table, changes.at(i))->setText(changes.at(i + 1));
        }
        emit table.dataChanged(table.index(0, 0), table.index(table.rowCount() - 1, 1));
    }

    QCOMPARE(moved.count() + layouts.count() == 0, quiet);
    QCOMPARE(selection.currentIndex().sibling(selection.currentIndex().row(), 1).data().toString(), current);
    QStringList names;
    for (const QModelIndex &index : selection.selectedRows(1))
        names.append(index.data().toString());
    names.sort();
    QCOMPARE(names, selected);
    for (int r = 1; r < sorted.rowCount(); ++r)
        QVERIFY(sorted.index(r - 1, 0).data().toString() <= sorted.index(r, 0).data().toString());

    // A row apart from the selection goes: the selected rows shift with it.
    QString apart;
    for (int i = 0; apart.isEmpty() || selected.contains(apart); ++i)
        apart = QStringLiteral("n%1").arg(i);
    table.removeRow(table.findItems(apart, Qt::MatchExactly, 1).first()->row());
    QCOMPARE(selection.currentIndex().sibling(selection.currentIndex().row(), 1).data().toString(), current);
}

namespace {
// Counts the layouts of every row the tree view does.
class CountingTreeView : public QTreeView
{
public:
    int layouts = 0;
    void doItemsLayout() override
    {
        ++layouts;
        QTreeView::doItemsLayout();
    }
};
} // namespace

// At plant size a tree view lays out every row of the list in one piece (tens of ms at
// 100 000 rows): rows that change places under a changed alarm must not make it do so.
void TstAlarmSortModel::movedRowsLayNoRowsOut()
{
    const int rows = 20000;
    QStandardItemModel table(0, 2);
    for (int i = 0; i < rows; ++i)
        table.appendRow(
            row(QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("n%1").arg(i)));
    AlarmSortModel sorted;
    sorted.setSourceModel(&table);
    sorted.sort(0, Qt::AscendingOrder);
    CountingTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&sorted);
    view.selectionModel()->setCurrentIndex(sorted.index(10, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.visualRect(sorted.index(0, 0)); // a layout still due is done now
    const int before = view.layouts;

    byName(table, QStringLiteral("n5"))->setText(QStringLiteral("z")); // one row, to the bottom
    {
        const QSignalBlocker hush(&table); // several at once, as a list comes
        byName(table, QStringLiteral("n7"))->setText(QStringLiteral("k15000a"));
        byName(table, QStringLiteral("n19000"))->setText(QStringLiteral("a"));
    }
    emit table.dataChanged(table.index(0, 0), table.index(rows - 1, 1));
    QCoreApplication::processEvents();
    view.visualRect(sorted.index(0, 0));

    QCOMPARE(view.layouts, before);
    QCOMPARE(sorted.index(0, 1).data().toString(), QStringLiteral("n19000"));
    QCOMPARE(sorted.index(rows - 1, 1).data().toString(), QStringLiteral("n5"));
    QCOMPARE(view.currentIndex().sibling(view.currentIndex().row(), 1).data().toString(),
             QStringLiteral("n10"));
    const QModelIndex moved =
        sorted.match(sorted.index(0, 1), Qt::DisplayRole, QStringLiteral("n7"), 1, Qt::MatchExactly).value(0);
    QCOMPARE(sorted.index(moved.row() - 1, 1).data().toString(), QStringLiteral("n15000"));
}

void TstAlarmSortModel::sortColumnAndOrderChange()
{
    QStandardItemModel table(0, 2);
    table.appendRow(row("b", "n2"));
    table.appendRow(row("a", "n3"));
    table.appendRow(row("c", "n1"));
    AlarmSortModel sorted;
    sorted.setSourceModel(&table);
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(names(sorted), (QStringList{"n2", "n3", "n1"})); // unsorted: the table's order
    sorted.sort(0, Qt::AscendingOrder);
    QCOMPARE(names(sorted), (QStringList{"n3", "n2", "n1"}));
    sorted.sort(1, Qt::DescendingOrder);
    QCOMPARE(names(sorted), (QStringList{"n3", "n2", "n1"}));
    sorted.sort(1, Qt::AscendingOrder);
    QCOMPARE(names(sorted), (QStringList{"n1", "n2", "n3"}));
    // Changing a column the list is not sorted by moves nothing.
    table.item(0, 0)->setText("zz");
    QCOMPARE(names(sorted), (QStringList{"n1", "n2", "n3"}));
    sorted.sort(-1);
    QCOMPARE(names(sorted), (QStringList{"n2", "n3", "n1"}));
    QCOMPARE(sorted.headerData(0, Qt::Horizontal), table.headerData(0, Qt::Horizontal));
}

void TstAlarmSortModel::sortChangeKeepsShownOrderOfTies_data()
{
    QTest::addColumn<SortSteps>("steps");
    QTest::addColumn<QStringList>("shown");
    // Table: (b, n0), (a, n1), (b, n2), (a, n3); column 1 tells the rows apart.
    const auto up = Qt::AscendingOrder;
    const auto down = Qt::DescendingOrder;
    QTest::newRow("by key from the table's order")
        << SortSteps{{0, up}} << QStringList{"n1", "n3", "n0", "n2"};
    QTest::newRow("by key after names downwards")
        << SortSteps{{1, down}, {0, up}} << QStringList{"n3", "n1", "n2", "n0"};
    QTest::newRow("direction turned: ties keep their order")
        << SortSteps{{1, down}, {0, up}, {0, down}} << QStringList{"n2", "n0", "n3", "n1"};
    QTest::newRow("unsorted in between: the table's order again")
        << SortSteps{{1, down}, {-1, up}, {0, up}} << QStringList{"n1", "n3", "n0", "n2"};
}

// A new sort column or direction keeps alarms with equal keys in the order the operator
// saw them, not in the order they arrived.
void TstAlarmSortModel::sortChangeKeepsShownOrderOfTies()
{
    QFETCH(SortSteps, steps);
    QFETCH(QStringList, shown);
    QStandardItemModel table(0, 2);
    const QStringList keys{"b", "a", "b", "a"};
    for (int i = 0; i < keys.size(); ++i)
        table.appendRow(row(keys.at(i), QStringLiteral("n%1").arg(i)));
    AlarmSortModel sorted;
    sorted.setSourceModel(&table);
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const auto &step : steps)
        sorted.sort(step.first, step.second);
    QCOMPARE(names(sorted), shown);
    for (int r = 0; r < sorted.rowCount(); ++r)
        QCOMPARE(sorted.mapFromSource(sorted.mapToSource(sorted.index(r, 1))).row(), r);
}

namespace {
enum class Churn
{
    OneRowAtATime, // each change told on its own
    RowsAtOnce,    // a run of neighbouring rows changed quietly, told in one notice
    Mixed          // those, and rows coming and going, singly and in runs
};

// A table of alarms under churn, seen through the sorting model and through Qt's sort proxy,
// each with the operator's current row and selection.
class ChurnedTable
{
public:
    ChurnedTable(quint32 seed, int rows, int keys, Qt::SortOrder order)
        : m_random(seed)
        , m_keys(keys)
    {
        for (int i = 0; i < rows; ++i)
            m_table.appendRow(row(randomKey(), newName()));
        sorted.setSourceModel(&m_table);
        sorted.sort(0, order);
        reference.setSourceModel(&m_table);
        reference.sort(0, order);
    }

    // The same rows current and selected in both.
    void select(int firstRow, int lastRow)
    {
        for (QAbstractItemModel *model :
             {static_cast<QAbstractItemModel *>(&sorted), static_cast<QAbstractItemModel *>(&reference)}) {
            QItemSelectionModel &selection = model == &sorted ? sortedSelection : referenceSelection;
            const QModelIndex first = sourceIndexOf(model, m_table.index(firstRow, 0));
            selection.setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            for (int r = firstRow; r <= lastRow; ++r)
                selection.select(sourceIndexOf(model, m_table.index(r, 0)),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    void churn(Churn kind, int changes)
    {
        for (int i = 0; i < changes; ++i) {
            const int pick = kind == Churn::Mixed           ? m_random.bounded(6)
                             : kind == Churn::OneRowAtATime ? 0
                                                            : 1;
            switch (pick) {
            case 0:
                setKey(m_random.bounded(m_table.rowCount()), randomKey());
                break;
            case 1:
                changeRun(1 + m_random.bounded(std::min(300, m_table.rowCount())));
                break;
            case 2:
                m_table.insertRow(m_random.bounded(m_table.rowCount() + 1), row(randomKey(), newName()));
                break;
            case 3:
                insertRun(2 + m_random.bounded(200));
                break;
            default:
                removeUnselected(1 + m_random.bounded(pick == 4 ? 1 : 150));
                break;
            }
        }
    }

    // The rows as shown before a pass: what the rows that keep their keys through it are
    // judged against.
    void notePass()
    {
        m_before.clear();
        m_keyChanged.clear();
        for (int r = 0; r < sorted.rowCount(); ++r) {
            m_before << sorted.index(r, 1).data().toString();
        }
    }

    // Qt's sort proxy moves every row a notice names, its key changed or not, and so puts a
    // row told changed with its key kept after the rows of equal keys; the sorted list leaves
    // such a row where the operator saw it. So with runs told at once the order is judged
    // by that rule: in key order, and the rows that kept their keys in the order they had.
    QString orderByTheRule() const
    {
        const int direction = sorted.sortOrder() == Qt::AscendingOrder ? 1 : -1;
        QHash<QString, int> place;
        for (int r = 0; r < sorted.rowCount(); ++r) {
            place.insert(sorted.index(r, 1).data().toString(), r);
            if (r > 0 && direction * QString::compare(sorted.index(r - 1, 0).data().toString(),
                                                      sorted.index(r, 0).data().toString()) >
                             0)
                return QStringLiteral("row %1 out of key order").arg(r);
        }
        int last = -1;
        for (const QString &name : m_before) {
            const auto it = place.constFind(name);
            if (it == place.constEnd() || m_keyChanged.contains(name))
                continue;
            if (*it < last)
                return QStringLiteral("%1, its key kept, moved before a row it followed").arg(name);
            last = *it;
        }
        return QString();
    }

    QString shownDifference(bool byTheRule = false) const
    {
        if (sorted.rowCount() != reference.rowCount())
            return QStringLiteral("%1 rows instead of %2").arg(sorted.rowCount()).arg(reference.rowCount());
        if (byTheRule) {
            const QString why = orderByTheRule();
            if (!why.isEmpty())
                return why;
        }
        for (int r = 0; r < sorted.rowCount(); ++r) {
            const QString name = sorted.index(r, 1).data().toString();
            if (!byTheRule && name != reference.index(r, 1).data().toString())
                return QStringLiteral("row %1: %2 instead of %3")
                    .arg(r)
                    .arg(name, reference.index(r, 1).data().toString());
            if (sorted.mapFromSource(sorted.mapToSource(sorted.index(r, 1))).row() != r)
                return QStringLiteral("row %1 maps to another row").arg(r);
        }
        if (nameOf(sortedSelection.currentIndex()) != nameOf(referenceSelection.currentIndex()))
            return QStringLiteral("current %1 instead of %2")
                .arg(nameOf(sortedSelection.currentIndex()), nameOf(referenceSelection.currentIndex()));
        if (selectedNames(sortedSelection) != selectedNames(referenceSelection))
            return QStringLiteral("selected %1 instead of %2")
                .arg(selectedNames(sortedSelection).join(','), selectedNames(referenceSelection).join(','));
        return QString();
    }

    AlarmSortModel sorted;
    QSortFilterProxyModel reference;
    QItemSelectionModel sortedSelection{&sorted};
    QItemSelectionModel referenceSelection{&reference};

private:
    static QModelIndex sourceIndexOf(QAbstractItemModel *model, const QModelIndex &source)
    {
        return static_cast<QAbstractProxyModel *>(model)->mapFromSource(source);
    }
    static QString nameOf(const QModelIndex &index)
    {
        return index.sibling(index.row(), 1).data().toString();
    }
    static QStringList selectedNames(const QItemSelectionModel &selection)
    {
        QStringList names;
        for (const QModelIndex &index : selection.selectedRows(1))
            names.append(index.data().toString());
        names.sort();
        return names;
    }

    // A row given another key, even if only for a while, may go after its equals.
    void setKey(int row, const QString &key)
    {
        QStandardItem *item = m_table.item(row, 0);
        if (item->text() != key)
            m_keyChanged.insert(m_table.item(row, 1)->text());
        item->setText(key);
    }

    QString randomKey()
    {
        return QStringLiteral("k%1").arg(m_random.bounded(m_keys), 4, 10, QLatin1Char('0'));
    }
    QString newName() { return QStringLiteral("r%1").arg(m_named++); }

    // A run of rows is told changed as the live table tells a list's changes: quietly, then
    // one notice over the run.
    void changeRun(int count)
    {
        const int first = m_random.bounded(m_table.rowCount() - count + 1);
        {
            const QSignalBlocker quiet(&m_table);
            // A list rewrites a run of rows: some keep their key, others tie with theirs
            // or with their neighbours'.
            for (int r = first; r < first + count; ++r) {
                if (m_random.bounded(3) != 0)
                    setKey(r, randomKey());
            }
        }
        emit m_table.dataChanged(m_table.index(first, 0), m_table.index(first + count - 1, 0));
    }

    void insertRun(int count)
    {
        const int first = m_random.bounded(m_table.rowCount() + 1);
        m_table.insertRows(first, count);
        {
            const QSignalBlocker quiet(&m_table);
            for (int r = first; r < first + count; ++r) {
                m_table.setItem(r, 0, new QStandardItem(randomKey()));
                m_table.setItem(r, 1, new QStandardItem(newName()));
            }
        }
        emit m_table.dataChanged(m_table.index(first, 0), m_table.index(first + count - 1, 1));
    }

    // Rows the operator has not selected go; the views' answer to a selected row leaving is
    // not what is compared here.
    void removeUnselected(int count)
    {
        count = std::min(count, m_table.rowCount() / 2);
        const int first = m_random.bounded(m_table.rowCount() - count + 1);
        const QModelIndexList held = sortedSelection.selectedRows(0) << sortedSelection.currentIndex();
        for (const QModelIndex &index : held) {
            const int sourceRow = sorted.mapToSource(index).row();
            if (sourceRow >= first && sourceRow < first + count)
                return;
        }
        m_table.removeRows(first, count);
    }

    QStringList m_before;
    QSet<QString> m_keyChanged; // rows given another key since notePass
    QRandomGenerator m_random;
    int m_keys;
    int m_named = 0;
    QStandardItemModel m_table{0, 2};
};
} // namespace

Q_DECLARE_METATYPE(Churn)

void TstAlarmSortModel::churnKeepsTheOrderOfTheSortProxy_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("keys"); // few keys: many ties, rows moving far
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<Churn>("kind");
    QTest::addColumn<int>("changes");  // per pass
    QTest::addColumn<int>("selected"); // rows selected
    const auto up = Qt::AscendingOrder;
    const auto down = Qt::DescendingOrder;
    QTest::newRow("one row at a time, few keys") << 1u << 3000 << 3 << up << Churn::OneRowAtATime << 60 << 1;
    QTest::newRow("one row at a time, many keys")
        << 2u << 3000 << 800 << down << Churn::OneRowAtATime << 60 << 1;
    QTest::newRow("one row at a time, a selection of several")
        << 3u << 2000 << 4 << up << Churn::OneRowAtATime << 40 << 3;
    QTest::newRow("rows at once") << 4u << 3000 << 4 << down << Churn::RowsAtOnce << 6 << 1;
    QTest::newRow("rows at once, a selection of several")
        << 5u << 2000 << 50 << up << Churn::RowsAtOnce << 6 << 3;
    QTest::newRow("rows coming and going") << 6u << 2500 << 5 << up << Churn::Mixed << 12 << 1;
    QTest::newRow("rows coming and going, descending")
        << 7u << 2500 << 300 << down << Churn::Mixed << 12 << 2;
}

// At plant size the lists churn: many alarms change state, come and go, again and again.
// Whatever way the changes arrive, the rows show in the order of Qt's sort proxy after every
// pass (runs told at once: in key order, the rows that kept their keys where they were), and
// the current row and selection stay on the same alarms.
void TstAlarmSortModel::churnKeepsTheOrderOfTheSortProxy()
{
    QFETCH(quint32, seed);
    QFETCH(int, rows);
    QFETCH(int, keys);
    QFETCH(Qt::SortOrder, order);
    QFETCH(Churn, kind);
    QFETCH(int, changes);
    QFETCH(int, selected);
    ChurnedTable table(seed, rows, keys, order);
    table.select(rows / 3, rows / 3 + selected - 1);
    QCOMPARE(table.shownDifference(), QString());
    // Runs told at once hold rows told changed with their keys kept.
    const bool byTheRule = kind != Churn::OneRowAtATime;
    for (int pass = 0; pass < 40; ++pass) {
        table.notePass();
        table.churn(kind, changes);
        QVERIFY2(table.shownDifference(byTheRule).isEmpty(),
                 qPrintable(QStringLiteral("pass %1: %2").arg(pass).arg(table.shownDifference(byTheRule))));
    }
    QCoreApplication::processEvents(); // the rows told changed reach nobody but the views
}

QTEST_MAIN(TstAlarmSortModel)
#include "tst_alarmsortmodel.moc"
