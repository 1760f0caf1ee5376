/*
 * Stores and loads multi-byte numbers at absolute positions with the least significant byte first,
 * without moving the indexes. The relative reads and writes are in the base class and follow the
 * order the constructors pass to it, so both must stay little endian to agree.
 */
#include "QorvexApi/buffer/littleendiandatabuffer.h"

#include <QtEndian>

namespace vorn {
namespace core {
namespace buffer {

LittleEndianDataBuffer::LittleEndianDataBuffer(int length)
    : AbstractDataBuffer(length, LittleEndian)
{}

LittleEndianDataBuffer::LittleEndianDataBuffer(const AbstractDataBuffer &other)
    : AbstractDataBuffer(other, LittleEndian)
{}

LittleEndianDataBuffer::~LittleEndianDataBuffer() = default;

short LittleEndianDataBuffer::getShort(int index) const
{
    return inStorage(index, 2) ? qFromLittleEndian<qint16>(bytesAt(index)) : -1;
}

int LittleEndianDataBuffer::getInt(int index) const
{
    return inStorage(index, 4) ? qFromLittleEndian<qint32>(bytesAt(index)) : -1;
}

long long LittleEndianDataBuffer::getLong(int index) const
{
    // -1 stands for a refused position, but eight stored FF bytes give it too.
    return inStorage(index, 8) ? qFromLittleEndian<qint64>(bytesAt(index)) : -1;
}

void LittleEndianDataBuffer::setShort(int index, int value)
{
    if (inStorage(index, 2))
        qToLittleEndian<qint16>(static_cast<qint16>(value), bytesAt(index));
}

void LittleEndianDataBuffer::setInt(int index, int value)
{
    // A value of 1 is stored as 01 00 00 00.
    if (inStorage(index, 4))
        qToLittleEndian<qint32>(value, bytesAt(index));
}

void LittleEndianDataBuffer::setLong(int index, long long value)
{
    if (inStorage(index, 8))
        qToLittleEndian<qint64>(value, bytesAt(index));
}

} // namespace buffer
} // namespace core
} // namespace vorn
