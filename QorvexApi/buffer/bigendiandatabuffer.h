#ifndef VORN_CORE_BUFFER_BIGENDIANDATABUFFER_H
#define VORN_CORE_BUFFER_BIGENDIANDATABUFFER_H

#include "QorvexApi/buffer/abstractdatabuffer.h"

namespace vorn {
namespace core {
namespace buffer {

// Multi-byte numbers most significant byte first.
class BigEndianDataBuffer : public AbstractDataBuffer
{
public:
    explicit BigEndianDataBuffer(int length);
    // A copy of any buffer's storage and indexes, laid out in this order.
    explicit BigEndianDataBuffer(const AbstractDataBuffer &other);
    ~BigEndianDataBuffer() override;

    ByteOrder getOrder() const override { return BigEndian; }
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
