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

protected:
    bool acceptsRow(int row, const QModelIndex &parent) const override
    {
        ++judged;
        return passes(sourceModel(), row, parent, filterRegExp());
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

} // namespace

Q_DECLARE_METATYPE(Meanwhile)

class TstSlicedFilterProxyModel : public QObject
{
    Q_OBJECT
private slots:
    void comesToTheOnePassResult_data();
    void comesToTheOnePassResult();
};

void TstSlicedFilterProxyModel::comesToTheOnePassResult_data()
{
    QTest::addColumn<Meanwhile>("meanwhile"); // done to both models once the pass is under way
    QTest::newRow("nothing") << Meanwhile([](QStandardItemModel &, QSortFilterProxyModel &) {});
    QTest::newRow("sorted") << Meanwhile(
        [](QStandardItemModel &, QSortFilterProxyModel &proxy) { proxy.sort(0, Qt::DescendingOrder); });
    QTest::newRow("new filter") << Meanwhile([](QStandardItemModel &, QSortFilterProxyModel &proxy) {
        proxy.setFilterRegExp(QStringLiteral("7"));
    });
    QTest::newRow("rows come before") << Meanwhile([](QStandardItemModel &source, QSortFilterProxyModel &) {
        source.insertRows(0, 3);
        for (int row = 0; row < 3; ++row)
            source.setItem(row, new QStandardItem(QStringLiteral("new%1").arg(row)));
    });
    QTest::newRow("rows go before") << Meanwhile(
        [](QStandardItemModel &source, QSortFilterProxyModel &) { source.removeRows(10, 700); });
    QTest::newRow("rows go across") << Meanwhile(
        [](QStandardItemModel &source, QSortFilterProxyModel &) { source.removeRows(300, 2000); });
}

void TstSlicedFilterProxyModel::comesToTheOnePassResult()
{
    QFETCH(Meanwhile, meanwhile);
    const OneStepPerTurn oneStep;
    const int rows = 10000;
    QStandardItemModel source(rows, 1);
    for (int row = 0; row < rows; ++row)
        source.setItem(row, new QStandardItem(QStringLiteral("tag%1").arg((row * 7919) % rows)));
    PlainFilter plain;
    plain.setSourceModel(&source);
    plain.setFilterRegExp(QStringLiteral("[02468]$"));
    SlicedFilter sliced;
    sliced.setSourceModel(&source);
    sliced.setFilterRegExp(QStringLiteral("[02468]$"));
    QSignalSpy finished(&sliced, &SlicedFilterProxyModel::filterPassFinished);
    QSignalSpy inserted(&sliced, &QAbstractItemModel::rowsInserted);

    sliced.filterInSlices();
    const int step = SlicedFilterProxyModel::RowsPerStep;
    QCOMPARE(sliced.rowCount(), step / 2); // one step's rows now; every second passes
    QVERIFY(sliced.isFilterPassPending());
    QCoreApplication::processEvents();
    meanwhile(source, plain);
    meanwhile(source, sliced);
    int passesTaken = 0;
    int mostJudgedInAPass = 0;
    while (sliced.isFilterPassPending() && passesTaken < rows) {
        sliced.judged = 0;
        QCoreApplication::processEvents();
        mostJudgedInAPass = std::max(mostJudgedInAPass, sliced.judged);
        ++passesTaken;
    }
    QCOMPARE(finished.count(), 1);
    // A pass of the loop takes the step that ends one turn and at most the first of the next.
    QVERIFY2(passesTaken >= source.rowCount() / (2 * step) - 1, qPrintable(QString::number(passesTaken)));
    QVERIFY2(mostJudgedInAPass <= 2 * step, qPrintable(QString::number(mostJudgedInAPass)));
    for (const QList<QVariant> &insert : qAsConst(inserted))
        QVERIFY(insert.at(2).toInt() - insert.at(1).toInt() < step);
    QCOMPARE(shown(sliced), shown(plain));
    QCOMPARE(sliced.sortColumn(), plain.sortColumn());
}

QTEST_MAIN(TstSlicedFilterProxyModel)
#include "tst_slicedfilterproxymodel.moc"
