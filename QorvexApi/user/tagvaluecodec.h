#pragma once

#include "QorvexApi/user/petiketitem.h"

#include <QByteArray>
#include <QVariant>

// Encodes and decodes the 8-byte raw value of a tag by its type code.
// Codes 0-7 are big-endian kinds, 8/9 little-endian 16-bit, 10-15 big-endian
// 16-bit words with the least significant word first, 16 one unsigned byte.
class TagValueCodec
{
public:
    static constexpr int RawSize = pEtiketItem_t::RawValueSize;
    static constexpr int HighestCode = 16;

    static bool isKnownCode(int typeCode) { return typeCode >= 0 && typeCode <= HighestCode; }

    // Only the low 8 bits of the type word select the layout. An unknown code
    // leaves the boolean false in the variant.
    static void decode(QVariant *value, unsigned int typeCode, const unsigned char *raw);
    // Fills all 8 bytes: unused ones are zero; an unknown code writes zeros only.
    // Integers are cut to the kind's width.
    static void encode(const QVariant &value, unsigned int typeCode, unsigned char *raw);

    // Numeric forms for producers of values (the whole code selects the layout).
    // Integers are rounded to nearest and saturate at the kind's range; NaN gives 0.
    // An unknown code gives eight zero bytes.
    static QByteArray encodeNumber(double value, int typeCode);
    // A short array reads as if padded with zeros; an unknown code gives 0.
    static double decodeNumber(const QByteArray &raw, int typeCode);
    // The value as the tag's kind can hold it (what a write and read back gives).
    static double quantize(double value, int typeCode)
    {
        return decodeNumber(encodeNumber(value, typeCode), typeCode);
    }
};
