#ifndef VORN_CORE_BUFFER_LITTLEENDIANDATABUFFER_H
#define VORN_CORE_BUFFER_LITTLEENDIANDATABUFFER_H

#include "QorvexApi/buffer/abstractdatabuffer.h"

namespace vorn {
namespace core {
namespace buffer {

// Multi-byte numbers least significant byte first: the order of every frame.
class LittleEndianDataBuffer : public AbstractDataBuffer
{
public:
    explicit LittleEndianDataBuffer(int length);
    // A copy of any buffer's storage and indexes, laid out in this order.
    explicit LittleEndianDataBuffer(const AbstractDataBuffer &other);
    ~LittleEndianDataBuffer() override;

    ByteOrder getOrder() const override { return LittleEndian; }
    short getShort(int index) const override;
    int getInt(int index) const override;
    long long getLong(int index) const override;
    void setShort(int index, int value) override;
    void setInt(int index, int value) override;
    void setLong(int index, long long value) override;
};

} // namespace buffer
} // namespace core
} // namespace vorn

#endif
