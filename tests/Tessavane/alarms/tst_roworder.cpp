#include "alarms/roworder.h"

#include <QRandomGenerator>

#include <QtTest>

#include <numeric>

// The order of a sorted list's rows, against a plain vector doing the same: rows taken out
// and put in one at a time (chunks filling, splitting and emptying), in runs (whole
// rebuilds), and source rows coming and going beneath it.
class TstRowOrder : public QObject
{
    Q_OBJECT
private slots:
    void followsAPlainVector_data();
    void followsAPlainVector();
};

namespace {
QString differenceFrom(const RowOrder &order, const QVector<int> &expected, int domain)
{
    if (order.size() != expected.size())
        return QStringLiteral("%1 rows instead of %2").arg(order.size()).arg(expected.size());
    if (order.toVector() != expected)
        return QStringLiteral("another order");
    QVector<int> placeOf(domain + 2, -1);
    for (int place = 0; place < expected.size(); ++place) {
        if (order.at(place) != expected.at(place))
            return QStringLiteral("at %1: %2 instead of %3")
                .arg(place)
                .arg(order.at(place))
                .arg(expected.at(place));
        placeOf[expected.at(place)] = place;
    }
    // A search for the first row at or behind a place finds that place.
    for (int place : {0, 1, int(expected.size()) / 3, int(expected.size()) - 1, int(expected.size())}) {
        const int found = order.firstWhere([&](int row) { return placeOf.at(row) >= place; });
        if (place >= 0 && place <= expected.size() && found != place)
            return QStringLiteral("search for %1 found %2").arg(place).arg(found);
    }
    for (int row = -1; row <= domain + 1; ++row) {
        if (order.positionOf(row) != placeOf.value(row, -1))
            return QStringLiteral("row %1 at %2 instead of %3")
                .arg(row)
                .arg(order.positionOf(row))
                .arg(placeOf.value(row, -1));
    }
    return QString();
}
} // namespace

void TstRowOrder::followsAPlainVector_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("longestRun"); // of rows put in or taken out at once
    QTest::addColumn<bool>("sourceChanges");
    QTest::newRow("empty, rows one at a time") << 1u << 0 << 1 << false;
    QTest::newRow("rows one at a time") << 2u << 3000 << 1 << false;
    QTest::newRow("short runs") << 3u << 3000 << 40 << false;
    QTest::newRow("long runs") << 4u << 3000 << 700 << false;
    QTest::newRow("source rows coming and going") << 5u << 2000 << 40 << true;
}

void TstRowOrder::followsAPlainVector()
{
    QFETCH(quint32, seed);
    QFETCH(int, rows);
    QFETCH(int, longestRun);
    QFETCH(bool, sourceChanges);
    QRandomGenerator random(seed);
    // Source rows 0..domain-1; the order holds those in `held` in the order of `expected`.
    int domain = rows;
    QVector<int> expected(rows);
    std::iota(expected.begin(), expected.end(), 0);
    std::shuffle(expected.begin(), expected.end(), random);
    QVector<int> loose; // source rows the order does not hold
    RowOrder order;
    order.assign(expected);
    QCOMPARE(differenceFrom(order, expected, domain), QString());

    const int passes = 1200;
    for (int pass = 0; pass < passes; ++pass) {
        const int what = random.bounded(sourceChanges ? 6 : 4);
        if (what <= 1 && !expected.isEmpty()) {
            // A row moves: out of its place, in at another.
            const int from = random.bounded(expected.size());
            const int row = expected.takeAt(from);
            order.remove(from);
            const int to = random.bounded(expected.size() + 1);
            expected.insert(to, row);
            order.insert(to, {row});
        } else if (what == 2 && !expected.isEmpty()) {
            const int count = 1 + random.bounded(std::min(longestRun, int(expected.size())));
            const int from = random.bounded(expected.size() - count + 1);
            loose += expected.mid(from, count);
            expected.remove(from, count);
            order.remove(from, count);
        } else if (what == 3 || expected.isEmpty()) {
            // Rows not held, or new source rows, go in.
            QVector<int> in;
            for (int n = 1 + random.bounded(longestRun); n > 0; --n)
                in.append(loose.isEmpty() ? domain++ : loose.takeLast());
            const int at = random.bounded(expected.size() + 1);
            for (int i = 0; i < in.size(); ++i)
                expected.insert(at + i, in.at(i));
            order.insert(at, in);
        } else if (what == 4) {
            const int first = random.bounded(domain + 1);
            const int count = 1 + random.bounded(10);
            for (int &row : expected)
                row += row >= first ? count : 0;
            for (int &row : loose)
                row += row >= first ? count : 0;
            for (int row = first; row < first + count; ++row)
                loose.append(row);
            domain += count;
            order.sourceRowsInserted(first, count);
        } else if (domain > 0) {
            // Source rows go, held or not.
            const int count = 1 + random.bounded(std::min(10, domain));
            const int first = random.bounded(domain - count + 1);
            auto renumber = [first, count](QVector<int> &list) {
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [=](int row) { return row >= first && row < first + count; }),
                           list.end());
                for (int &row : list)
                    row -= row >= first + count ? count : 0;
            };
            renumber(expected);
            renumber(loose);
            domain -= count;
            order.sourceRowsRemoved(first, count);
        }
        if (pass % 4 == 0 || pass == passes - 1)
            QVERIFY2(
                differenceFrom(order, expected, domain).isEmpty(),
                qPrintable(
                    QStringLiteral("pass %1: %2").arg(pass).arg(differenceFrom(order, expected, domain))));
    }
}

QTEST_APPLESS_MAIN(TstRowOrder)
#include "tst_roworder.moc"
