/*
 * Declares a message whose layout is agreed between sender and receiver instead of being fixed by
 * a class. The public calls work on the parameters alone; header and framing stay with the base
 * class, which reaches the parameters through the two protected overrides.
 */
#ifndef VORN_RUVO_MSG_GENERICMESSAGE_H
#define VORN_RUVO_MSG_GENERICMESSAGE_H

#include "QorvexApi/message/message.h"

#include <string>

namespace vorn {
namespace ruvo {
namespace msg {

// A message whose parameters are a free-form buffer written and read in order.
class GenericMessage : public Message
{
public:
    GenericMessage();
    // Explicit, since it copies the whole frame and parses it: that should not happen through a
    // silent conversion.
    explicit GenericMessage(const Message &message);
    GenericMessage(const GenericMessage &other);
    GenericMessage &operator=(const GenericMessage &other);
    ~GenericMessage() override;

    void writeByte(int v);
    void writeShort(int v);
    void writeInt(int v);
    void writeLong(long long v);
    void writeBoolean(bool b);
    void writeFloat(float f);
    void writeDouble(double d);
    void writeByteArray(const char *data, int n);
    void writeShortArray(const short *items, int count);
    void writeIntArray(const int *items, int count);
    void writeLongArray(const long long *items, int count);
    void writeBooleanArray(const bool *items, int count);
    void writeFloatArray(const float *items, int count);
    void writeDoubleArray(const double *items, int count);
    void writeString(const std::string &s);
    void writeStringArray(const std::string *items, int count);

    // Each read moves on through the buffer, so calls must match the writes in order and type.
    signed char readByte();
    short readShort();
    int readInt();
    long long readLong();
    bool readBoolean();
    float readFloat();
    double readDouble();
    int readByteArray(char *dst, int capacity);
    int readShortArray(short *dst);
    int readIntArray(int *dst);
    int readLongArray(long long *dst);
    int readBooleanArray(bool *dst);
    int readFloatArray(float *dst);
    int readDoubleArray(double *dst);
    void readString(std::string &out);
    int readStringArray(std::string *dst);

    void resetReaderIndex();
    void resetWriterIndex();

protected:
    void writeParameters() override;
    void readParameters() override;

private:
    // Owned by this object: every constructor allocates one, assignment replaces it and the
    // destructor deletes it.
    core::buffer::AbstractDataBuffer *mParameters = nullptr;
};

} // namespace msg
} // namespace ruvo
} // namespace vorn

#endif
