/*
 * Tests the joining of a transfer that arrives in numbered parts. Each test feeds parts to a fresh
 * BinaryData and checks the result of addPart() together with the state left behind. Parts may
 * come in any order and be numbered from 0 or from 1. The last missing one completes the transfer,
 * after which further parts are ignored until reset(). Parts that cannot belong to a valid
 * transfer are rejected, and going over the byte limit drops what was collected.
 */
#include "core/binarydata.h"

#include <QtTest>

namespace {

BinaryDataPart part(int no, int total, const QByteArray &data)
{
    BinaryDataPart p;
    p.partNo = no;
    p.totalCount = total;
    p.data = data;
    return p;
}

} // namespace

class TstBinaryData : public QObject
{
    Q_OBJECT
private slots:
    void joinsInPartOrder_data();
    void joinsInPartOrder();
    void rejectsOutOfRange_data();
    void rejectsOutOfRange();
    void repeatIsNotCounted();
    void otherTotalStartsOver();
    void gapInNumbersIsBroken();
    void partsAfterCompletionAreIgnored();
    void releaseKeepsCompletion();
    void byteLimitDropsTransfer();
};

void TstBinaryData::joinsInPartOrder_data()
{
    QTest::addColumn<QList<int>>("arrival");
    QTest::addColumn<int>("base");
    QTest::newRow("3,1,2 from 1") << QList<int>{3, 1, 2} << 1;
    QTest::newRow("in order from 1") << QList<int>{1, 2, 3} << 1;
    QTest::newRow("2,0,1 from 0") << QList<int>{2, 0, 1} << 0;
}

void TstBinaryData::joinsInPartOrder()
{
    QFETCH(QList<int>, arrival);
    QFETCH(int, base);
    BinaryData d;
    for (int i = 0; i < arrival.size(); ++i) {
        const int no = arrival.at(i);
        // The letter follows the part's place, not its arrival: with base 1, part 3 carries "c"
        // even when it comes first. The joined data must therefore read "abc" in each row.
        const auto r = d.addPart(part(no, 3, QByteArray(1, char('a' + no - base))));
        QCOMPARE(r, i + 1 < arrival.size() ? BinaryData::PartAdded : BinaryData::TransferComplete);
    }
    QVERIFY(d.isComplete());
    QCOMPARE(d.data(), QByteArray("abc"));
    // Once joined, the separate parts are no longer held, so the count is back to 0 although the
    // transfer is complete.
    QCOMPARE(d.receivedCount(), 0);
}

void TstBinaryData::rejectsOutOfRange_data()
{
    QTest::addColumn<int>("no");
    QTest::addColumn<int>("total");
    QTest::newRow("total 0") << 0 << 0;
    QTest::newRow("total negative") << 1 << -4;
    // One above the limit, the smallest total that has to be refused for its size.
    QTest::newRow("total above limit") << 1 << BinaryData::MaxPartCount + 1;
    QTest::newRow("part negative") << -1 << 3;
    QTest::newRow("part above total") << 4 << 3;
}

void TstBinaryData::rejectsOutOfRange()
{
    QFETCH(int, no);
    QFETCH(int, total);
    BinaryData d;
    QCOMPARE(d.addPart(part(no, total, "x")), BinaryData::PartRejected);
    QCOMPARE(d.receivedCount(), 0);
    QVERIFY(!d.isComplete());
}

void TstBinaryData::repeatIsNotCounted()
{
    BinaryData d;
    d.addPart(part(1, 2, "a"));
    // Counting the repeat would make two of two and complete the transfer without part 2.
    QCOMPARE(d.addPart(part(1, 2, "a")), BinaryData::PartIgnored);
    QVERIFY(!d.isComplete());
    QCOMPARE(d.addPart(part(2, 2, "b")), BinaryData::TransferComplete);
    QCOMPARE(d.data(), QByteArray("ab"));
}

void TstBinaryData::otherTotalStartsOver()
{
    // Leftovers of a broken-off transfer are not joined with the next one.
    BinaryData d;
    d.addPart(part(1, 3, "old"));
    d.addPart(part(1, 2, "x"));
    QCOMPARE(d.receivedCount(), 1);
    QCOMPARE(d.addPart(part(2, 2, "y")), BinaryData::TransferComplete);
    QCOMPARE(d.data(), QByteArray("xy"));
}

void TstBinaryData::gapInNumbersIsBroken()
{
    BinaryData d;
    d.addPart(part(0, 2, "a"));
    // Part 0 means numbering from 0, where two parts end at 1, while part 2 of 2 means numbering
    // from 1. Counting alone would call the pair complete with part 1 missing, so the whole
    // transfer is dropped.
    QCOMPARE(d.addPart(part(2, 2, "c")), BinaryData::PartRejected);
    QVERIFY(!d.isComplete());
    QCOMPARE(d.receivedCount(), 0);
}

// A server sending its answer again: the joined data stay as they were.
void TstBinaryData::partsAfterCompletionAreIgnored()
{
    BinaryData d;
    d.addPart(part(1, 1, "first"));
    QVERIFY(d.isComplete());
    QCOMPARE(d.addPart(part(1, 1, "again")), BinaryData::PartIgnored);
    QCOMPARE(d.addPart(part(1, 2, "a")), BinaryData::PartIgnored);
    QVERIFY(d.isComplete());
    QCOMPARE(d.data(), QByteArray("first"));
    d.reset(); // a new transfer is a new start
    QCOMPARE(d.addPart(part(1, 1, "next")), BinaryData::TransferComplete);
    QCOMPARE(d.data(), QByteArray("next"));
}

void TstBinaryData::releaseKeepsCompletion()
{
    BinaryData d;
    d.addPart(part(1, 1, "payload"));
    // Frees the bytes but not the state: the transfer still counts as complete, with empty data.
    d.releaseData();
    QVERIFY(d.isComplete());
    QVERIFY(d.data().isEmpty());
}

void TstBinaryData::byteLimitDropsTransfer()
{
    BinaryData d;
    d.setMaxBytes(10);
    QCOMPARE(d.addPart(part(1, 3, "12345")), BinaryData::PartAdded);
    // 5 + 5 bytes reach the limit of 10 exactly, which is still allowed. The single byte of the
    // next part makes 11 and is too much.
    QCOMPARE(d.addPart(part(2, 3, "12345")), BinaryData::PartAdded);
    QCOMPARE(d.addPart(part(3, 3, "1")), BinaryData::TooLarge);
    QVERIFY(!d.isComplete());
    QCOMPARE(d.receivedCount(), 0); // nothing of it is held
    // The limit holds for the next transfer as well.
    QCOMPARE(d.addPart(part(1, 2, "1234567890")), BinaryData::PartAdded);
    // An empty part adds no bytes but still counts as received, so it completes the transfer at
    // exactly 10 bytes.
    QCOMPARE(d.addPart(part(2, 2, "")), BinaryData::TransferComplete);
    QCOMPARE(d.data(), QByteArray("1234567890"));
}

// No widgets are used here, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TstBinaryData)
#include "tst_binarydata.moc"
