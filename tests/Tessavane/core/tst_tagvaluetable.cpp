#include "core/tagvaluetable.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

class TstTagValueTable : public QObject
{
    Q_OBJECT
private slots:
    void readQueuesOnceInFirstReadOrder();
    void pollingBatches();
    void idsWithoutSlot();
    void freshSlot();
    void applyReplacesSlotAndDefineKeepsStatus();
    void writeRefusedForLostDevice();
    void clearForgetsValuesAndQueue();
    void staleness_data();
    void staleness();
    void numberOfARead_data();
    void numberOfARead();
    void momentReadsTheTableAsItWas();
    void momentKeepsEverySlotOverManyOpenings();
};

void TstTagValueTable::readQueuesOnceInFirstReadOrder()
{
    TagValueTable table;
    QVariant v;
    table.read(&v, 7);
    table.read(&v, 3);
    table.read(&v, 7);
    table.slot(9);
    table.slot(3);
    QCOMPARE(table.pending(), (QList<int>{7, 3, 9}));
    table.takePendingBatches();
    QVERIFY(!table.hasPending());
    // After a run the same id can be queued again.
    table.read(&v, 7);
    QCOMPARE(table.pending(), QList<int>{7});
}

void TstTagValueTable::pollingBatches()
{
    TagValueTable table;
    QList<int> order;
    QVariant v;
    for (int i = 0; i < 600; ++i) {
        const int id = (i * 7919) % 64000; // distinct, not sorted
        order.append(id);
        table.read(&v, id);
        table.read(&v, id);
    }
    const QList<QList<int>> batches = table.takePendingBatches();
    QCOMPARE(batches.size(), 3);
    QCOMPARE(batches.at(0).size(), 256);
    QCOMPARE(batches.at(1).size(), 256);
    QCOMPARE(batches.at(2).size(), 88);
    QCOMPARE(batches.at(0) + batches.at(1) + batches.at(2), order);
}

void TstTagValueTable::idsWithoutSlot()
{
    TagValueTable table;
    QVariant v(QStringLiteral("untouched"));
    QCOMPARE(table.read(&v, 64000), 0);
    QCOMPARE(v, QVariant(QStringLiteral("untouched")));
    QVERIFY(!table.slot(64000));
    QVERIFY(!table.slot(0xFFFFFFFFul));
    QVERIFY(!table.hasPending());
    QByteArray raw;
    QVERIFY(!table.encodeWrite(1, 64000, &raw));
    QVERIFY(!table.isStale(64000, 1000, 10));
    pEtiketItem_t item;
    item.tagId = 64000;
    table.apply(item); // ignored, no crash
}

void TstTagValueTable::freshSlot()
{
    TagValueTable table;
    QVariant v;
    QCOMPARE(table.read(&v, 5), int(TagValueTable::NoValueStatus));
    QCOMPARE(v, QVariant::fromValue<short>(0));
}

void TstTagValueTable::applyReplacesSlotAndDefineKeepsStatus()
{
    TagValueTable table;
    table.define(12, 2);
    QCOMPARE(table.peek(12)->status, TagValueTable::NoValueStatus);
    QCOMPARE(table.peek(12)->typeCode, 2u);

    pEtiketItem_t item;
    item.tagId = 12;
    item.typeCode = 1;
    item.status = 0;
    item.time = 77;
    item.rawValue[1] = 9;
    table.apply(item);
    QCOMPARE(*table.peek(12), item);
    QVariant v;
    QCOMPARE(table.read(&v, 12), 0);
    QCOMPARE(v.toInt(), 9);
}

void TstTagValueTable::writeRefusedForLostDevice()
{
    TagValueTable table;
    pEtiketItem_t item;
    item.tagId = 4;
    item.typeCode = quint32(-3);
    table.apply(item);
    QByteArray raw;
    QVERIFY(!table.encodeWrite(5, 4, &raw));
    table.define(4, 2);
    QVERIFY(table.encodeWrite(5, 4, &raw));
    QCOMPARE(raw, QByteArray("\x00\x00\x00\x05\x00\x00\x00\x00", 8));
}

void TstTagValueTable::clearForgetsValuesAndQueue()
{
    TagValueTable table;
    table.define(12, 2);
    pEtiketItem_t item;
    item.tagId = 12;
    item.typeCode = 2;
    item.time = 77;
    item.rawValue[3] = 9;
    table.apply(item);
    QVariant v;
    table.read(&v, 12);
    table.clear();
    QVERIFY(!table.hasPending());
    QCOMPARE(table.read(&v, 12), int(TagValueTable::NoValueStatus));
    QCOMPARE(table.peek(12)->typeCode, 0u);
    QCOMPARE(table.peek(12)->time, 0u);
    QCOMPARE(v, QVariant::fromValue<short>(0));
    // Queued again after the clear, as a fresh table would.
    QCOMPARE(table.pending(), QList<int>{12});
}

void TstTagValueTable::staleness_data()
{
    QTest::addColumn<quint32>("slotTime");
    QTest::addColumn<quint32>("now");
    QTest::addColumn<bool>("stale");
    QTest::newRow("never updated") << 0u << 1000u << true;
    QTest::newRow("exactly timeout+5") << 985u << 1000u << false;
    QTest::newRow("one past") << 984u << 1000u << true;
    QTest::newRow("future time") << 2000u << 1000u << false;
}

void TstTagValueTable::staleness()
{
    QFETCH(quint32, slotTime);
    QFETCH(quint32, now);
    QFETCH(bool, stale);
    TagValueTable table;
    pEtiketItem_t item;
    item.tagId = 1;
    item.time = slotTime;
    table.apply(item);
    QCOMPARE(table.isStale(1, now, 10), stale);
}

void TstTagValueTable::numberOfARead_data()
{
    // Whether the table defines the id, whether a value arrived, the number shown.
    QTest::addColumn<quint32>("id");
    QTest::addColumn<bool>("defined");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<double>("number");
    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("defined, answered") << 12u << true << true << 9.0;
    QTest::newRow("defined, no value yet") << 12u << true << false << 0.0;
    QTest::newRow("not defined by the project") << 12u << false << false << none;
    QTest::newRow("not defined, answered all the same") << 12u << false << true << none;
    QTest::newRow("id without slot") << 64000u << false << false << 0.0;
}

void TstTagValueTable::numberOfARead()
{
    QFETCH(quint32, id);
    QFETCH(bool, defined);
    QFETCH(bool, answered);
    QFETCH(double, number);
    TagValueTable table;
    if (defined)
        table.define(id, 1);
    if (answered) {
        pEtiketItem_t item;
        item.tagId = id;
        item.typeCode = 1;
        item.status = 0;
        item.rawValue[1] = 9;
        table.apply(item);
    }
    QVariant v;
    table.read(&v, id);
    const double shown = table.numberOf(v, id);
    QCOMPARE(std::isnan(shown), std::isnan(number));
    if (!std::isnan(number))
        QCOMPARE(shown, number);
    QCOMPARE(table.isUndefined(id), std::isnan(number));
}

namespace {

pEtiketItem_t int16State(quint32 id, quint8 value, quint32 time)
{
    pEtiketItem_t item;
    item.tagId = id;
    item.typeCode = 0;
    item.status = 0;
    item.time = time;
    item.rawValue[1] = value;
    return item;
}

} // namespace

// Two moments opened at different times over states applied before, between and after them;
// a clear, a reopening and a table gone before its moment.
void TstTagValueTable::momentReadsTheTableAsItWas()
{
    auto table = std::make_unique<TagValueTable>();
    auto valueOf = [&table](unsigned long id) {
        QVariant v;
        table->read(&v, id);
        return v.toInt();
    };
    table->apply(int16State(5, 1, 100));
    TagValueTable::Moment first(*table);
    first.open();
    table->apply(int16State(5, 2, 200)); // the first moment keeps 1
    table->apply(int16State(6, 7, 200)); // a slot never reported before
    TagValueTable::Moment second(*table);
    second.open();
    table->apply(int16State(5, 3, 300)); // the second keeps 2
    {
        const TagValueTable::Reading reading(*table, first);
        QCOMPARE(valueOf(5), 1);
        QCOMPARE(table->peek(5)->time, 100u);
        QCOMPARE(table->slot(6)->status, TagValueTable::NoValueStatus);
        QVERIFY(table->isStale(6, 10, 1)); // never updated then
        {
            const TagValueTable::Reading inner(*table, second);
            QCOMPARE(valueOf(5), 2);
            QCOMPARE(valueOf(6), 7);
        }
        QCOMPARE(valueOf(5), 1); // the outer reading is back
        // Reads through a moment still queue their ids for the polling run.
        QCOMPARE(table->pending(), (QList<int>{5, 6}));
    }
    QCOMPARE(valueOf(5), 3); // outside a reading: the table as it is
    QCOMPARE(first.changedSince(), 2);
    first.open(); // reopened: the table as it is now
    {
        const TagValueTable::Reading reading(*table, first);
        QCOMPARE(valueOf(5), 3);
    }
    second.close();
    table->apply(int16State(5, 4, 400));
    QCOMPARE(second.changedSince(), 0);
    {
        // A closed moment reads the table as it is.
        const TagValueTable::Reading reading(*table, second);
        QCOMPARE(valueOf(5), 4);
    }
    table->clear();
    {
        const TagValueTable::Reading reading(*table, first);
        QCOMPARE(table->peek(5)->status, TagValueTable::NoValueStatus);
    }
    // A table gone first leaves its moment closed and of no table.
    table.reset();
    QVERIFY(!first.isOpen());
    first.open();
    QVERIFY(!first.isOpen());
}

// A page reopens its moment every pass for as long as it is shown, and a frame may change
// every slot between two passes: each kept slot stays its own, whatever the opening.
void TstTagValueTable::momentKeepsEverySlotOverManyOpenings()
{
    TagValueTable table;
    TagValueTable::Moment moment(table);
    auto valueOf = [&table](unsigned long id) {
        QVariant v;
        table.read(&v, id);
        return v.toInt();
    };
    // Every slot changed once: the moment keeps them all apart.
    for (quint32 id = 0; id < TagValueTable::TagCount; ++id)
        table.apply(int16State(id, quint8(id % 200), 1));
    moment.open();
    for (quint32 id = 0; id < TagValueTable::TagCount; ++id)
        table.apply(int16State(id, quint8(id % 200 + 1), 2));
    QCOMPARE(moment.changedSince(), TagValueTable::TagCount);
    {
        const TagValueTable::Reading reading(table, moment);
        for (quint32 id = 0; id < TagValueTable::TagCount; ++id) {
            if (valueOf(id) != int(id % 200))
                QFAIL(qPrintable(QStringLiteral("tag %1 read %2").arg(id).arg(valueOf(id))));
        }
    }
    // Some days of passes: a slot changed in an earlier opening is never taken for one kept
    // in this one.
    const int openings = 0x10000 + 4;
    for (int pass = 0; pass < openings; ++pass) {
        const quint8 was = quint8(pass % 100);
        table.apply(int16State(7, was, 3));
        moment.open();
        if (pass % 2 == 0)
            table.apply(int16State(7, quint8(was + 100), 4));
        const TagValueTable::Reading reading(table, moment);
        if (valueOf(7) != was || valueOf(8) != 8 % 200 + 1)
            QFAIL(
                qPrintable(QStringLiteral("pass %1 read %2, %3").arg(pass).arg(valueOf(7)).arg(valueOf(8))));
    }
}

QTEST_GUILESS_MAIN(TstTagValueTable)
#include "tst_tagvaluetable.moc"
