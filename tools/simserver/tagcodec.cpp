/*
 * Turns a double into the eight raw bytes of a tag value and back, with the type code choosing
 * both the number kind and the byte order. Encoding first makes a bit pattern in a quint64,
 * rounded and saturated for integers or copied bit for bit for floats, and then lays out its low
 * bytes. Decoding runs these steps backwards. The switches in encode and decode must therefore
 * agree on width, sign and byte order for each code. No state is kept between calls.
 */
#include "tagcodec.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace simserver {

namespace {

// Integer bits of `value` for a kind of `bytes` width, signed or not. Out-of-range and
// NaN values saturate instead of invoking undefined conversions.
quint64 integerBits(double value, int bytes, bool isSigned)
{
    // NaN would slip through both clamps below, since each comparison with it is false, so it is
    // caught first.
    if (std::isnan(value)) {
        return 0;
    }
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double rounded = std::round(value);
    if (isSigned) {
        const double lo = -std::ldexp(1.0, bytes * 8 - 1);
        const double hi = std::ldexp(1.0, bytes * 8 - 1) - 1.0;
        double clamped = rounded < lo ? lo : (rounded > hi ? hi : rounded);
        // A double cannot hold 2^63 - 1, so for eight bytes hi itself comes out as 2^63, one more
        // than qint64 takes. This test catches that before the cast would overflow.
        if (bytes == 8 && clamped >= 9.2233720368547758e18) {
            return quint64(std::numeric_limits<qint64>::max());
        }
        return quint64(qint64(clamped));
    }
    const double hi = std::ldexp(1.0, bytes * 8) - 1.0;
    double clamped = rounded < 0 ? 0 : (rounded > hi ? hi : rounded);
    // Likewise hi is 2^64 here, one more than quint64 takes.
    if (bytes == 8 && clamped >= 1.8446744073709552e19) {
        return std::numeric_limits<quint64>::max();
    }
    return quint64(clamped);
}

// Writes the low `bytes` bytes of v into raw, most significant first.
void putBigEndian(quint64 v, int bytes, unsigned char *raw)
{
    for (int i = 0; i < bytes; ++i) {
        raw[i] = static_cast<unsigned char>(v >> (8 * (bytes - 1 - i)));
    }
}

quint64 getBigEndian(const unsigned char *raw, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i) {
        v = (v << 8) | raw[i];
    }
    return v;
}

// Words least significant first, each word high byte first.
void putWordSwapped(quint64 v, int bytes, unsigned char *raw)
{
    // For 0x11223344 at four bytes, word 0 is 0x3344 and word 1 is 0x1122, so raw becomes 33 44 11
    // 22.
    for (int w = 0; w < bytes / 2; ++w) {
        const quint16 word = static_cast<quint16>(v >> (16 * w));
        raw[2 * w] = static_cast<unsigned char>(word >> 8);
        raw[2 * w + 1] = static_cast<unsigned char>(word);
    }
}

quint64 getWordSwapped(const unsigned char *raw, int bytes)
{
    quint64 v = 0;
    for (int w = 0; w < bytes / 2; ++w) {
        const quint64 word = (quint64(raw[2 * w]) << 8) | raw[2 * w + 1];
        v |= word << (16 * w);
    }
    return v;
}

double signExtend(quint64 bits, int bytes)
{
    if (bytes == 8) {
        return double(qint64(bits));
    }
    // Moves the kind's sign bit up to bit 63 and lets the right shift copy it down: 0xFFFE at two
    // bytes shifts by 48 each way and gives -2.
    const int shift = 64 - 8 * bytes;
    return double(qint64(bits << shift) >> shift);
}

quint32 floatBits(double value)
{
    // The value is narrowed to float before its bits are taken, so digits beyond float precision
    // are lost here.
    const float f = static_cast<float>(value);
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

quint64 doubleBits(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double fromFloatBits(quint64 bits)
{
    const quint32 b = static_cast<quint32>(bits);
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

double fromDoubleBits(quint64 bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

} // namespace

QByteArray TagCodec::encode(double value, int typeCode)
{
    // Starting from zeros, kinds narrower than eight bytes leave the bytes after their own at
    // zero.
    QByteArray out(RawSize, '\0');
    auto *raw = reinterpret_cast<unsigned char *>(out.data());
    switch (typeCode) {
    // In each integer pair the even code is the signed one, which is what the comparison passes
    // on.
    case 0:
    case 1:
        putBigEndian(integerBits(value, 2, typeCode == 0), 2, raw);
        break;
    case 2:
    case 3:
        putBigEndian(integerBits(value, 4, typeCode == 2), 4, raw);
        break;
    case 4:
    case 5:
        putBigEndian(integerBits(value, 8, typeCode == 4), 8, raw);
        break;
    case 6:
        putBigEndian(floatBits(value), 4, raw);
        break;
    case 7:
        putBigEndian(doubleBits(value), 8, raw);
        break;
    case 8:
    case 9: {
        const quint16 v = static_cast<quint16>(integerBits(value, 2, typeCode == 8));
        qToLittleEndian(v, raw);
        break;
    }
    case 10:
    case 11:
        putWordSwapped(integerBits(value, 4, typeCode == 10), 4, raw);
        break;
    case 12:
    case 13:
        putWordSwapped(integerBits(value, 8, typeCode == 12), 8, raw);
        break;
    case 14:
        putWordSwapped(floatBits(value), 4, raw);
        break;
    case 15:
        putWordSwapped(doubleBits(value), 8, raw);
        break;
    case 16:
        raw[0] = static_cast<unsigned char>(integerBits(value, 1, false));
        break;
    default:
        break;
    }
    return out;
}

double TagCodec::decode(const QByteArray &bytes, int typeCode)
{
    unsigned char raw[RawSize] = {};
    // Bytes past RawSize are ignored.
    std::memcpy(raw, bytes.constData(), size_t(qMin(bytes.size(), RawSize)));
    switch (typeCode) {
    case 0:
        return signExtend(getBigEndian(raw, 2), 2);
    case 1:
        return double(getBigEndian(raw, 2));
    case 2:
        return signExtend(getBigEndian(raw, 4), 4);
    case 3:
        return double(getBigEndian(raw, 4));
    case 4:
        // Above 2^53 a double cannot hold every integer, so large 64-bit values may come back
        // rounded to a neighbour.
        return double(qint64(getBigEndian(raw, 8)));
    case 5:
        return double(getBigEndian(raw, 8));
    case 6:
        return fromFloatBits(getBigEndian(raw, 4));
    case 7:
        return fromDoubleBits(getBigEndian(raw, 8));
    case 8:
        return double(qFromLittleEndian<qint16>(raw));
    case 9:
        return double(qFromLittleEndian<quint16>(raw));
    case 10:
        return signExtend(getWordSwapped(raw, 4), 4);
    case 11:
        return double(getWordSwapped(raw, 4));
    case 12:
        return double(qint64(getWordSwapped(raw, 8)));
    case 13:
        return double(getWordSwapped(raw, 8));
    case 14:
        return fromFloatBits(getWordSwapped(raw, 4));
    case 15:
        return fromDoubleBits(getWordSwapped(raw, 8));
    case 16:
        return double(raw[0]);
    default:
        return 0.0;
    }
}

} // namespace simserver
