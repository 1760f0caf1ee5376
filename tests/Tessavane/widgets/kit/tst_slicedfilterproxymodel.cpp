#include "widgets/kit/slicedfilterproxymodel.h"

#include "support/onestepperturn.h"

#include <QSignalSpy>
#include <QStandardItemModel>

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
        proxy.setFilterRegExp(QStringLiteral("7"));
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
    QStandardItemModel source(rows, 2);
    for (int row = 0; row < rows; ++row) {
        source.setItem(row, new QStandardItem(QStringLiteral("tag%1").arg((row * 7919) % rows)));
        source.setItem(row, 1, new QStandardItem(QStringLiteral("channel")));
    }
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

    // Work waiting in the event loop, as a paint or a timer's would: it posts itself again
    // each time it runs, and must run while the pass is part-done.
    QObject context;
    int probeRunsWhilePending = 0;
    bool probing = true;
    std::function<void()> probe = [&] {
        if (sliced.isFilterPassPending())
            ++probeRunsWhilePending;
        if (probing)
            QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);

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
    probing = false;
    QVERIFY(done);
    QVERIFY(!sliced.isFilterPassPending());
    QCOMPARE(finished.count(), 1);
    // A pass of the loop takes the step that ends one turn and at most the first of the next.
    QVERIFY2(passesTaken >= source.rowCount() / (2 * step) - 1, qPrintable(QString::number(passesTaken)));
    QVERIFY2(probeRunsWhilePending >= passesTaken - 1, qPrintable(QString::number(probeRunsWhilePending)));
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

QTEST_MAIN(TstSlicedFilterProxyModel)
#include "tst_slicedfilterproxymodel.moc"
