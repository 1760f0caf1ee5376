#include "widgets/kit/slicedcolumnfit.h"

#include "support/onestepperturn.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>

#include <QtTest>

#include <memory>

// A result's columns are fitted in slices: the event loop runs while rows are still being
// measured, and the widths that follow are those Qt's one-step fit gives the same view.
namespace {

// Rows whose longest texts lie at different rows in each column, the last one near the end.
std::unique_ptr<QStandardItemModel> result(int rows, int columns, const QString &stem)
{
    auto model = std::make_unique<QStandardItemModel>(rows, columns);
    for (int column = 0; column < columns; ++column) {
        model->setHeaderData(column, Qt::Horizontal, QStringLiteral("C%1").arg(column));
        for (int row = 0; row < rows; ++row) {
            const int length = 2 + (row * (column + 3)) % std::max(1, rows - column * 7);
            model->setItem(row, column, new QStandardItem(stem + QString(length / 8, QLatin1Char('x'))));
        }
    }
    return model;
}

// A view as the report shows results in; a second, alike, takes Qt's one-step fit.
std::unique_ptr<QTreeView> view(bool decorated, bool headerHidden)
{
    auto tree = std::make_unique<QTreeView>();
    tree->setRootIsDecorated(decorated);
    tree->header()->setHidden(headerHidden);
    tree->resize(400, 200);
    tree->show();
    return tree;
}

QList<int> widthsOf(const QTreeView &tree)
{
    QList<int> widths;
    for (int column = 0; column < tree.model()->columnCount(); ++column)
        widths << tree.columnWidth(column);
    return widths;
}

QList<int> oneStepWidths(QAbstractItemModel *model, bool decorated, bool headerHidden, int minimum)
{
    const std::unique_ptr<QTreeView> tree = view(decorated, headerHidden);
    tree->setModel(model);
    for (int column = 0; column < model->columnCount(); ++column) {
        tree->resizeColumnToContents(column);
        if (tree->columnWidth(column) < minimum)
            tree->setColumnWidth(column, minimum);
    }
    return widthsOf(*tree);
}

} // namespace

class TstSlicedColumnFit : public QObject
{
    Q_OBJECT
private slots:
    void endsAtTheOneStepWidths_data();
    void endsAtTheOneStepWidths();
    void aNewerResultSupersedes();
    void followsTheContentsOfItsModel();
};

void TstSlicedColumnFit::endsAtTheOneStepWidths_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("decorated");
    QTest::addColumn<bool>("headerHidden");
    QTest::addColumn<int>("minimum");
    QTest::newRow("result rows") << 900 << false << false << 0;
    QTest::newRow("decorated first column") << 300 << true << false << 0;
    QTest::newRow("minimum width") << 300 << false << false << 150;
    QTest::newRow("hidden header") << 300 << false << true << 0;
    QTest::newRow("more rows than the fit measures") << 1500 << false << false << 0;
    QTest::newRow("no rows") << 0 << false << false << 60;
}

void TstSlicedColumnFit::endsAtTheOneStepWidths()
{
    QFETCH(int, rows);
    QFETCH(bool, decorated);
    QFETCH(bool, headerHidden);
    QFETCH(int, minimum);
    const OneStepPerTurn oneStep;
    const std::unique_ptr<QStandardItemModel> model = result(std::max(rows, 10), 4, QStringLiteral("v"));
    model->setRowCount(rows);
    const QList<int> expected = oneStepWidths(model.get(), decorated, headerHidden, minimum);

    const std::unique_ptr<QTreeView> tree = view(decorated, headerHidden);
    tree->setModel(model.get());
    // Qt's fit of a view at the top counts the last row in sight twice: of a long result
    // it measures one row fewer than its precision.
    if (rows > 1000)
        tree->header()->setResizeContentsPrecision(999);
    const QList<int> before = widthsOf(*tree);
    SlicedColumnFit *fit = SlicedColumnFit::of(tree.get());
    QCOMPARE(SlicedColumnFit::of(tree.get()), fit);
    QSignalSpy fitted(fit, &SlicedColumnFit::fitted);
    int turnsWhileMeasuring = 0;
    QObject context;
    std::function<void()> probe = [&] {
        if (fit->isRunning()) {
            ++turnsWhileMeasuring;
            // Until every row is measured the view keeps the widths it had.
            QCOMPARE(widthsOf(*tree), before);
            QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
        }
    };
    QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    fit->start(minimum);
    QTRY_COMPARE(fitted.count(), 1);
    if (rows > 100)
        QVERIFY2(turnsWhileMeasuring > 5, qPrintable(QString::number(turnsWhileMeasuring)));
    QCOMPARE(widthsOf(*tree), expected);
}

void TstSlicedColumnFit::aNewerResultSupersedes()
{
    const OneStepPerTurn oneStep;
    const std::unique_ptr<QStandardItemModel> older =
        result(600, 3, QStringLiteral("a much longer older text "));
    const std::unique_ptr<QStandardItemModel> newer = result(400, 3, QStringLiteral("n"));
    const QList<int> expected = oneStepWidths(newer.get(), false, false, 0);

    const std::unique_ptr<QTreeView> tree = view(false, false);
    tree->setModel(older.get());
    SlicedColumnFit *fit = SlicedColumnFit::of(tree.get());
    QSignalSpy fitted(fit, &SlicedColumnFit::fitted);
    fit->start();
    QCoreApplication::processEvents();
    QVERIFY(fit->isRunning());
    // The newer result comes while the older one is still measured.
    tree->setModel(newer.get());
    fit->start();
    QTRY_COMPARE(fitted.count(), 1);
    QCOMPARE(widthsOf(*tree), expected);

    // A model put in the view by someone else ends the fit of the one before, widths untouched.
    tree->setModel(older.get());
    fit->start();
    QCoreApplication::processEvents();
    QVERIFY(fit->isRunning());
    tree->setModel(newer.get());
    QTRY_VERIFY(!fit->isRunning());
    QCOMPARE(fitted.count(), 1);
    QCOMPARE(widthsOf(*tree), expected);
}

// In place of the header's resize-to-contents mode: a burst of changes to the rows makes one
// fit after it, to the widths Qt's fit gives the rows as they then are.
void TstSlicedColumnFit::followsTheContentsOfItsModel()
{
    const OneStepPerTurn oneStep;
    const std::unique_ptr<QStandardItemModel> model = result(300, 2, QStringLiteral("t"));
    const std::unique_ptr<QTreeView> tree = view(false, false);
    tree->setModel(model.get());
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    SlicedColumnFit *fit = SlicedColumnFit::of(tree.get());
    QSignalSpy fitted(fit, &SlicedColumnFit::fitted);
    fit->followContents();
    QCOMPARE(tree->header()->sectionResizeMode(0), QHeaderView::Interactive);
    QTRY_COMPARE(fitted.count(), 1);
    QCOMPARE(widthsOf(*tree), oneStepWidths(model.get(), false, false, 0));

    // Rows come one by one, as a filter pass shows them, and a text grows.
    for (int i = 0; i < 20; ++i)
        model->appendRow({new QStandardItem(QStringLiteral("row %1").arg(i)), new QStandardItem()});
    model->item(299, 1)->setText(QStringLiteral("a text far longer than any other of the column"));
    QTRY_COMPARE(fitted.count(), 2);
    QCOMPARE(widthsOf(*tree), oneStepWidths(model.get(), false, false, 0));
}

QTEST_MAIN(TstSlicedColumnFit)
#include "tst_slicedcolumnfit.moc"
