/*
 * Checks how tag values are laid out in eight raw bytes under the codes 0 to 16. Codes 0 to 7 are
 * big-endian, 8 and 9 are little-endian 16-bit numbers, 10 to 15 put the lowest 16-bit word first
 * with each word big-endian, and 16 is a single byte. One pair of functions works on variants and
 * the other on doubles, and both are held to fixed byte patterns as well as round trips, since a
 * round trip alone would miss an error made alike in both directions. They differ on values that
 * do not fit: the variant encoder cuts off high bits, the double one saturates.
 */
#include "QorvexApi/user/tagvaluecodec.h"

#include <QtTest>

#include <cmath>
#include <cstring>

Q_DECLARE_METATYPE(QVariant)

namespace {

// Fills up to eight bytes with zeros; the loop is needed because resize() does not promise the
// value of the bytes it adds. A plain literal ends at its first zero byte, which does no harm to
// "\x3F\x80\x00\x00" as the zeros are added again, but a pattern that begins with zeros must come
// as a QByteArray with its length.
QByteArray raw8(const QByteArray &prefix)
{
    QByteArray r = prefix;
    r.resize(8);
    for (int i = prefix.size(); i < 8; ++i)
        r[i] = 0;
    return r;
}

} // namespace

class TstTagValueCodec : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void encodeRoundTrip_data();
    void encodeRoundTrip();
    void encodeLayouts_data();
    void encodeLayouts();
    void numberLayouts_data();
    void numberLayouts();
    void numberRoundTripsEveryCode();
    void numberSaturatesOutOfRange();
};

void TstTagValueCodec::decode_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("0 int16 BE") << 0u << raw8("\x12\x34") << QVariant::fromValue<short>(4660);
    // 0xFFFE is 65534, and as a signed 16-bit number 65534 - 65536 = -2. The next row reads the
    // same bytes unsigned.
    QTest::newRow("0 negative") << 0u << raw8("\xFF\xFE") << QVariant::fromValue<short>(-2);
    QTest::newRow("1 uint16 BE") << 1u << raw8("\xFF\xFE") << QVariant::fromValue<ushort>(65534);
    QTest::newRow("2 int32 BE") << 2u << raw8("\xFF\xFF\xFF\xFB") << QVariant::fromValue<int>(-5);
    QTest::newRow("2 int32 order") << 2u << raw8("\x12\x34\x56\x78") << QVariant::fromValue<int>(0x12345678);
    QTest::newRow("3 uint32 BE") << 3u << raw8("\xFF\xFF\xFF\xFB") << QVariant::fromValue<uint>(0xFFFFFFFBu);
    QTest::newRow("4 int64 BE") << 4u << QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE", 8)
                                << QVariant::fromValue<qint64>(-2);
    QTest::newRow("5 uint64 BE") << 5u << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)
                                 << QVariant::fromValue<quint64>(Q_UINT64_C(0x0102030405060708));
    QTest::newRow("6 float BE") << 6u << raw8("\x3F\x80\x00\x00") << QVariant::fromValue<float>(1.0f);
    QTest::newRow("7 double BE") << 7u << QByteArray("\x40\x09\x21\xFB\x54\x44\x2D\x18", 8)
                                 << QVariant::fromValue<double>(3.141592653589793);
    // The same bytes as in the first row, with the low byte first: 0x3412 is 13330.
    QTest::newRow("8 int16 LE") << 8u << raw8("\x12\x34") << QVariant::fromValue<short>(13330);
    QTest::newRow("9 uint16 LE") << 9u << raw8("\xFE\xFF") << QVariant::fromValue<ushort>(65534);
    // The words 0x1234 and 0x5678 change places, but the bytes inside each keep their order. A
    // plain little-endian reading would give 0x78563412.
    QTest::newRow("10 int32 words swapped")
        << 10u << raw8("\x12\x34\x56\x78") << QVariant::fromValue<int>(0x56781234);
    QTest::newRow("10 negative") << 10u << raw8("\xFF\xFB\xFF\xFF") << QVariant::fromValue<int>(-5);
    QTest::newRow("11 uint32 words swapped")
        << 11u << raw8("\x12\x34\xF6\x78") << QVariant::fromValue<uint>(0xF6781234u);
    // All four words are reversed, not just swapped in pairs: 1, 2, 3, 4 becomes
    // 0x0004000300020001.
    QTest::newRow("12 int64 words swapped") << 12u << QByteArray("\x00\x01\x00\x02\x00\x03\x00\x04", 8)
                                            << QVariant::fromValue<qint64>(Q_INT64_C(0x0004000300020001));
    QTest::newRow("13 uint64 words swapped") << 13u << QByteArray("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF", 8)
                                             << QVariant::fromValue<quint64>(Q_UINT64_C(0xFFFFFFFFFFFFFFFE));
    QTest::newRow("14 float words swapped")
        << 14u << raw8(QByteArray("\x00\x00\x3F\x80", 4)) << QVariant::fromValue<float>(1.0f);
    QTest::newRow("15 double words swapped") << 15u << QByteArray("\x2D\x18\x54\x44\x21\xFB\x40\x09", 8)
                                             << QVariant::fromValue<double>(3.141592653589793);
    // Only the first byte counts: 0xC8 is 200, and the 0x01 after it is ignored.
    QTest::newRow("16 byte") << 16u << raw8("\xC8\x01") << QVariant::fromValue<uchar>(200);
    // An unknown code yields the boolean false, not an invalid variant.
    QTest::newRow("17 unknown") << 17u << raw8("\x12\x34") << QVariant(false);
    // 0x100 has 0 in its low 8 bits and is therefore read as code 0.
    QTest::newRow("only low 8 bits count") << 0x100u << raw8("\x12\x34") << QVariant::fromValue<short>(4660);
}

void TstTagValueCodec::decode()
{
    QFETCH(uint, code);
    QFETCH(QByteArray, raw);
    QFETCH(QVariant, expected);
    // The old content is a text, so a decoder that left the variant alone would be caught.
    QVariant value(QStringLiteral("stale"));
    TagValueCodec::decode(&value, code, reinterpret_cast<const unsigned char *>(raw.constData()));
    // The type is compared on its own because variants of different number types can compare
    // equal, as a short 200 and an int 200 do.
    QCOMPARE(value.userType(), expected.userType());
    QCOMPARE(value, expected);
}

void TstTagValueCodec::encodeRoundTrip_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QVariant>("value");
    // Each value fits the narrowest code of its group: -12345 a signed 16-bit number, 200 a single
    // byte. -2.5 is exact in binary, so the float codes lose nothing.
    const QVariant i = -12345;
    for (uint code : {0u, 2u, 4u, 8u, 10u, 12u})
        QTest::addRow("signed code %u", code) << code << i;
    for (uint code : {1u, 3u, 5u, 9u, 11u, 13u, 16u})
        QTest::addRow("unsigned code %u", code) << code << QVariant(200u);
    for (uint code : {6u, 7u, 14u, 15u})
        QTest::addRow("real code %u", code) << code << QVariant(-2.5);
}

void TstTagValueCodec::encodeRoundTrip()
{
    QFETCH(uint, code);
    QFETCH(QVariant, value);
    unsigned char raw[8];
    TagValueCodec::encode(value, code, raw);
    QVariant back;
    TagValueCodec::decode(&back, code, raw);
    // Compared as doubles, because the decoded variant has the type of the code and not that of
    // the value put in.
    QCOMPARE(back.toDouble(), value.toDouble());
}

void TstTagValueCodec::encodeLayouts_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("single 1.0 code 14") << 14u << QVariant(1.0) << raw8(QByteArray("\x00\x00\x3F\x80", 4));
    QTest::newRow("single 1.0 code 6") << 6u << QVariant(1.0) << raw8("\x3F\x80\x00\x00");
    // The high bits are dropped: 0x12345 leaves 0x2345. quantize() would give 32767 for this value
    // and code.
    QTest::newRow("int16 cut to 16 bits") << 0u << QVariant(0x12345) << raw8("\x23\x45");
    QTest::newRow("byte low 8 bits") << 16u << QVariant(0x1FF) << raw8("\xFF");
    QTest::newRow("above 16 writes zeros") << 40u << QVariant(7) << raw8(QByteArray());
}

void TstTagValueCodec::encodeLayouts()
{
    QFETCH(uint, code);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, raw);
    unsigned char out[8];
    // The buffer starts with a pattern other than zero, so the comparison of all eight bytes shows
    // that the encoder also clears those the code does not use.
    std::memset(out, 0xAA, sizeof out);
    TagValueCodec::encode(value, code, out);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), 8), raw);
}

void TstTagValueCodec::numberLayouts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("raw");

    QTest::newRow("int16 BE") << 0 << 4660.0 << QByteArray::fromHex("1234000000000000");
    QTest::newRow("int16 LE") << 8 << 13330.0 << QByteArray::fromHex("1234000000000000");
    QTest::newRow("int32 BE negative") << 2 << -5.0 << QByteArray::fromHex("fffffffb00000000");
    QTest::newRow("int32 words swapped")
        << 10 << double(0x56781234) << QByteArray::fromHex("1234567800000000");
    QTest::newRow("uint64 BE") << 5 << 1234567890123.0 << QByteArray::fromHex("0000011f71fb04cb");
    // -9876543210 is 0xFFFFFFFDB34FE916; its words in reverse order are e916, b34f, fffd, ffff.
    QTest::newRow("int64 words swapped") << 12 << -9876543210.0 << QByteArray::fromHex("e916b34ffffdffff");
    QTest::newRow("float BE") << 6 << 1.0 << QByteArray::fromHex("3f80000000000000");
    QTest::newRow("float words swapped") << 14 << 1.0 << QByteArray::fromHex("00003f8000000000");
    QTest::newRow("double BE") << 7 << -2.25 << QByteArray::fromHex("c002000000000000");
    QTest::newRow("double words swapped") << 15 << -2.25 << QByteArray::fromHex("000000000000c002");
    QTest::newRow("uint16 LE") << 9 << 65535.0 << QByteArray::fromHex("ffff000000000000");
    QTest::newRow("byte") << 16 << 200.0 << QByteArray::fromHex("c800000000000000");
    QTest::newRow("unknown code") << 17 << 5.0 << QByteArray(8, '\0');
}

void TstTagValueCodec::numberLayouts()
{
    QFETCH(int, code);
    QFETCH(double, value);
    QFETCH(QByteArray, raw);
    QCOMPARE(TagValueCodec::encodeNumber(value, code).toHex(), raw.toHex());
    // A code that is not known has no value to read back, so only its eight zero bytes are
    // checked.
    if (TagValueCodec::isKnownCode(code)) {
        QCOMPARE(TagValueCodec::decodeNumber(raw, code), value);
    }
}

void TstTagValueCodec::numberRoundTripsEveryCode()
{
    for (int code = 0; code <= 16; ++code) {
        // Codes 3, 5, 11 and 13 are unsigned but still get -123, which must be stored as 0. Codes
        // 1 and 9 get a positive value and so check an ordinary unsigned number.
        const double v = code == 16 ? 77 : (code == 1 || code == 9 ? 4000 : -123);
        const bool isUnsigned = code == 1 || code == 3 || code == 5 || code == 9 || code == 11 || code == 13;
        const double expected = isUnsigned && v < 0 ? 0 : v;
        QCOMPARE(TagValueCodec::decodeNumber(TagValueCodec::encodeNumber(v, code), code), expected);
    }
}

void TstTagValueCodec::numberSaturatesOutOfRange()
{
    QCOMPARE(TagValueCodec::quantize(1e9, 0), 32767.0);
    QCOMPARE(TagValueCodec::quantize(-1e9, 1), 0.0);
    // A double cannot hold 9223372036854775807; the literal itself rounds to 2^63, so the
    // comparison is made with that. The limit of code 13 likewise becomes 2^64.
    QCOMPARE(TagValueCodec::quantize(1e30, 4), 9223372036854775807.0);
    QCOMPARE(TagValueCodec::quantize(1e30, 13), 18446744073709551615.0);
    // NaN has no nearest whole number and is stored as 0.
    QCOMPARE(TagValueCodec::quantize(std::nan(""), 2), 0.0);
    // Halves go up here; cutting off the fraction or rounding to even would both give 2.
    QCOMPARE(TagValueCodec::quantize(2.5, 16), 3.0);
}

QTEST_GUILESS_MAIN(TstTagValueCodec)
#include "tst_tagvaluecodec.moc"
