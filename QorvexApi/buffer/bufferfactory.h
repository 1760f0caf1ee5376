#ifndef VORN_CORE_BUFFER_BUFFERFACTORY_H
#define VORN_CORE_BUFFER_BUFFERFACTORY_H

#include "QorvexApi/buffer/abstractdatabuffer.h"

namespace vorn {
namespace core {
namespace buffer {

// Makes buffers; the caller owns what it gets.
class BufferFactory
{
public:
    BufferFactory() = delete;

    static AbstractDataBuffer *newBuffer(int n);
    static AbstractDataBuffer *newBuffer(ByteOrder order, int n);
    static AbstractDataBuffer *bigEndianBuffer(int n);
    static AbstractDataBuffer *littleEndianBuffer(int n);
    static AbstractDataBuffer *copiedBuffer(const AbstractDataBuffer &b);

    static int firstIndexOf(const AbstractDataBuffer &b, int from, int to, char value);
    static int lastIndexOf(const AbstractDataBuffer &b, int from, int to, char value);
    static int indexOf(const AbstractDataBuffer &b, int from, int to, char value);
    // How many bytes from the start of both are equal, at most `length`, the first `known`
    // of them known to be: large blocks first, as plain comparisons of memory.
    static int equalLead(const char *a, const char *b, int length, int known = 0);

    static short swapShort(short value);
    static int swapInt(int value);
    static long long swapLong(long long value);
};

} // namespace buffer
} // namespace core
} // namespace vorn

#endif
