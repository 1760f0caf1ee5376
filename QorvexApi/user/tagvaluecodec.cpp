/*
 * Converts between a tag's raw bytes and a typed number. A type code picks a table row holding
 * width, byte order and number kind; the readers gather the bytes into a 64-bit integer and
 * interpret it by kind, while the writers form such an integer and spread it out again. The
 * QVariant pair uses the low 8 bits of its type word and cuts integers to the width; the number
 * pair uses the whole code and saturates integers.
 */
#include "tagvaluecodec.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

enum class Order
{
    BigEndian,
    LittleEndian,
    WordSwapped
};
enum class Kind
{
    Signed,
    Unsigned,
    Real
};

// One row of the table below. The row's position is the type code, so inserting or moving a row
// changes the meaning of existing codes.
struct Layout
{
    int bytes;
    Order order;
    Kind kind;
};

// Indexed by type code.
constexpr Layout Layouts[TagValueCodec::HighestCode + 1] = {
    {2, Order::BigEndian, Kind::Signed},    {2, Order::BigEndian, Kind::Unsigned},
    {4, Order::BigEndian, Kind::Signed},    {4, Order::BigEndian, Kind::Unsigned},
    {8, Order::BigEndian, Kind::Signed},    {8, Order::BigEndian, Kind::Unsigned},
    {4, Order::BigEndian, Kind::Real},      {8, Order::BigEndian, Kind::Real},
    {2, Order::LittleEndian, Kind::Signed}, {2, Order::LittleEndian, Kind::Unsigned},
    {4, Order::WordSwapped, Kind::Signed},  {4, Order::WordSwapped, Kind::Unsigned},
    {8, Order::WordSwapped, Kind::Signed},  {8, Order::WordSwapped, Kind::Unsigned},
    {4, Order::WordSwapped, Kind::Real},    {8, Order::WordSwapped, Kind::Real},
    {1, Order::BigEndian, Kind::Unsigned},
};

const Layout *layoutOf(int typeCode)
{
    return TagValueCodec::isKnownCode(typeCode) ? &Layouts[typeCode] : nullptr;
}

// Gathers the first l.bytes bytes of raw into the low end of the result; the bits above are zero,
// so signed kinds still need signExtend().
quint64 readBits(const unsigned char *raw, const Layout &l)
{
    quint64 v = 0;
    switch (l.order) {
    case Order::BigEndian:
        for (int i = 0; i < l.bytes; ++i)
            v = (v << 8) | raw[i];
        break;
    case Order::LittleEndian:
        for (int i = l.bytes - 1; i >= 0; --i)
            v = (v << 8) | raw[i];
        break;
    // With the bytes 56 78 12 34 (hex) the loop starts at word 1 and gets 0x1234, then appends
    // word 0 and gets 0x12345678.
    case Order::WordSwapped:
        // Words of two bytes, high byte first; the first word is the least significant.
        for (int w = l.bytes / 2 - 1; w >= 0; --w)
            v = (v << 16) | (quint64(raw[2 * w]) << 8) | raw[2 * w + 1];
        break;
    }
    return v;
}

// Writes the low l.bytes bytes of v; the other bytes of raw are left alone.
void writeBits(quint64 v, const Layout &l, unsigned char *raw)
{
    switch (l.order) {
    case Order::BigEndian:
        for (int i = l.bytes - 1; i >= 0; --i, v >>= 8)
            raw[i] = static_cast<unsigned char>(v);
        break;
    case Order::LittleEndian:
        for (int i = 0; i < l.bytes; ++i, v >>= 8)
            raw[i] = static_cast<unsigned char>(v);
        break;
    case Order::WordSwapped:
        for (int w = 0; w < l.bytes / 2; ++w, v >>= 16) {
            raw[2 * w] = static_cast<unsigned char>(v >> 8);
            raw[2 * w + 1] = static_cast<unsigned char>(v);
        }
        break;
    }
}

// Copies the bit pattern through memcpy, since reading a float through an integer pointer would
// break the aliasing rules.
template <typename To, typename From>
To bitCast(From from)
{
    static_assert(sizeof(To) == sizeof(From), "sizes differ");
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
}

// Moves the value's sign bit up to bit 63, then shifts back so that it fills the upper bits: for 2
// bytes the shift is 48 and 0xFFFE becomes -2. For 8 bytes the shift is 0 and nothing changes.
qint64 signExtend(quint64 bits, int bytes)
{
    const int shift = 64 - 8 * bytes;
    return qint64(bits << shift) >> shift;
}

double realFromBits(quint64 bits, int bytes)
{
    return bytes == 4 ? double(bitCast<float>(static_cast<quint32>(bits))) : bitCast<double>(bits);
}

// Integer bits of `value` for a kind of `bytes` width, signed or not. Out-of-range and
// NaN values saturate instead of invoking undefined conversions.
quint64 saturatedIntegerBits(double value, int bytes, bool isSigned)
{
    // NaN compares false with both bounds, so the clamp below would let it through to the integer
    // cast.
    if (std::isnan(value))
        return 0;
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double rounded = std::round(value);
    if (isSigned) {
        const double lo = -std::ldexp(1.0, bytes * 8 - 1);
        const double hi = std::ldexp(1.0, bytes * 8 - 1) - 1.0;
        const double clamped = rounded < lo ? lo : (rounded > hi ? hi : rounded);
        // For 8 bytes hi rounds up to 2^63 as a double, one more than qint64 holds, so the cast
        // below would be undefined for it.
        if (bytes == 8 && clamped >= 9.2233720368547758e18)
            return quint64(std::numeric_limits<qint64>::max());
        // Goes through qint64 because converting a negative double straight to an unsigned type is
        // undefined.
        return quint64(qint64(clamped));
    }
    const double hi = std::ldexp(1.0, bytes * 8) - 1.0;
    const double clamped = rounded < 0 ? 0 : (rounded > hi ? hi : rounded);
    // The same rounding as in the signed case: here hi becomes 2^64.
    if (bytes == 8 && clamped >= 1.8446744073709552e19)
        return std::numeric_limits<quint64>::max();
    return quint64(clamped);
}

} // namespace

// setValue rather than assigning a new variant: a variant that held a number
// takes the next one in place, as a page's reads of many tags do.
void TagValueCodec::decode(QVariant *value, unsigned int typeCode, const unsigned char *raw)
{
    const Layout *l = layoutOf(int(typeCode & 0xFF));
    if (!l) {
        value->setValue(false);
        return;
    }
    const quint64 bits = readBits(raw, *l);
    switch (l->kind) {
    case Kind::Signed: {
        const qint64 v = signExtend(bits, l->bytes);
        if (l->bytes == 2)
            value->setValue<short>(static_cast<short>(v));
        else if (l->bytes == 4)
            value->setValue<int>(static_cast<int>(v));
        else
            value->setValue<qint64>(v);
        break;
    }
    case Kind::Unsigned:
        if (l->bytes == 1)
            value->setValue<unsigned char>(static_cast<unsigned char>(bits));
        else if (l->bytes == 2)
            value->setValue<unsigned short>(static_cast<unsigned short>(bits));
        else if (l->bytes == 4)
            value->setValue<unsigned int>(static_cast<unsigned int>(bits));
        else
            value->setValue<quint64>(bits);
        break;
    case Kind::Real:
        if (l->bytes == 4)
            value->setValue<float>(bitCast<float>(static_cast<quint32>(bits)));
        else
            value->setValue<double>(bitCast<double>(bits));
        break;
    }
}

void TagValueCodec::encode(const QVariant &value, unsigned int typeCode, unsigned char *raw)
{
    // Cleared first, so an unknown code leaves zeros and narrow kinds get zero padding; raw must
    // have room for RawSize bytes.
    std::memset(raw, 0, RawSize);
    const Layout *l = layoutOf(int(typeCode & 0xFF));
    if (!l)
        return;
    quint64 bits = 0;
    switch (l->kind) {
    case Kind::Signed:
        // Narrow widths go through toInt(), and writeBits() then drops the high bytes: 70000 under
        // code 0 is stored as 0x1170, which is 4464.
        bits = l->bytes == 8 ? quint64(value.toLongLong()) : quint64(qint64(value.toInt()));
        break;
    case Kind::Unsigned:
        bits = l->bytes == 8 ? value.toULongLong() : quint64(value.toUInt());
        break;
    case Kind::Real:
        bits =
            l->bytes == 4 ? quint64(bitCast<quint32>(value.toFloat())) : bitCast<quint64>(value.toDouble());
        break;
    }
    writeBits(bits, *l, raw);
}

QByteArray TagValueCodec::encodeNumber(double value, int typeCode)
{
    QByteArray out(RawSize, '\0');
    const Layout *l = layoutOf(typeCode);
    if (!l)
        return out;
    quint64 bits = 0;
    if (l->kind == Kind::Real)
        bits = l->bytes == 4 ? quint64(bitCast<quint32>(static_cast<float>(value))) : bitCast<quint64>(value);
    else
        bits = saturatedIntegerBits(value, l->bytes, l->kind == Kind::Signed);
    writeBits(bits, *l, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

double TagValueCodec::decodeNumber(const QByteArray &bytes, int typeCode)
{
    const Layout *l = layoutOf(typeCode);
    if (!l)
        return 0.0;
    unsigned char raw[RawSize] = {};
    // Copies at most RawSize bytes over a zeroed buffer: a single byte 01 under code 0 reads as
    // 0x0100, which is 256.
    std::memcpy(raw, bytes.constData(), size_t(qMin(bytes.size(), int(RawSize))));
    const quint64 bits = readBits(raw, *l);
    // A double holds every integer exactly up to 2^53, so larger 64-bit values may come back
    // rounded.
    switch (l->kind) {
    case Kind::Signed:
        return double(signExtend(bits, l->bytes));
    case Kind::Unsigned:
        return double(bits);
    case Kind::Real:
        break;
    }
    return realFromBits(bits, l->bytes);
}
