/*
 * Checks a byte buffer with separate reader and writer indexes by comparing its storage, indexes,
 * return values and log lines with fixed numbers. The helpers build a buffer in a chosen byte
 * order and look at its unread bytes; a shared constant table of wire types drives one test that
 * writes, reads back and then cuts each type short. The other tests cover growth, copying, count
 * limits, index moves and searches, each on buffers of its own. Refused requests are expected to
 * log a line, so QTest::ignoreMessage must come before the call that logs: Qt Test fails a test
 * whose announced message never arrives.
 */
#include "QorvexApi/buffer/abstractdatabuffer.h"
#include "QorvexApi/buffer/bufferfactory.h"

#include <QtTest>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>

using namespace vorn::core::buffer;

namespace {

using BufferPtr = std::unique_ptr<AbstractDataBuffer>;

// The unique_ptr takes ownership of the raw pointer from the factory. Several tests rely on the
// default capacity of 32, for example the one that takes writer index 33 as out of range.
BufferPtr makeBuffer(ByteOrder order, int n = 32)
{
    return BufferPtr(BufferFactory::newBuffer(order, n));
}

// Copies the bytes from the reader index up to the writer index without moving either, so a test
// can look at the content and still read it afterwards.
QByteArray written(const AbstractDataBuffer &b)
{
    return QByteArray(b.getBuffer() + b.getReaderIndex(), b.readableBytes());
}

// Puts the bytes in raw, with no count in front, leaving the reader at 0 and the writer behind the
// last byte. The order matters only for the reads that follow. Input longer than 32 bytes makes
// the buffer grow.
BufferPtr bufferWith(ByteOrder order, const QByteArray &bytes)
{
    BufferPtr b = makeBuffer(order);
    // Empty input does occur: a one-byte wire type cut short leaves nothing to write.
    if (!bytes.isEmpty())
        b->writeBytes(bytes.constData(), bytes.size());
    return b;
}

// One wire type: how to write a sample value, its bytes in each order, how
// to check it reads back, and what a read of a cut field must give.
struct WireCase
{
    // Forms the test row name, once with LE and once with BE appended.
    const char *name;
    // The three callbacks take the buffer as a parameter and capture nothing, so one static table
    // can serve both byte orders.
    std::function<void(AbstractDataBuffer &)> write;
    QByteArray little;
    QByteArray big;
    std::function<bool(AbstractDataBuffer &)> readsBack;
    // True when a read of the cut field gives the fallback value: false for bool, 120 for int8, -1
    // or all one bits for wider numbers, an empty string, or -1 as the count of an array.
    std::function<bool(AbstractDataBuffer &)> readsSentinel;
    // Exact text of the expected log line. The number in it is the size of the first thing read,
    // so strings and arrays have 2 there, for their count, whatever their item size.
    const char *shortLog;
};

// Compares bit patterns because a float or double with all bits set is a NaN, which is unequal
// even to itself under ==.
template <typename T>
bool allOnes(T value)
{
    T ones;
    std::memset(&ones, 0xff, sizeof ones);
    return std::memcmp(&value, &ones, sizeof value) == 0;
}

// Built once on first use and handed out by reference, so the index stored in a test row by
// wireTypes_data picks the same entry in wireTypes.
const std::vector<WireCase> &wireCases()
{
    // The expected bytes are written out by hand in both orders rather than taken from the buffer.
    // For example 40000 is 0x9c40, so it is 40 9c in little endian and 9c 40 in big endian;
    // readShort gives it back as a negative short, hence the cast to quint16.
    static const std::vector<WireCase> cases = {
        {"bool", [](AbstractDataBuffer &b) { b.writeBoolean(true); }, QByteArray::fromHex("01"),
         QByteArray::fromHex("01"), [](AbstractDataBuffer &b) { return b.readBoolean(); },
         [](AbstractDataBuffer &b) { return !b.readBoolean(); }, "assert( hasReadableBytes(1) )"},
        {"int8", [](AbstractDataBuffer &b) { b.writeByte(-2); }, QByteArray::fromHex("fe"),
         QByteArray::fromHex("fe"), [](AbstractDataBuffer &b) { return b.readByte() == -2; },
         [](AbstractDataBuffer &b) { return b.readByte() == 120; }, "assert( hasReadableBytes(1) )"},
        {"int16", [](AbstractDataBuffer &b) { b.writeShort(-2); }, QByteArray::fromHex("feff"),
         QByteArray::fromHex("fffe"), [](AbstractDataBuffer &b) { return b.readShort() == -2; },
         [](AbstractDataBuffer &b) { return b.readShort() == -1; }, "assert( hasReadableBytes(2) )"},
        {"uint16", [](AbstractDataBuffer &b) { b.writeShort(40000); }, QByteArray::fromHex("409c"),
         QByteArray::fromHex("9c40"), [](AbstractDataBuffer &b) { return quint16(b.readShort()) == 40000; },
         [](AbstractDataBuffer &b) { return quint16(b.readShort()) == 65535; },
         "assert( hasReadableBytes(2) )"},
        {"int32", [](AbstractDataBuffer &b) { b.writeInt(0x01020304); }, QByteArray::fromHex("04030201"),
         QByteArray::fromHex("01020304"), [](AbstractDataBuffer &b) { return b.readInt() == 0x01020304; },
         [](AbstractDataBuffer &b) { return b.readInt() == -1; }, "assert( hasReadableBytes(4) )"},
        {"int64", [](AbstractDataBuffer &b) { b.writeLong(0x0102030405060708LL); },
         QByteArray::fromHex("0807060504030201"), QByteArray::fromHex("0102030405060708"),
         [](AbstractDataBuffer &b) { return b.readLong() == 0x0102030405060708LL; },
         [](AbstractDataBuffer &b) { return b.readLong() == -1; }, "assert( hasReadableBytes(8) )"},
        {"float", [](AbstractDataBuffer &b) { b.writeFloat(1.5f); }, QByteArray::fromHex("0000c03f"),
         QByteArray::fromHex("3fc00000"), [](AbstractDataBuffer &b) { return b.readFloat() == 1.5f; },
         [](AbstractDataBuffer &b) { return allOnes(b.readFloat()); }, "assert( hasReadableBytes(4) )"},
        {"double", [](AbstractDataBuffer &b) { b.writeDouble(-2.5); },
         QByteArray::fromHex("00000000000004c0"), QByteArray::fromHex("c004000000000000"),
         [](AbstractDataBuffer &b) { return b.readDouble() == -2.5; },
         [](AbstractDataBuffer &b) { return allOnes(b.readDouble()); }, "assert( hasReadableBytes(8) )"},
        {"string", [](AbstractDataBuffer &b) { b.writeString("\xc3\xa9z"); },
         QByteArray::fromHex("0300c3a97a"), QByteArray::fromHex("0003c3a97a"),
         [](AbstractDataBuffer &b) {
             // The count in front is in bytes, not characters: the accented letter takes two bytes
             // in UTF-8 and the z one, which gives 3.
             std::string s;
             b.readString(s);
             return s == "\xc3\xa9z";
         },
         [](AbstractDataBuffer &b) {
             // Starts with text in it, so an empty result proves that a missing count clears the
             // string. A count that is present but wrong leaves the string alone, as
             // stringCountOutOfRange checks.
             std::string s = "old";
             b.readString(s);
             return s.empty();
         },
         "assert( hasReadableBytes(2) )"},
        {"byte array", [](AbstractDataBuffer &b) { b.writeByteArray("\x00\x01\xff", 3); },
         QByteArray::fromHex("03000001ff"), QByteArray::fromHex("00030001ff"),
         [](AbstractDataBuffer &b) {
             // The sample holds a zero byte, so the compare goes by length; a text compare would
             // stop at the first byte.
             char out[3];
             return b.readByteArray(out, 3) == 3 && std::memcmp(out, "\x00\x01\xff", 3) == 0;
         },
         [](AbstractDataBuffer &b) {
             char out[3];
             return b.readByteArray(out, 3) == -1;
         },
         "assert( hasReadableBytes(2) )"},
        {"int16 array",
         [](AbstractDataBuffer &b) {
             // Order applies to the count and to each item separately, never to the sequence of
             // items: 1 turns from 01 00 into 00 01 and stays first, while -1 is ff ff either way.
             const short v[] = {1, -1};
             b.writeShortArray(v, 2);
         },
         QByteArray::fromHex("02000100ffff"), QByteArray::fromHex("00020001ffff"),
         [](AbstractDataBuffer &b) {
             // Unlike readByteArray, this call is given no size, so the destination must have room
             // for as many items as the count in the data says.
             short out[2];
             return b.readShortArray(out) == 2 && out[0] == 1 && out[1] == -1;
         },
         [](AbstractDataBuffer &b) {
             short out[2];
             return b.readShortArray(out) == -1;
         },
         "assert( hasReadableBytes(2) )"},
        {"int32 array",
         [](AbstractDataBuffer &b) {
             const int v[] = {7};
             b.writeIntArray(v, 1);
         },
         QByteArray::fromHex("010007000000"), QByteArray::fromHex("000100000007"),
         [](AbstractDataBuffer &b) {
             int out[1];
             return b.readIntArray(out) == 1 && out[0] == 7;
         },
         [](AbstractDataBuffer &b) {
             int out[1];
             return b.readIntArray(out) == -1;
         },
         "assert( hasReadableBytes(2) )"},
        {"int64 array",
         [](AbstractDataBuffer &b) {
             const long long v[] = {-2};
             b.writeLongArray(v, 1);
         },
         QByteArray::fromHex("0100feffffffffffffff"), QByteArray::fromHex("0001fffffffffffffffe"),
         [](AbstractDataBuffer &b) {
             long long out[1];
             return b.readLongArray(out) == 1 && out[0] == -2;
         },
         [](AbstractDataBuffer &b) {
             long long out[1];
             return b.readLongArray(out) == -1;
         },
         "assert( hasReadableBytes(2) )"},
        {"bool array",
         [](AbstractDataBuffer &b) {
             // Each bool takes one whole byte, so only the two bytes of the count differ between
             // the orders.
             const bool v[] = {true, false, true};
             b.writeBooleanArray(v, 3);
         },
         QByteArray::fromHex("0300010001"), QByteArray::fromHex("0003010001"),
         [](AbstractDataBuffer &b) {
             bool out[3];
             return b.readBooleanArray(out) == 3 && out[0] && !out[1] && out[2];
         },
         [](AbstractDataBuffer &b) {
             bool out[3];
             return b.readBooleanArray(out) == -1;
         },
         "assert( hasReadableBytes(2) )"},
        {"float array",
         [](AbstractDataBuffer &b) {
             const float v[] = {1.5f};
             b.writeFloatArray(v, 1);
         },
         QByteArray::fromHex("01000000c03f"), QByteArray::fromHex("00013fc00000"),
         [](AbstractDataBuffer &b) {
             float out[1];
             return b.readFloatArray(out) == 1 && out[0] == 1.5f;
         },
         [](AbstractDataBuffer &b) {
             float out[1];
             return b.readFloatArray(out) == -1;
         },
         "assert( hasReadableBytes(2) )"},
        {"double array",
         [](AbstractDataBuffer &b) {
             const double v[] = {-2.5};
             b.writeDoubleArray(v, 1);
         },
         QByteArray::fromHex("010000000000000004c0"), QByteArray::fromHex("0001c004000000000000"),
         [](AbstractDataBuffer &b) {
             double out[1];
             return b.readDoubleArray(out) == 1 && out[0] == -2.5;
         },
         [](AbstractDataBuffer &b) {
             double out[1];
             return b.readDoubleArray(out) == -1;
         },
         "assert( hasReadableBytes(2) )"},
        {"string array",
         [](AbstractDataBuffer &b) {
             // An empty item still writes its own count of 0, which is the trailing 00 00; without
             // it the reader could not tell where the items end.
             const std::string v[] = {"a", ""};
             b.writeStringArray(v, 2);
         },
         QByteArray::fromHex("0200010061"
                             "0000"),
         QByteArray::fromHex("0002000161"
                             "0000"),
         [](AbstractDataBuffer &b) {
             // Both items are filled beforehand, so the empty second one must have been
             // overwritten by the read.
             std::string out[2] = {"x", "y"};
             return b.readStringArray(out) == 2 && out[0] == "a" && out[1].empty();
         },
         [](AbstractDataBuffer &b) {
             std::string out[2];
             return b.readStringArray(out) == -1;
         },
         "assert( hasReadableBytes(2) )"},
    };
    return cases;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot once for each
// row of the slot with the same name plus _data. That pairing is by name only, so both must be
// renamed together.
class TestDataBuffer : public QObject
{
    Q_OBJECT

private slots:
    void factoryCapacity_data();
    void factoryCapacity();
    void growthDoublesAndKeepsBytes();
    void copyKeepsOrderStorageAndIndexes();

    void wireTypes_data();
    void wireTypes();
    void boolOnlyOneIsTrue();
    void arrayItemsCutShortReadSentinels();

    void stringCountOutOfRange_data();
    void stringCountOutOfRange();
    void byteArrayReads_data();
    void byteArrayReads();
    void emptyByteArrayWritesCountOnly();
    void blobBodyChecksLength();
    void readsIntoAnotherBuffer();

    void overlongCountsAreRefused_data();
    void overlongCountsAreRefused();
    void growthPastInt32IsRefused();

    void invalidIndexRequestsChangeNothing_data();
    void invalidIndexRequestsChangeNothing();
    void discardReadBytes();
    void absoluteAccessOutsideStorageIsIgnored();
    void searches_data();
    void searches();
    void swapsAndText();
};

// The capacity can be lower than the request: asking for 20 gives 16, and so does a negative
// number. Code that needs the room must let the buffer grow.
void TestDataBuffer::factoryCapacity_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("capacity");
    QTest::newRow("small") << 20 << 16;
    QTest::newRow("negative") << -4 << 16;
    QTest::newRow("32") << 32 << 32;
    QTest::newRow("1 MiB") << 0x100000 << 0x100000;
}

void TestDataBuffer::factoryCapacity()
{
    QFETCH(int, requested);
    QFETCH(int, capacity);
    for (ByteOrder order : {BigEndian, LittleEndian}) {
        BufferPtr b = makeBuffer(order, requested);
        QCOMPARE(b->getOrder(), order);
        QCOMPARE(b->getCapacity(), capacity);
        QCOMPARE(b->getReaderIndex(), 0);
        QCOMPARE(b->getWriterIndex(), 0);
        QCOMPARE(BufferFactory::firstIndexOf(*b, 0, capacity, 1), -1); // zero-filled
    }
    // Without an order, or with a number that is no ByteOrder value such as 7, the factory falls
    // back to little endian.
    QCOMPARE(BufferPtr(BufferFactory::newBuffer(requested))->getOrder(), LittleEndian);
    QCOMPARE(BufferPtr(BufferFactory::newBuffer(ByteOrder(7), requested))->getOrder(), LittleEndian);
}

void TestDataBuffer::growthDoublesAndKeepsBytes()
{
    BufferPtr b = makeBuffer(LittleEndian, 32);
    for (int i = 0; i < 30; ++i)
        b->writeByte(i);
    // The four bytes start at index 30 and would end at 34, past the capacity of 32, so the
    // storage doubles to 64 in the middle of a field that crosses the old end.
    b->writeInt(0x11223344);
    QCOMPARE(b->getCapacity(), 64);
    QCOMPARE(b->getWriterIndex(), 34);
    for (int i = 0; i < 30; ++i)
        QCOMPARE(int(b->getByte(i)), i);
    QCOMPARE(b->getInt(30), 0x11223344);

    BufferPtr small = makeBuffer(LittleEndian, 16);
    // 17 bytes need one doubling, from 16 to 32. The next 100 bring the writer to 117, which takes
    // two doublings in a single write, through 64 to 128.
    small->writeZero(17);
    QCOMPARE(small->getCapacity(), 32);
    small->writeZero(100);
    QCOMPARE(small->getCapacity(), 128);
    QVERIFY(!small->hasWriteFailed());
}

void TestDataBuffer::copyKeepsOrderStorageAndIndexes()
{
    for (ByteOrder order : {BigEndian, LittleEndian}) {
        BufferPtr b = makeBuffer(order, 32);
        b->writeInt(0x01020304);
        b->writeShort(5);
        // Moves the reader to 1, so that a copy which started reading from 0 again would be
        // noticed.
        b->readByte();
        BufferPtr c(BufferFactory::copiedBuffer(*b));
        QCOMPARE(c->getOrder(), order);
        QCOMPARE(c->getCapacity(), 32);
        QCOMPARE(c->getReaderIndex(), 1);
        QCOMPARE(c->getWriterIndex(), 6);
        // Compares the full capacity, not just the six bytes written, because the copy takes over
        // the storage behind the writer index as well.
        QCOMPARE(QByteArray(c->getBuffer(), 32), QByteArray(b->getBuffer(), 32));
        c->writeInt(9); // the copy owns its storage
        QCOMPARE(b->getWriterIndex(), 6);
    }
}

// The rows carry plain ints, which Qt Test can store without a metatype declaration; the test
// casts the order back to ByteOrder.
void TestDataBuffer::wireTypes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("order");
    for (int i = 0; i < int(wireCases().size()); ++i) {
        QTest::addRow("%s LE", wireCases()[i].name) << i << int(LittleEndian);
        QTest::addRow("%s BE", wireCases()[i].name) << i << int(BigEndian);
    }
}

// Writing and reading are each checked against the table's bytes rather than against each other,
// so a mistake made the same way in both directions can't cancel out.
void TestDataBuffer::wireTypes()
{
    QFETCH(int, index);
    QFETCH(int, order);
    const WireCase &c = wireCases()[size_t(index)];
    const ByteOrder byteOrder = ByteOrder(order);
    const QByteArray expected = byteOrder == LittleEndian ? c.little : c.big;

    BufferPtr out = makeBuffer(byteOrder, 16);
    c.write(*out);
    // Compared as hex so that a failure prints readable digits.
    QCOMPARE(written(*out).toHex(), expected.toHex());
    QVERIFY(!out->hasWriteFailed());

    BufferPtr in = bufferWith(byteOrder, expected);
    QVERIFY(c.readsBack(*in));
    // Nothing may be left over: a read that gave the right value but took too few bytes would
    // shift every later field.
    QCOMPARE(in->readableBytes(), 0);

    // A field cut short: the sentinel, a log line, and the reader index stays.
    const int cut = qMin(expected.size() - 1, 1);
    // One byte is left of longer fields, which is too little even for a two-byte count. For
    // one-byte types the cut is min(0, 1) = 0, so the buffer is empty.
    BufferPtr shortIn = bufferWith(byteOrder, expected.left(cut));
    QTest::ignoreMessage(QtDebugMsg, c.shortLog);
    QVERIFY(c.readsSentinel(*shortIn));
    QCOMPARE(shortIn->getReaderIndex(), 0);
}

// Reads 02, ff, 01 and 00 in turn. Just the third is true, so a nonzero byte is not enough.
void TestDataBuffer::boolOnlyOneIsTrue()
{
    BufferPtr b = bufferWith(LittleEndian, QByteArray::fromHex("02ff0100"));
    QVERIFY(!b->readBoolean());
    QVERIFY(!b->readBoolean());
    QVERIFY(b->readBoolean());
    QVERIFY(!b->readBoolean());
}

void TestDataBuffer::arrayItemsCutShortReadSentinels()
{
    // Count 3, but only one int32 and two bytes follow.
    BufferPtr b = bufferWith(LittleEndian, QByteArray::fromHex("0300"
                                                               "05000000"
                                                               "0102"));
    int out[3] = {0, 0, 0};
    // Announced twice because two items fail. The first takes 05 00 00 00, leaving two bytes; the
    // second finds too few and leaves them in place, so the third fails in the same way.
    QTest::ignoreMessage(QtDebugMsg, "assert( hasReadableBytes(4) )");
    QTest::ignoreMessage(QtDebugMsg, "assert( hasReadableBytes(4) )");
    // The result is the count from the data, not the number of items that were whole, so a caller
    // can't tell from it that the data ran out.
    QCOMPARE(b->readIntArray(out), 3);
    QCOMPARE(out[0], 5);
    QCOMPARE(out[1], -1);
    QCOMPARE(out[2], -1);

    BufferPtr zero = bufferWith(LittleEndian, QByteArray::fromHex("0000"));
    QCOMPARE(zero->readIntArray(out), 0);
    // ff ff is -1 as a signed 16-bit count. It is returned as it stands, and its two bytes are
    // used up.
    BufferPtr negative = bufferWith(LittleEndian, QByteArray::fromHex("ffff"));
    QCOMPARE(negative->readIntArray(out), -1);
    QCOMPARE(negative->readableBytes(), 0);
}

// The reader ends at 2 in all three rows: the count is consumed even when the text behind it is
// refused. In the second row the count says 5 but one byte follows.
void TestDataBuffer::stringCountOutOfRange_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("readerAfter");
    QTest::addColumn<bool>("logged");
    QTest::newRow("empty") << QByteArray::fromHex("0000") << QByteArray() << 2 << false;
    QTest::newRow("count past end") << QByteArray::fromHex("050061") << QByteArray("kept") << 2 << true;
    QTest::newRow("negative count") << QByteArray::fromHex("ffff61") << QByteArray("kept") << 2 << true;
}

void TestDataBuffer::stringCountOutOfRange()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QFETCH(int, readerAfter);
    QFETCH(bool, logged);
    BufferPtr b = bufferWith(LittleEndian, bytes);
    // Tells the outcomes apart: a count of 0 empties the string, a refused count leaves it as it
    // was.
    std::string out = "kept";
    if (logged)
        QTest::ignoreMessage(QtDebugMsg, "assert(hasReadableBytes(length)");
    b->readString(out);
    QCOMPARE(QByteArray::fromStdString(out), expected);
    QCOMPARE(b->getReaderIndex(), readerAfter);
}

void TestDataBuffer::byteArrayReads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("readerAfter");
    QTest::addColumn<QByteArray>("copied");
    const QByteArray ten = QByteArray::fromHex("00010203040506070809");
    // The count is 10 and the destination holds 8, so 8 bytes are copied, but the reader moves
    // over all 10, from 2 to 12. The next field, here 7f, is then read from its proper place.
    QTest::newRow("larger than destination")
        << QByteArray::fromHex("0a00") + ten + "\x7f" << 8 << 12 << ten.left(8);
    QTest::newRow("fits") << QByteArray::fromHex("0300") + ten.left(3) << 3 << 5 << ten.left(3);
    QTest::newRow("count past end") << QByteArray::fromHex("0b00") + ten << -1 << 2 << QByteArray();
    QTest::newRow("zero count") << QByteArray::fromHex("0000") << 0 << 2 << QByteArray();
    // fe ff is -2, and the result is that raw count. A count past the end gives -1 instead, so
    // callers should treat anything below 0 as a refusal.
    QTest::newRow("negative count") << QByteArray::fromHex("feff") << -2 << 2 << QByteArray();
}

void TestDataBuffer::byteArrayReads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(int, readerAfter);
    QFETCH(QByteArray, copied);
    BufferPtr b = bufferWith(LittleEndian, bytes);
    char out[8];
    // A fill value that is absent from the sample bytes shows how far the read wrote.
    std::memset(out, 0x55, sizeof out);
    // A zero count is logged too, although it is a valid empty array. The pattern is loose because
    // the rows share one check for differing messages.
    if (result <= 0)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("assert"));
    QCOMPARE(b->readByteArray(out, 8), result);
    QCOMPARE(b->getReaderIndex(), readerAfter);
    QCOMPARE(QByteArray(out, copied.size()), copied);
    // Looks at the first byte behind the copied ones. With 8 bytes copied there is no such byte in
    // the array, hence the condition.
    if (copied.size() < 8)
        QCOMPARE(out[copied.size()], char(0x55));
}

// Zero length is logged yet counts as a success: the count 00 00 goes out and the failure flag
// stays clear, so a null pointer is fine there.
void TestDataBuffer::emptyByteArrayWritesCountOnly()
{
    BufferPtr b = makeBuffer(LittleEndian);
    QTest::ignoreMessage(QtDebugMsg, "assert(length > 0)");
    b->writeByteArray(nullptr, 0);
    QCOMPARE(written(*b).toHex(), QByteArray("0000"));
    QVERIFY(!b->hasWriteFailed());

    // A negative length is refused whole: no count without its bytes.
    BufferPtr negative = makeBuffer(LittleEndian);
    QTest::ignoreMessage(QtDebugMsg, "assert( length >= 0 && length <= 32767 )");
    QVERIFY(!negative->writeByteArray("abc", -3));
    QCOMPARE(negative->getWriterIndex(), 0);
    QVERIFY(negative->hasWriteFailed());
}

// Here the length is a separate int of 4 with three bytes behind it. The body read is refused as a
// whole, copying nothing and leaving the reader at 4, so the same bytes can still be read with the
// right length.
void TestDataBuffer::blobBodyChecksLength()
{
    BufferPtr b = bufferWith(LittleEndian, QByteArray::fromHex("04000000aabbcc"));
    const int n = b->readInt();
    char out[4] = {0, 0, 0, 0};
    QTest::ignoreMessage(QtDebugMsg, "assert(hasReadableBytes(length)");
    b->readBytes(out, n);
    QCOMPARE(b->getReaderIndex(), 4);
    QCOMPARE(out[0], char(0));
    b->readBytes(out, 3);
    QCOMPARE(QByteArray(out, 3).toHex(), QByteArray("aabbcc"));
}

void TestDataBuffer::readsIntoAnotherBuffer()
{
    BufferPtr src = bufferWith(LittleEndian, QByteArray(40, 'a'));
    BufferPtr dst = makeBuffer(LittleEndian, 16);
    // With a length given, the destination grows from 16 to 32 to take all 30 bytes.
    src->readBytes(*dst, 30); // grows the destination
    QCOMPARE(dst->getWriterIndex(), 30);
    QCOMPARE(dst->getCapacity(), 32);
    QCOMPARE(src->getReaderIndex(), 30);
    QTest::ignoreMessage(QtDebugMsg, "assert(hasReadableBytes(length))");
    // The source has 40 - 30 = 10 bytes left, so 11 is refused and its reader stays at 30.
    src->readBytes(*dst, 11);
    QCOMPARE(src->getReaderIndex(), 30);
    // Without a length the free room decides and the destination does not grow: 32 - 30 = 2 bytes
    // move.
    src->readBytes(*dst); // fills the two writable bytes
    QCOMPARE(dst->getWriterIndex(), 32);
    QCOMPARE(src->getReaderIndex(), 32);

    BufferPtr copy = makeBuffer(LittleEndian, 16);
    // Takes the 8 unread bytes and advances the source's reader to its end, so writing from a
    // buffer also drains it.
    copy->writeBytes(*src);
    QCOMPARE(copy->getWriterIndex(), 8);
    QCOMPARE(src->readableBytes(), 0);
}

// 32767 is the largest count a signed 16-bit field can hold.
void TestDataBuffer::overlongCountsAreRefused_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("at the limit") << 32767 << true;
    QTest::newRow("one past") << 32768 << false;
    QTest::newRow("far past") << 70000 << false;
}

void TestDataBuffer::overlongCountsAreRefused()
{
    // A count cut to 16 bits would disagree with the bytes behind it.
    QFETCH(int, count);
    QFETCH(bool, accepted);
    const std::string text(size_t(count), 'x');
    const std::vector<int> ints(size_t(count), 1);
    const std::vector<std::string> strings(2, std::string());
    // The first item is acceptable and the second may be too long, so the array write has to check
    // its items before it puts down the count.
    const std::vector<std::string> longItem = {"a", text};
    const std::vector<std::function<bool(AbstractDataBuffer &)>> writes = {
        [&](AbstractDataBuffer &b) { return b.writeString(text); },
        [&](AbstractDataBuffer &b) { return b.writeByteArray(text.data(), count); },
        [&](AbstractDataBuffer &b) { return b.writeIntArray(ints.data(), count); },
        [&](AbstractDataBuffer &b) { return b.writeStringArray(longItem.data(), 2); },
    };
    for (size_t i = 0; i < writes.size(); ++i) {
        BufferPtr b = makeBuffer(LittleEndian);
        // Puts the field at index 1, so that an undone write must return to where it began and not
        // just to 0.
        b->writeByte(7);
        if (!accepted)
            QTest::ignoreMessage(QtDebugMsg, "assert( length >= 0 && length <= 32767 )");
        QCOMPARE(writes[i](*b), accepted);
        QCOMPARE(b->hasWriteFailed(), !accepted);
        if (accepted) {
            b->readByte();
            // The string array has two items however long the second is, so its leading count is
            // 2; the other three writes lead with the tested count.
            QCOMPARE(int(b->readShort()), i == 3 ? 2 : count);
        } else {
            QCOMPARE(b->getWriterIndex(), 1); // nothing of the field was written
        }
    }
}

void TestDataBuffer::growthPastInt32IsRefused()
{
    BufferPtr b = makeBuffer(LittleEndian);
    // With the writer at 1, adding INT_MAX no longer fits an int, so the limit has to be tested
    // without letting the sum wrap to a negative number.
    b->writeByte(1);
    QTest::ignoreMessage(QtDebugMsg, "assert( mWriterIndex + length <= INT_MAX )");
    QVERIFY(!b->writeZero(INT_MAX));
    QVERIFY(b->hasWriteFailed());
    QCOMPARE(b->getWriterIndex(), 1);
    // Refused before any storage is reserved: the capacity is unchanged.
    QCOMPARE(b->getCapacity(), 32);
    QTest::ignoreMessage(QtDebugMsg, "assert( mWriterIndex + length <= INT_MAX )");
    QVERIFY(!b->ensureWritableBytes(INT_MAX));
    // Cleared first, so the last check reports on this write and not on the refused ones before
    // it.
    b->clearWriteFailed();
    QVERIFY(b->writeInt(3)); // still usable
    QVERIFY(!b->hasWriteFailed());
}

// The operation numbers match the switch in the test: 0 sets and 1 moves the reader, 2 sets and 3
// moves the writer, 4 sets both. A new row needs a number that the switch knows.
void TestDataBuffer::invalidIndexRequestsChangeNothing_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QString>("log");
    const QString reader = "assert((pos >= 0 && pos <= mWriterIndex )";
    const QString writer = "assert( pos >= mReaderIndex && pos <= mBufferSize )";
    // The buffer under test has reader 2, writer 6, capacity 32.
    QTest::newRow("reader below 0") << 0 << -1 << reader;
    QTest::newRow("reader past writer") << 0 << 7 << reader;
    // Moves are judged by where they would end: 2 + 5 = 7 lies past the writer at 6, and 2 - 3 =
    // -1 lies below 0.
    QTest::newRow("reader moved past writer") << 1 << 5 << reader;
    QTest::newRow("reader moved below 0") << 1 << -3 << reader;
    QTest::newRow("writer below reader") << 2 << 1 << writer;
    QTest::newRow("writer past capacity") << 2 << 33 << writer;
    // 6 + 27 = 33 is one past the capacity. The next row adds INT_MAX, where a wrapped sum would
    // come out negative.
    QTest::newRow("writer moved past capacity") << 3 << 27 << writer;
    QTest::newRow("writer moved overflowing") << 3 << INT_MAX << writer;
    QTest::newRow("both, reader after writer")
        << 4 << 0 << "assert( readerPos >= 0 && readerPos <= writerPos && writerPos <= mBufferSize )";
}

void TestDataBuffer::invalidIndexRequestsChangeNothing()
{
    QFETCH(int, operation);
    QFETCH(int, argument);
    QFETCH(QString, log);
    BufferPtr b = makeBuffer(LittleEndian);
    // Sets both indexes over the zero-filled storage, so no bytes have to be written first.
    b->setIndex(2, 6);
    QTest::ignoreMessage(QtDebugMsg, log.toLatin1().constData());
    switch (operation) {
    case 0:
        b->setReaderIndex(argument);
        break;
    case 1:
        b->increaseReaderIndex(argument);
        break;
    case 2:
        b->setWriterIndex(argument);
        break;
    case 3:
        b->increaseWriterIndex(argument);
        break;
    default:
        // The row's argument is not used here. Each number alone would fit the storage; it is
        // their order that is refused.
        b->setIndex(5, 3);
    }
    // Both indexes are checked in each row, since a refused request for one must not disturb the
    // other.
    QCOMPARE(b->getReaderIndex(), 2);
    QCOMPARE(b->getWriterIndex(), 6);
}

void TestDataBuffer::discardReadBytes()
{
    BufferPtr b = bufferWith(LittleEndian, QByteArray("0123456789ab"));
    // With the reader at 0 there is nothing to drop, so the writer stays at 12.
    b->discardReadBytes();
    QCOMPARE(b->getWriterIndex(), 12);
    b->setReaderIndex(5);
    // The 12 - 5 = 7 unread bytes move to the front and both indexes go down by 5. Absolute
    // positions noted before this call no longer fit.
    b->discardReadBytes();
    QCOMPARE(b->getReaderIndex(), 0);
    QCOMPARE(b->getWriterIndex(), 7);
    QCOMPARE(written(*b), QByteArray("56789ab"));
}

void TestDataBuffer::absoluteAccessOutsideStorageIsIgnored()
{
    BufferPtr b = makeBuffer(BigEndian, 32);
    // Index 28 is the last place for four bytes in 32; at 29 they would end at 33, which is
    // refused.
    b->setInt(28, 0x01020304);
    QCOMPARE(QByteArray(b->getBuffer() + 28, 4).toHex(), QByteArray("01020304"));
    QCOMPARE(b->getInt(28), 0x01020304);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("assert\\( index >= 0"));
    b->setInt(29, 5);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("assert\\( index >= 0"));
    QCOMPARE(b->getLong(-1), -1LL);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("assert\\( index >= 0"));
    // The first two bytes would fit, but the write is refused as a whole, as the unchanged int at
    // 28 shows.
    b->setBytes(30, "abc", 3);
    QCOMPARE(b->getInt(28), 0x01020304);
    // Absolute writes do not move the writer index, so what they store does not count as readable.
    QCOMPARE(b->getWriterIndex(), 0);
}

// A start below the end searches forward over from up to to - 1; a start above it searches
// backward over from - 1 down to to. So 31 to 1 begins at 30 and finds 2, not 31. Bounds outside
// the storage are cut to it: 100 to 0 begins at 31.
void TestDataBuffer::searches_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("found");
    // 0x7a at indexes 0, 2 and 31 of a 32-byte buffer.
    QTest::newRow("forward from negative") << -5 << 3 << 0;
    QTest::newRow("forward skips") << 1 << 32 << 2;
    QTest::newRow("forward end excluded") << 3 << 31 << -1;
    QTest::newRow("forward past capacity") << 3 << 1000 << 31;
    QTest::newRow("backward from past capacity") << 100 << 0 << 31;
    QTest::newRow("backward end excluded") << 31 << 1 << 2;
    QTest::newRow("backward to included") << 2 << 0 << 0;
    QTest::newRow("backward negative from") << -1 << -10 << -1;
}

void TestDataBuffer::searches()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, found);
    BufferPtr b = makeBuffer(LittleEndian, 32);
    // setByte leaves the writer at 0, so the hits prove that the search covers the whole storage
    // and not just the bytes written.
    for (int i : {0, 2, 31})
        b->setByte(i, 0x7a);
    QCOMPARE(b->indexOf(from, to, 0x7a), found);
}

void TestDataBuffer::swapsAndText()
{
    QCOMPARE(BufferFactory::swapShort(0x0102), short(0x0201));
    QCOMPARE(BufferFactory::swapInt(0x01020304), 0x04030201);
    QCOMPARE(BufferFactory::swapLong(0x0102030405060708LL), 0x0807060504030201LL);
    BufferPtr b = makeBuffer(LittleEndian, 64);
    b->writeInt(1);
    b->readByte();
    // The last number is the capacity of 64, not the three unread bytes between index 1 and 4.
    QCOMPARE(QString::fromStdString(b->toString()), QString("ridx=1, widx=4, len=64"));
}

// Makes a main that needs no display. The moc output is included below it because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDataBuffer)
#include "tst_databuffer.moc"
