/*
 * Stores and loads multi-byte numbers at absolute positions with the most significant byte first.
 * The order handed to the base constructor must match the conversions here, since the base uses it
 * for its relative reads and writes.
 */
#include "QorvexApi/buffer/bigendiandatabuffer.h"

#include <QtEndian>

namespace vorn {
namespace core {
namespace buffer {

BigEndianDataBuffer::BigEndianDataBuffer(int length)
    : AbstractDataBuffer(length, BigEndian)
{}

BigEndianDataBuffer::BigEndianDataBuffer(const AbstractDataBuffer &other)
    : AbstractDataBuffer(other, BigEndian)
{}

BigEndianDataBuffer::~BigEndianDataBuffer() = default;

short BigEndianDataBuffer::getShort(int index) const
{
    // A request outside the storage gives -1, just as a stored FF FF does.
    return inStorage(index, 2) ? qFromBigEndian<qint16>(bytesAt(index)) : -1;
}

int BigEndianDataBuffer::getInt(int index) const
{
    return inStorage(index, 4) ? qFromBigEndian<qint32>(bytesAt(index)) : -1;
}

long long BigEndianDataBuffer::getLong(int index) const
{
    return inStorage(index, 8) ? qFromBigEndian<qint64>(bytesAt(index)) : -1;
}

void BigEndianDataBuffer::setShort(int index, int value)
{
    // The cast keeps the low 16 bits: 0x12345 is stored as 23 45.
    if (inStorage(index, 2))
        qToBigEndian<qint16>(static_cast<qint16>(value), bytesAt(index));
}

void BigEndianDataBuffer::setInt(int index, int value)
{
    if (inStorage(index, 4))
        qToBigEndian<qint32>(value, bytesAt(index));
}

void BigEndianDataBuffer::setLong(int index, long long value)
{
    if (inStorage(index, 8))
        qToBigEndian<qint64>(value, bytesAt(index));
}

} // namespace buffer
} // namespace core
} // namespace vorn
