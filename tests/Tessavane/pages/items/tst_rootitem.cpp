/*
 * Checks how an item reads and writes its stored record and how it turns size, rotation and flips
 * into a rotated size and a shift. The rows of offsets() fill a RootScadaData, let RootItem
 * compute over it and compare four integers. The other tests fix what happens without a record,
 * which setters recompute, and who holds the record after a copy.
 */
#include "pages/items/rootitem.h"

#include <QtTest>

// The rotation offsets that keep a turned or mirrored item inside its stored box.
class TstRootItem : public QObject
{
    Q_OBJECT
private slots:
    void defaultRecord();
    void offsets_data();
    void offsets();
    void settersRecomputeButFlipsDoNot();
    void pointsToGivenRecord();
};

// An item built without a record must still answer every getter, so these defaults are what a
// caller sees before any data is attached.
void TstRootItem::defaultRecord()
{
    RootItem item;
    QCOMPARE(item.scadaItemX(), 0);
    QCOMPARE(item.scadaItemY(), 0);
    QCOMPARE(item.scadaItemW(), 20);
    QCOMPARE(item.scadaItemH(), 20);
    QCOMPARE(item.scadaItemZVal(), 1000);
    QCOMPARE(item.scadaItemRotation(), 0);
    QVERIFY(!item.scadaItemHFlipped());
    QVERIFY(!item.scadaItemVFlipped());
    QCOMPARE(item.scadaItemName(), QStringLiteral("None"));
    QCOMPARE(item.scadaItemType(), SCADA_ITEM_NONE);
}

void TstRootItem::offsets_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("rot");
    QTest::addColumn<bool>("hflip");
    QTest::addColumn<bool>("vflip");
    QTest::addColumn<QList<int>>("expected"); // rotated w, rotated h, x shift, y shift

    QTest::newRow("0") << 100 << 50 << 0 << false << false << QList<int>{100, 50, 0, 0};
    // The factor 0.01745 and truncation make 49, not 50.
    QTest::newRow("90") << 100 << 50 << 90 << false << false << QList<int>{49, 99, 49, 0};
    QTest::newRow("180") << 100 << 50 << 180 << false << false << QList<int>{100, 50, 99, 49};
    QTest::newRow("270") << 100 << 50 << 270 << false << false << QList<int>{50, 100, 0, 100};
    // Both sides count here: (100 + 50) * 0.707 is cut to 106 for the width and the height, and
    // the x shift 35 is 50 * 0.707 cut.
    QTest::newRow("45") << 100 << 50 << 45 << false << false << QList<int>{106, 106, 35, 0};
    QTest::newRow("hflip") << 100 << 50 << 0 << true << false << QList<int>{100, 50, 100, 0};
    QTest::newRow("vflip") << 100 << 50 << 0 << false << true << QList<int>{100, 50, 0, 50};
    QTest::newRow("both flips") << 100 << 50 << 0 << true << true << QList<int>{100, 50, 100, 50};
    // Equal sides do not hide the truncation: a quarter turn gives 99 and not 100 for both sides
    // and for the x shift.
    QTest::newRow("square 90") << 100 << 100 << 90 << false << false << QList<int>{99, 99, 99, 0};
    // Outside 0..359 the stored integer is taken as it is.
    QTest::newRow("-90") << 100 << 50 << -90 << false << false << QList<int>{-49, -99, -49, 0};
}

void TstRootItem::offsets()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, rot);
    QFETCH(bool, hflip);
    QFETCH(bool, vflip);
    QFETCH(QList<int>, expected);

    RootScadaData data;
    data.W = w;
    data.H = h;
    data.Rot = rot;
    data.HFlip = hflip;
    data.VFlip = vflip;
    RootItem item(&data);
    // The fields were written straight into the record, past the setters that recompute, so the
    // computation is asked for here.
    item.calculateRotation();
    const QList<int> got{item.rotatedWidth(), item.rotatedHeight(), item.rotationShiftX(),
                         item.rotationShiftY()};
    QCOMPARE(got, expected);
}

// Setting width, height or rotation refreshes the shifts at once, while a flip only stores its
// flag. A caller that flips an item sees the old shifts until something recomputes.
void TstRootItem::settersRecomputeButFlipsDoNot()
{
    RootScadaData data;
    data.W = 10;
    data.H = 10;
    RootItem item(&data);
    item.setScadaItemW(100);
    item.setScadaItemH(50);
    QCOMPARE(item.rotatedWidth(), 100);
    QCOMPARE(item.rotatedHeight(), 50);
    item.setScadaItemRotation(90);
    QCOMPARE(item.rotationShiftX(), 49);

    item.setScadaItemRotation(0);
    item.setScadaItemHFlipped(true);
    QCOMPARE(item.rotationShiftX(), 0); // unchanged until the next recompute
    // The width already is 100: the setter has to recompute for an equal value too, or the flip
    // stored above would not reach the shift.
    item.setScadaItemW(100);
    QCOMPARE(item.rotationShiftX(), 100);
}

// The item works on the caller's record and not on a copy, so each setter shows in data at once
// and the record has to outlive the item.
void TstRootItem::pointsToGivenRecord()
{
    RootScadaData data;
    RootItem item(&data);
    item.setScadaItemX(7);
    item.setScadaItemZVal(3);
    item.setScadaItemGroupID(99);
    QCOMPARE(data.X, 7);
    QCOMPARE(data.ZVAL, 3);
    QCOMPARE(data.GroupId, 99ULL);
    QCOMPARE(item.rootData(), &data);

    // A copy keeps a record of its own.
    RootItem copy(item);
    copy.setScadaItemX(1);
    QCOMPARE(data.X, 7);
    QCOMPARE(copy.scadaItemX(), 1);
}

QTEST_GUILESS_MAIN(TstRootItem)
#include "tst_rootitem.moc"
