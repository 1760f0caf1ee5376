/*
 * Carries free-form parameters in a buffer kept apart from the message's frame. Write calls fill
 * that buffer and mark the frame stale; when the frame is next needed, the base class's
 * writeMessage() writes the header and calls writeParameters() to copy the buffer in behind it. On
 * the way in, readMessage() decodes the header and readParameters() copies the parameter bytes
 * out, after which the read calls take them in the order they were written.
 */
#include "QorvexApi/message/genericmessage.h"

#include "QorvexApi/buffer/bufferfactory.h"

using vorn::core::buffer::BufferFactory;

namespace vorn {
namespace ruvo {
namespace msg {

GenericMessage::GenericMessage()
    : mParameters(BufferFactory::newBuffer(32))
{}

// Turns a message of another type, such as one just received, into a generic one: the base copy
// brings header and frame, and the parameters are then parsed out of that frame.
GenericMessage::GenericMessage(const Message &message)
    : Message(message)
    , mParameters(BufferFactory::newBuffer(32))
{
    // The class is named because virtual calls in a constructor do not reach a further derived
    // class.
    GenericMessage::readParameters();
}

// The parameter buffer is copied, not shared, so each message can be written, read and destroyed
// on its own.
GenericMessage::GenericMessage(const GenericMessage &other)
    : Message(other)
    , mParameters(BufferFactory::copiedBuffer(*other.mParameters))
{}

GenericMessage &GenericMessage::operator=(const GenericMessage &other)
{
    // Without this check, self-assignment would delete the very buffer that is copied next.
    if (this == &other)
        return *this;
    Message::operator=(other);
    delete mParameters;
    mParameters = BufferFactory::copiedBuffer(*other.mParameters);
    return *this;
}

GenericMessage::~GenericMessage()
{
    delete mParameters;
}

// Defines a write method that forwards to the buffer method of the same name. Clearing the
// serialised flag matters: writeMessage() returns early while it is set, and the old frame would
// go out without the new value.
#define TV_GENERIC_WRITE(name, type)                                                                         \
    void GenericMessage::name(type v)                                                                        \
    {                                                                                                        \
        mParameters->name(v);                                                                                \
        setSerialised(false);                                                                                \
    }
#define TV_GENERIC_WRITE_N(name, type)                                                                       \
    void GenericMessage::name(type items, int count)                                                         \
    {                                                                                                        \
        mParameters->name(items, count);                                                                     \
        setSerialised(false);                                                                                \
    }

TV_GENERIC_WRITE(writeByte, int)
TV_GENERIC_WRITE(writeShort, int)
TV_GENERIC_WRITE(writeInt, int)
TV_GENERIC_WRITE(writeLong, long long)
TV_GENERIC_WRITE(writeBoolean, bool)
TV_GENERIC_WRITE(writeFloat, float)
TV_GENERIC_WRITE(writeDouble, double)
TV_GENERIC_WRITE(writeString, const std::string &)
TV_GENERIC_WRITE_N(writeByteArray, const char *)
TV_GENERIC_WRITE_N(writeShortArray, const short *)
TV_GENERIC_WRITE_N(writeIntArray, const int *)
TV_GENERIC_WRITE_N(writeLongArray, const long long *)
TV_GENERIC_WRITE_N(writeBooleanArray, const bool *)
TV_GENERIC_WRITE_N(writeFloatArray, const float *)
TV_GENERIC_WRITE_N(writeDoubleArray, const double *)
TV_GENERIC_WRITE_N(writeStringArray, const std::string *)

#undef TV_GENERIC_WRITE
#undef TV_GENERIC_WRITE_N

signed char GenericMessage::readByte()
{
    return mParameters->readByte();
}

short GenericMessage::readShort()
{
    return mParameters->readShort();
}

int GenericMessage::readInt()
{
    return mParameters->readInt();
}

long long GenericMessage::readLong()
{
    return mParameters->readLong();
}

bool GenericMessage::readBoolean()
{
    return mParameters->readBoolean();
}

float GenericMessage::readFloat()
{
    return mParameters->readFloat();
}

double GenericMessage::readDouble()
{
    return mParameters->readDouble();
}

int GenericMessage::readByteArray(char *dst, int capacity)
{
    return mParameters->readByteArray(dst, capacity);
}

int GenericMessage::readShortArray(short *dst)
{
    return mParameters->readShortArray(dst);
}

int GenericMessage::readIntArray(int *dst)
{
    return mParameters->readIntArray(dst);
}

int GenericMessage::readLongArray(long long *dst)
{
    return mParameters->readLongArray(dst);
}

int GenericMessage::readBooleanArray(bool *dst)
{
    return mParameters->readBooleanArray(dst);
}

int GenericMessage::readFloatArray(float *dst)
{
    return mParameters->readFloatArray(dst);
}

int GenericMessage::readDoubleArray(double *dst)
{
    return mParameters->readDoubleArray(dst);
}

void GenericMessage::readString(std::string &out)
{
    mParameters->readString(out);
}

int GenericMessage::readStringArray(std::string *dst)
{
    return mParameters->readStringArray(dst);
}

void GenericMessage::resetReaderIndex()
{
    // Lets the parameters be read again from the first one; their content is unchanged, so the
    // frame stays valid.
    mParameters->setReaderIndex(0);
}

// Empties the parameters so the message can be filled anew. The failure mark must go too, or
// writeParameters() would pass it on to a frame built from good values.
void GenericMessage::resetWriterIndex()
{
    mParameters->setIndex(0, 0);
    mParameters->clearWriteFailed();
    setSerialised(false);
}

// The base version keeps the parameter bytes of the frame already held; this one writes what
// mParameters holds. A received message that is sent on with a changed header therefore needs its
// parameters read first.
void GenericMessage::writeParameters()
{
    // Reads made before sending must leave nothing out of the frame. As a side effect, reading
    // starts over at the first parameter after serialisation.
    mParameters->setReaderIndex(0);
    dataBuffer()->writeBytes(*mParameters);
    // A parameter refused earlier makes the whole frame unfit to send.
    if (mParameters->hasWriteFailed())
        dataBuffer()->markWriteFailed();
}

void GenericMessage::readParameters()
{
    core::buffer::AbstractDataBuffer *frame = dataBuffer();
    // Drops the parameters of an earlier frame; a frame without any leaves the buffer empty.
    mParameters->setIndex(0, 0);
    // The length field counts the header fields after it plus the parameters. With 10 bytes of
    // parameters it holds SizeOfMsgDataFrame + 10, so 10 bytes are copied below.
    const int length = frame->getInt(LengthOffset);
    frame->setReaderIndex(ParameterOffset);
    if (length > SizeOfMsgDataFrame) {
        frame->readBytes(*mParameters, length - SizeOfMsgDataFrame);
        mParameters->setReaderIndex(0);
    }
    // Steps over the end-of-message byte that writeMessage() puts behind the parameters.
    frame->increaseReaderIndex(1);
}

} // namespace msg
} // namespace ruvo
} // namespace vorn
