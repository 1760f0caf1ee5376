#include "widgets/kit/slicedfilterproxymodel.h"

#include "support/onestepperturn.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>

#include <QtTest>

#include <functional>

// A filter's first pass over a plant's rows runs in slices: it must come to the rows, order
// and filter Qt's own proxy gives in one pass, whatever happens to the source, the filter or
// the sort meanwhile, and no step may take more than a bounded number of rows.
namespace {

bool passes(const QAbstractItemModel *source, int row, const QModelIndex &parent, const QRegExp &expression)
{
    return source->index(row, 0, parent).data().toString().contains(expression);
}

class SlicedFilter : public SlicedFilterProxyModel
{
public:
    using SlicedFilterProxyModel::SlicedFilterProxyModel;
    mutable int judged = 0;
    mutable int compared = 0;

protected:
    bool acceptsRow(int row, const QModelIndex &parent) const override
    {
        ++judged;
        return passes(sourceModel(), row, parent, filterRegExp());
    }
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        ++compared;
        return SlicedFilterProxyModel::lessThan(left, right);
    }
};

class PlainFilter : public NumericSortProxyModel
{
public:
    using NumericSortProxyModel::NumericSortProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        return passes(sourceModel(), row, parent, filterRegExp());
    }
};

QStringList shown(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, 0).data().toString());
    return texts;
}

using Meanwhile = std::function<void(QStandardItemModel &, QSortFilterProxyModel &)>;

// Qt's setter on Qt's proxy, the sliced proxy's own on it.
void setExpression(QSortFilterProxyModel &proxy, const QString &pattern)
{
    if (auto *sliced = qobject_cast<SlicedFilterProxyModel *>(&proxy))
        sliced->setFilterRegExp(pattern);
    else
        proxy.setFilterRegExp(pattern);
}

// Rows named by a permutation of their numbers, as a plant's tags are in no order.
void fill(QStandardItemModel &source, int rows)
{
    source.setRowCount(rows);
    source.setColumnCount(2);
    for (int row = 0; row < rows; ++row) {
        source.setItem(row, new QStandardItem(QStringLiteral("tag%1").arg((row * 7919) % rows)));
        source.setItem(row, 1, new QStandardItem(QStringLiteral("channel")));
    }
}

// Work waiting in the event loop, as a paint or a timer's would: it posts itself again
// each time it runs, and counts the runs that find the proxy's pass part-done.
class LoopProbe
{
public:
    explicit LoopProbe(const SlicedFilterProxyModel &proxy)
        : m_proxy(proxy)
    {
        post();
    }
    void stop() { m_probing = false; }
    int runsWhilePending() const { return m_runs; }

private:
    void post()
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                if (m_proxy.isFilterPassPending())
                    ++m_runs;
                if (m_probing)
                    post();
            },
            Qt::QueuedConnection);
    }

    const SlicedFilterProxyModel &m_proxy;
    QObject m_context; // its posted runs go with it
    int m_runs = 0;
    bool m_probing = true;
};

// When the change comes: after the first pass of the loop, or, in a sorted pass, once
// the rows are being put in order, or once the first of them are shown.
enum class Moment
{
    Judging,
    Ordering,
    Showing,
};

} // namespace

Q_DECLARE_METATYPE(Meanwhile)
Q_DECLARE_METATYPE(Moment)

class TstSlicedFilterProxyModel : public QObject
{
    Q_OBJECT
private slots:
    void comesToTheOnePassResult_data();
    void comesToTheOnePassResult();
    void changeOfShownRowsComesInSlices_data();
    void changeOfShownRowsComesInSlices();
    void shortListKeepsSelectionThroughSort();
    void sortedStepsTellNothingOfRowsShown();
    void longListKeepsSelectionThroughSlicedSort_data();
    void longListKeepsSelectionThroughSlicedSort();
};

void TstSlicedFilterProxyModel::comesToTheOnePassResult_data()
{
    QTest::addColumn<bool>("sortedFirst"); // both proxies sorted before the pass starts
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<Meanwhile>("meanwhile"); // done to both models once the pass is under way
    const Meanwhile nothing = [](QStandardItemModel &, QSortFilterProxyModel &) {
    };
    const Meanwhile sorted = [](QStandardItemModel &, QSortFilterProxyModel &proxy) {
        proxy.sort(0, Qt::DescendingOrder);
    };
    const Meanwhile newFilter = [](QStandardItemModel &, QSortFilterProxyModel &proxy) {
        setExpression(proxy, QStringLiteral("7"));
    };
    const Meanwhile rowsComeBefore = [](QStandardItemModel &source, QSortFilterProxyModel &) {
        source.insertRows(0, 3);
        for (int row = 0; row < 3; ++row)
            source.setItem(row, new QStandardItem(QStringLiteral("new%1").arg(row)));
    };
    const Meanwhile rowsGoBefore = [](QStandardItemModel &source, QSortFilterProxyModel &) {
        source.removeRows(10, 700);
    };
    const Meanwhile rowsGoAcross = [](QStandardItemModel &source, QSortFilterProxyModel &) {
        source.removeRows(300, 2000);
    };
    const Meanwhile cellsChange = [](QStandardItemModel &source, QSortFilterProxyModel &) {
        // Rows that passed fail, rows that failed pass, and sort keys move.
        for (int row = 0; row < source.rowCount(); row += 97)
            source.item(row)->setText(source.item(row)->text() + QStringLiteral("1"));
    };
    const Meanwhile sourceSorted = [](QStandardItemModel &source, QSortFilterProxyModel &) {
        source.sort(0, Qt::DescendingOrder);
    };
    QTest::newRow("nothing") << false << Moment::Judging << nothing;
    QTest::newRow("sorted") << false << Moment::Judging << sorted;
    QTest::newRow("new filter") << false << Moment::Judging << newFilter;
    QTest::newRow("rows come before") << false << Moment::Judging << rowsComeBefore;
    QTest::newRow("rows go before") << false << Moment::Judging << rowsGoBefore;
    QTest::newRow("rows go across") << false << Moment::Judging << rowsGoAcross;
    QTest::newRow("cells change") << false << Moment::Judging << cellsChange;
    QTest::newRow("source sorted") << false << Moment::Judging << sourceSorted;
    QTest::newRow("sorted: nothing") << true << Moment::Judging << nothing;
    QTest::newRow("sorted: sorted again") << true << Moment::Ordering << sorted;
    const QList<QPair<QByteArray, Moment>> moments = {
        {"judging", Moment::Judging}, {"ordering", Moment::Ordering}, {"showing", Moment::Showing}};
    for (const auto &moment : moments) {
        const QByteArray at = ", " + moment.first;
        QTest::newRow("sorted: new filter" + at) << true << moment.second << newFilter;
        QTest::newRow("sorted: rows come before" + at) << true << moment.second << rowsComeBefore;
        QTest::newRow("sorted: rows go across" + at) << true << moment.second << rowsGoAcross;
        QTest::newRow("sorted: cells change" + at) << true << moment.second << cellsChange;
        QTest::newRow("sorted: source sorted" + at) << true << moment.second << sourceSorted;
    }
}

void TstSlicedFilterProxyModel::comesToTheOnePassResult()
{
    QFETCH(bool, sortedFirst);
    QFETCH(Moment, moment);
    QFETCH(Meanwhile, meanwhile);
    const OneStepPerTurn oneStep;
    const int rows = 10000;
    // A second column, as a plant's lists have more than the one they sort by.
    QStandardItemModel source;
    fill(source, rows);
    PlainFilter plain;
    plain.setSourceModel(&source);
    plain.setFilterRegExp(QStringLiteral("[02468]$"));
    SlicedFilter sliced;
    sliced.setSourceModel(&source);
    sliced.setFilterRegExp(QStringLiteral("[02468]$"));
    QSignalSpy finished(&sliced, &SlicedFilterProxyModel::filterPassFinished);
    if (sortedFirst) {
        plain.sort(0);
        sliced.sort(0);
    }
    QSignalSpy inserted(&sliced, &QAbstractItemModel::rowsInserted);

    LoopProbe probe(sliced);

    sliced.compared = 0;
    sliced.filterInSlices();
    const int step = SlicedFilterProxyModel::RowsPerStep;
    // One step's rows now, unsorted (every second passes); sorted, none before all are in order.
    if (sortedFirst)
        QCOMPARE(sliced.rowCount(), 0);
    else
        QVERIFY2(sliced.rowCount() > 0 && sliced.rowCount() <= step / 2,
                 qPrintable(QString::number(sliced.rowCount())));
    QVERIFY(sliced.isFilterPassPending());
    QCoreApplication::processEvents();
    bool done = false;
    const auto changeNow = [&] {
        switch (moment) {
        case Moment::Judging:
            return true;
        case Moment::Ordering:
            return sliced.compared > 0;
        case Moment::Showing:
            return sliced.rowCount() > 0;
        }
        return true;
    };
    // Each step's rows go in as one block, after the rows shown before.
    bool stepInsertsBounded = true;
    const auto noteStepInserts = [&] {
        for (const QList<QVariant> &insert : qAsConst(inserted))
            stepInsertsBounded = stepInsertsBounded && insert.at(2).toInt() - insert.at(1).toInt() < step;
        inserted.clear();
    };
    int passesTaken = 0;
    int mostJudgedInAPass = 0;
    int mostComparedInAPass = 0;
    while (sliced.isFilterPassPending() && passesTaken < rows) {
        if (!done && changeNow()) {
            done = true;
            noteStepInserts();
            meanwhile(source, plain);
            meanwhile(source, sliced);
            inserted.clear(); // what Qt's proxy does at the change, in one go, is its own
        }
        sliced.judged = 0;
        sliced.compared = 0;
        QCoreApplication::processEvents();
        mostJudgedInAPass = std::max(mostJudgedInAPass, sliced.judged);
        mostComparedInAPass = std::max(mostComparedInAPass, sliced.compared);
        ++passesTaken;
    }
    probe.stop();
    QVERIFY(done);
    QVERIFY(!sliced.isFilterPassPending());
    QCOMPARE(finished.count(), 1);
    // A pass of the loop takes the step that ends one turn and at most the first of the next.
    QVERIFY2(passesTaken >= source.rowCount() / (2 * step) - 1, qPrintable(QString::number(passesTaken)));
    QVERIFY2(probe.runsWhilePending() >= passesTaken - 1,
             qPrintable(QString::number(probe.runsWhilePending())));
    QVERIFY2(mostJudgedInAPass <= 2 * step, qPrintable(QString::number(mostJudgedInAPass)));
    // A step's comparisons are bounded whatever the rows: its moves of the sort, or Qt
    // putting one step's rows in order and in place (about log2 of a step's rows each).
    const int comparesPerStep = std::max<int>(SlicedFilterProxyModel::SortMovesPerStep, 12 * step);
    QVERIFY2(mostComparedInAPass <= 2 * comparesPerStep, qPrintable(QString::number(mostComparedInAPass)));
    noteStepInserts();
    QVERIFY(stepInsertsBounded);
    QCOMPARE(shown(sliced), shown(plain));
    QCOMPARE(sliced.sortColumn(), plain.sortColumn());
}

// A new expression or a new sort on rows shown already: Qt's proxy judges or sorts every
// row in one go. The sliced proxy gets there in bounded steps with the event loop running
// between them, and comes to Qt's result; a new expression keeps the rows that stay (and
// so their selection) and puts in or takes out a bounded number of rows at once.
void TstSlicedFilterProxyModel::changeOfShownRowsComesInSlices_data()
{
    QTest::addColumn<bool>("sortedFirst");
    QTest::addColumn<Meanwhile>("change");    // to both proxies, once they show their rows
    QTest::addColumn<Meanwhile>("meanwhile"); // to both, once the change is under way
    QTest::addColumn<bool>("keepsRows");      // the rows that stay are never taken out
    const Meanwhile nothing = [](QStandardItemModel &, QSortFilterProxyModel &) {
    };
    const Meanwhile newFilter = [](QStandardItemModel &, QSortFilterProxyModel &proxy) {
        setExpression(proxy, QStringLiteral("[0-4]$"));
    };
    const Meanwhile otherFilter = [](QStandardItemModel &, QSortFilterProxyModel &proxy) {
        setExpression(proxy, QStringLiteral("[0-2]$"));
    };
    const Meanwhile ascending = [](QStandardItemModel &, QSortFilterProxyModel &proxy) {
        proxy.sort(0, Qt::AscendingOrder);
    };
    const Meanwhile descending = [](QStandardItemModel &, QSortFilterProxyModel &proxy) {
        proxy.sort(0, Qt::DescendingOrder);
    };
    const Meanwhile unsorted = [](QStandardItemModel &, QSortFilterProxyModel &proxy) {
        proxy.sort(-1);
    };
    const Meanwhile cellsChange = [](QStandardItemModel &source, QSortFilterProxyModel &) {
        for (int row = 0; row < source.rowCount(); row += 97)
            source.item(row)->setText(source.item(row)->text() + QStringLiteral("1"));
    };
    const Meanwhile rowsCome = [](QStandardItemModel &source, QSortFilterProxyModel &) {
        for (int row : {0, 5000, source.rowCount()})
            source.insertRow(row, new QStandardItem(QStringLiteral("new%1").arg(row)));
    };
    const Meanwhile rowsGo = [](QStandardItemModel &source, QSortFilterProxyModel &) {
        source.removeRows(10, 3000);
    };
    QTest::newRow("new filter") << false << newFilter << nothing << true;
    QTest::newRow("new filter, cells change") << false << newFilter << cellsChange << true;
    QTest::newRow("new filter, rows come") << false << newFilter << rowsCome << true;
    QTest::newRow("new filter, rows go") << false << newFilter << rowsGo << false;
    QTest::newRow("new filter, filter again") << false << newFilter << otherFilter << true;
    QTest::newRow("new filter, sorted") << false << newFilter << descending << false;
    QTest::newRow("sorted: new filter") << true << newFilter << nothing << true;
    QTest::newRow("sorted: new filter, cells change") << true << newFilter << cellsChange << true;
    QTest::newRow("sorted: new filter, rows come") << true << newFilter << rowsCome << true;
    QTest::newRow("sorted: new filter, filter again") << true << newFilter << otherFilter << true;
    QTest::newRow("sort") << false << ascending << nothing << false;
    QTest::newRow("sort, new filter") << false << ascending << newFilter << false;
    QTest::newRow("sorted: other order") << true << descending << nothing << false;
    QTest::newRow("sorted: other order, cells change") << true << descending << cellsChange << false;
    QTest::newRow("sorted: unsorted") << true << unsorted << nothing << false;
}

void TstSlicedFilterProxyModel::changeOfShownRowsComesInSlices()
{
    QFETCH(bool, sortedFirst);
    QFETCH(Meanwhile, change);
    QFETCH(Meanwhile, meanwhile);
    QFETCH(bool, keepsRows);
    const OneStepPerTurn oneStep;
    const int rows = 10000;
    QStandardItemModel source;
    fill(source, rows);
    PlainFilter plain;
    plain.setSourceModel(&source);
    SlicedFilter sliced;
    sliced.setSourceModel(&source);
    for (QSortFilterProxyModel *proxy :
         {static_cast<QSortFilterProxyModel *>(&plain), static_cast<QSortFilterProxyModel *>(&sliced)}) {
        setExpression(*proxy, QStringLiteral("[02468]$"));
        if (sortedFirst)
            proxy->sort(0);
    }
    sliced.finishFilterPass();
    QCOMPARE(shown(sliced), shown(plain));
    // A row both expressions let pass, whose cells stay: a view's current row.
    const QStringList before = shown(sliced);
    int keptAt = 0;
    while (keptAt < before.size() && (!before.at(keptAt).endsWith(QLatin1Char('0')) ||
                                      sliced.mapToSource(sliced.index(keptAt, 0)).row() % 97 == 0))
        ++keptAt;
    QVERIFY(keptAt < before.size());
    const QPersistentModelIndex kept = sliced.index(keptAt, 0);
    QSignalSpy finished(&sliced, &SlicedFilterProxyModel::filterPassFinished);
    QSignalSpy inserted(&sliced, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&sliced, &QAbstractItemModel::rowsRemoved);

    LoopProbe probe(sliced);

    change(source, plain);
    sliced.judged = 0;
    change(source, sliced);
    QVERIFY(sliced.isFilterPassPending());
    // The most rows put in or taken out at once.
    const auto rowsMoved = [&] {
        int moved = 0;
        for (const QSignalSpy *spy : {&inserted, &removed}) {
            for (const QList<QVariant> &span : *spy)
                moved = std::max(moved, span.at(2).toInt() - span.at(1).toInt() + 1);
        }
        inserted.clear();
        removed.clear();
        return moved;
    };
    int mostMovedInAPass = rowsMoved();
    int mostJudgedInAPass = sliced.judged;
    int passesTaken = 0;
    bool keptThroughout = true;
    while (sliced.isFilterPassPending() && passesTaken < rows) {
        if (passesTaken == 1) {
            meanwhile(source, plain);
            meanwhile(source, sliced);
            rowsMoved(); // what Qt's proxy does at the change, in one go, is its own
        }
        sliced.judged = 0;
        QCoreApplication::processEvents();
        mostJudgedInAPass = std::max(mostJudgedInAPass, sliced.judged);
        mostMovedInAPass = std::max(mostMovedInAPass, rowsMoved());
        keptThroughout = keptThroughout && kept.isValid();
        ++passesTaken;
    }
    probe.stop();
    QVERIFY(!sliced.isFilterPassPending());
    QVERIFY(finished.count() >= 1);
    QVERIFY2(passesTaken > 2, qPrintable(QString::number(passesTaken)));
    QVERIFY2(probe.runsWhilePending() >= passesTaken - 1,
             qPrintable(QString::number(probe.runsWhilePending())));
    const int step = SlicedFilterProxyModel::RowsPerStep;
    QVERIFY2(mostJudgedInAPass <= 2 * step, qPrintable(QString::number(mostJudgedInAPass)));
    if (keepsRows) {
        // Few rows at once: Qt's proxy redoes much of its map for each span.
        QVERIFY2(mostMovedInAPass <= SlicedFilterProxyModel::RowsChangedAtOnce,
                 qPrintable(QString::number(mostMovedInAPass)));
        QVERIFY(keptThroughout);
        QCOMPARE(kept.data().toString(), before.at(keptAt));
    }
    QCOMPARE(shown(sliced), shown(plain));
    QCOMPARE(sliced.sortColumn(), plain.sortColumn());
    QCOMPARE(sliced.sortOrder(), plain.sortOrder());
}

// A header click on a short list is Qt's one short step, and the operator's row stays
// selected and current.
void TstSlicedFilterProxyModel::shortListKeepsSelectionThroughSort()
{
    QStandardItemModel source;
    fill(source, 50);
    SlicedFilter proxy;
    proxy.setSourceModel(&source);
    QCOMPARE(proxy.rowCount(), 50);
    QItemSelectionModel selection(&proxy);
    const QModelIndex picked =
        proxy.match(proxy.index(0, 0), Qt::DisplayRole, QStringLiteral("tag7"), 1, Qt::MatchExactly).value(0);
    QVERIFY(picked.isValid());
    selection.setCurrentIndex(picked, QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);

    proxy.sort(0, Qt::DescendingOrder);
    QVERIFY(!proxy.isFilterPassPending());
    QCOMPARE(selection.currentIndex().data().toString(), QStringLiteral("tag7"));
    QCOMPARE(selection.selectedRows().value(0).data().toString(), QStringLiteral("tag7"));
    PlainFilter plain;
    plain.setSourceModel(&source);
    plain.sort(0, Qt::DescendingOrder);
    QCOMPARE(shown(proxy), shown(plain));
}

// Each step of a sorted pass shows its rows in their places. Qt's proxy tells the views of
// every shown row a notice spans, and rows in sorted order lie all over the source: a step
// must not cost the views the rows shown before it.
void TstSlicedFilterProxyModel::sortedStepsTellNothingOfRowsShown()
{
    const OneStepPerTurn oneStep;
    QStandardItemModel source;
    fill(source, 10000);
    SlicedFilter proxy;
    proxy.setSourceModel(&source);
    QCOMPARE(proxy.rowCount(), 10000);
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);

    proxy.sort(0, Qt::DescendingOrder);
    int passes = 0;
    while (proxy.isFilterPassPending() && passes < 10000) {
        QCoreApplication::processEvents();
        ++passes;
    }
    QVERIFY(!proxy.isFilterPassPending());
    QVERIFY2(inserted.count() > 2, qPrintable(QString::number(inserted.count())));
    QCOMPARE(changed.count(), 0);
    PlainFilter plain;
    plain.setSourceModel(&source);
    plain.sort(0, Qt::DescendingOrder);
    QCOMPARE(shown(proxy), shown(plain));
}

// A header click on a long list: the rows come back in order in slices, and the operator's
// selected and current rows stay so throughout, with no word of a change to the selection;
// the current row, in sight before, is in sight once the rows are all back.
void TstSlicedFilterProxyModel::longListKeepsSelectionThroughSlicedSort_data()
{
    QTest::addColumn<QStringList>("picked");   // selected rows; the first is current
    QTest::addColumn<bool>("filterMeanwhile"); // a new filter text while the rows come back
    QTest::newRow("one row") << QStringList{"tag4321"} << false;
    QTest::newRow("several rows") << QStringList{"tag4321", "tag17", "tag3999"} << false;
    QTest::newRow("one row, new filter") << QStringList{"tag4321"} << true;
}

void TstSlicedFilterProxyModel::longListKeepsSelectionThroughSlicedSort()
{
    QFETCH(QStringList, picked);
    QFETCH(bool, filterMeanwhile);
    const OneStepPerTurn oneStep;
    const int rows = 5 * SlicedFilterProxyModel::OneStepSortRows;
    QStandardItemModel source;
    fill(source, rows);
    SlicedFilter proxy;
    proxy.setSourceModel(&source);
    proxy.sort(0);
    proxy.finishFilterPass();
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setModel(&proxy);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    keepCurrentRowInSight(&view);
    QItemSelectionModel *selection = view.selectionModel();
    const auto rowOf = [&proxy](const QString &text) {
        return proxy.match(proxy.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly).value(0);
    };
    for (const QString &text : picked) {
        const QModelIndex row = rowOf(text);
        QVERIFY(row.isValid());
        selection->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    const QModelIndex current = rowOf(picked.first());
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    view.scrollTo(current);
    const auto inSight = [&view] {
        return view.viewport()->rect().intersects(view.visualRect(view.currentIndex()));
    };
    QVERIFY(inSight());
    const auto selectedTexts = [selection] {
        QStringList texts;
        for (const QModelIndex &row : selection->selectedRows())
            texts.append(row.data().toString());
        texts.sort();
        return texts;
    };
    QStringList expected = picked;
    expected.sort();
    QCOMPARE(selectedTexts(), expected);
    QSignalSpy currentChanged(selection, &QItemSelectionModel::currentChanged);
    QSignalSpy selectionChanged(selection, &QItemSelectionModel::selectionChanged);

    view.sortByColumn(0, Qt::DescendingOrder);
    QVERIFY(proxy.isFilterPassPending());
    bool keptThroughout = true;
    int passes = 0;
    while (proxy.isFilterPassPending() && passes < rows) {
        if (filterMeanwhile && passes == 2)
            proxy.setFilterRegExp(QStringLiteral("[0-4]$|tag17"));
        QCoreApplication::processEvents();
        keptThroughout = keptThroughout && selection->currentIndex().data().toString() == picked.first() &&
                         selectedTexts() == expected;
        ++passes;
    }
    QVERIFY(!proxy.isFilterPassPending());
    QVERIFY2(passes > 2, qPrintable(QString::number(passes)));
    QVERIFY(keptThroughout);
    QCOMPARE(currentChanged.count(), 0);
    QCOMPARE(selectionChanged.count(), 0);
    QCOMPARE(selection->currentIndex().data().toString(), picked.first());
    QCOMPARE(selectedTexts(), expected);
    QVERIFY(inSight());
    PlainFilter plain;
    plain.setSourceModel(&source);
    if (filterMeanwhile)
        plain.setFilterRegExp(QStringLiteral("[0-4]$|tag17"));
    plain.sort(0, Qt::DescendingOrder);
    QCOMPARE(shown(proxy), shown(plain));
}

QTEST_MAIN(TstSlicedFilterProxyModel)

#include "tst_slicedfilterproxymodel.moc"
