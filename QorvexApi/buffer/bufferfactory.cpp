/*
 * Creates buffers of the wanted byte order and offers helpers over raw bytes: searches, a
 * comparison and byte swaps. The creating methods all end in a constructor of one of the two
 * byte-order subclasses, and indexOf picks the search direction. The searches cover the storage up
 * to its capacity, not just the readable bytes, and return absolute positions or -1.
 */
#include "QorvexApi/buffer/bufferfactory.h"

#include "QorvexApi/buffer/bigendiandatabuffer.h"
#include "QorvexApi/buffer/littleendiandatabuffer.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace vorn {
namespace core {
namespace buffer {

namespace {
// Fewer than 32 bytes start at 16, so newBuffer(20) holds 16 until a write makes it grow; absolute
// sets do not.
int capacityFor(int n)
{
    return n < 32 ? 16 : n;
}
} // namespace

AbstractDataBuffer *BufferFactory::newBuffer(int n)
{
    return new LittleEndianDataBuffer(capacityFor(n));
}

AbstractDataBuffer *BufferFactory::newBuffer(ByteOrder order, int n)
{
    if (order == BigEndian)
        return new BigEndianDataBuffer(capacityFor(n));
    return new LittleEndianDataBuffer(capacityFor(n));
}

AbstractDataBuffer *BufferFactory::bigEndianBuffer(int n)
{
    return newBuffer(BigEndian, n);
}

AbstractDataBuffer *BufferFactory::littleEndianBuffer(int n)
{
    return newBuffer(LittleEndian, n);
}

AbstractDataBuffer *BufferFactory::copiedBuffer(const AbstractDataBuffer &b)
{
    if (b.getOrder() == BigEndian)
        return new BigEndianDataBuffer(b);
    return new LittleEndianDataBuffer(b);
}

int BufferFactory::firstIndexOf(const AbstractDataBuffer &b, int from, int to, char value)
{
    const int capacity = b.getCapacity();
    if (capacity == 0)
        return -1;
    if (from < 0)
        from = 0;
    if (to > capacity)
        to = capacity;
    const char *bytes = b.getBuffer();
    for (int i = from; i < to; ++i) {
        if (bytes[i] == value)
            return i;
    }
    return -1;
}

int BufferFactory::lastIndexOf(const AbstractDataBuffer &b, int from, int to, char value)
{
    const int capacity = b.getCapacity();
    if (capacity == 0 || from < 0)
        return -1;
    if (from > capacity)
        from = capacity;
    if (to < 0)
        to = 0;
    const char *bytes = b.getBuffer();
    // from is exclusive and to inclusive: from 5 and to 2 looks at 4, 3, 2.
    for (int i = from - 1; i >= to; --i) {
        if (bytes[i] == value)
            return i;
    }
    return -1;
}

int BufferFactory::equalLead(const char *a, const char *b, int length, int known)
{
    int at = std::min(std::max(known, 0), length);
    // With 5000 bytes that first differ at 4200, one block of 4096 and one of 64 match, then
    // single bytes lead from 4160 to 4200.
    for (int block : {4096, 64}) {
        while (at + block <= length && std::memcmp(a + at, b + at, size_t(block)) == 0)
            at += block;
    }
    while (at < length && a[at] == b[at])
        ++at;
    return at;
}

int BufferFactory::indexOf(const AbstractDataBuffer &b, int from, int to, char value)
{
    // Equal bounds go forward over an empty range and give -1.
    return to < from ? lastIndexOf(b, from, to, value) : firstIndexOf(b, from, to, value);
}

short BufferFactory::swapShort(short value)
{
    return qbswap(value);
}

int BufferFactory::swapInt(int value)
{
    return qbswap(value);
}

long long BufferFactory::swapLong(long long value)
{
    return qbswap(static_cast<qint64>(value));
}

} // namespace buffer
} // namespace core
} // namespace vorn
