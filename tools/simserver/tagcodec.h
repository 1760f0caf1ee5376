#ifndef SIMSERVER_TAGCODEC_H
#define SIMSERVER_TAGCODEC_H

#include <QByteArray>

namespace simserver {

// The 8-byte raw value of a tag state, laid out by the tag's type code exactly as the
// client decodes it: 0-7 big-endian kinds, 8/9 little-endian 16-bit, 10-15 16-bit words
// with the least significant word first (each word high byte first), 16 one byte.
class TagCodec
{
public:
    static constexpr int RawSize = 8;
    static constexpr int HighestCode = 16;

    static bool isKnownCode(int typeCode) { return typeCode >= 0 && typeCode <= HighestCode; }

    // The value converted to the code's kind (integers rounded to nearest, then cut to
    // the kind's width). An unknown code gives eight zero bytes.
    static QByteArray encode(double value, int typeCode);
    // The inverse; a short array reads as if padded with zeros, an unknown code gives 0.
    static double decode(const QByteArray &raw, int typeCode);
    // The value as the tag's kind can hold it (what decode(encode(v)) gives).
    static double quantize(double value, int typeCode) { return decode(encode(value, typeCode), typeCode); }
};

} // namespace simserver

#endif // SIMSERVER_TAGCODEC_H
