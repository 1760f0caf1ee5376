#ifndef VORN_CORE_BUFFER_ABSTRACTDATABUFFER_H
#define VORN_CORE_BUFFER_ABSTRACTDATABUFFER_H

#include <QtEndian>

#include <string>

namespace vorn {
namespace core {
namespace buffer {

enum ByteOrder : int
{
    BigEndian = 0,
    LittleEndian = 1
};

// Growable byte buffer with a reader and a writer index and typed reads and
// writes. Reads past the readable bytes log an assertion text and give a fixed
// sentinel; they never throw. Writes that cannot be done faithfully (a count
// that does not fit its 16-bit field, growth past 2^31 bytes) write nothing,
// return false and set the write-failed flag, so a sender can refuse the frame.
class AbstractDataBuffer
{
public:
    // Largest count a string, byte array or array can announce.
    static constexpr int MaxShortCount = 32767;

    virtual ~AbstractDataBuffer();

    virtual ByteOrder getOrder() const = 0;
    virtual short getShort(int index) const = 0;
    virtual int getInt(int index) const = 0;
    virtual long long getLong(int index) const = 0;
    virtual void setShort(int index, int value) = 0;
    virtual void setInt(int index, int value) = 0;
    virtual void setLong(int index, long long value) = 0;

    // Indexes and state.
    int getReaderIndex() const { return mReaderIndex; }
    int getWriterIndex() const { return mWriterIndex; }
    int getCapacity() const { return mBufferSize; }
    void setReaderIndex(int pos);
    void increaseReaderIndex(int n);
    void setWriterIndex(int pos);
    void increaseWriterIndex(int n);
    void setIndex(int readerPos, int writerPos);
    void clear();
    bool readable() const { return mReaderIndex < mWriterIndex; }
    int readableBytes() const { return mWriterIndex - mReaderIndex; }
    int writableBytes() const { return mBufferSize - mWriterIndex; }
    bool hasReadableBytes(int n) const { return readableBytes() >= n; }
    char *getBuffer() { return mBuffer; }
    const char *getBuffer() const { return mBuffer; }
    void discardReadBytes();
    bool ensureWritableBytes(int n);
    std::string toString() const;
    int indexOf(int from, int to, char value) const;

    // Set when a write was refused; cleared by clearWriteFailed().
    bool hasWriteFailed() const { return mWriteFailed; }
    void clearWriteFailed() { mWriteFailed = false; }
    // For writers that refuse a field by a rule of their own.
    void markWriteFailed() { mWriteFailed = true; }

    // Absolute access: no index moves, the storage does not grow. Requests
    // outside the storage are logged and ignored (reads give zero bytes).
    signed char getByte(int index) const;
    void setByte(int index, int value);
    void getBytes(int index, char *dst, int n) const;
    void setBytes(int index, const char *src, int n);
    void setZero(int index, int n);
    void setBytes(int index, const AbstractDataBuffer &src);
    void setBytes(int index, const AbstractDataBuffer &src, int n);
    void getBytes(int index, AbstractDataBuffer &dst) const;
    void getBytes(int index, AbstractDataBuffer &dst, int n) const;

    // Typed writes at the writer index; false when the write was refused.
    bool writeByte(int v);
    bool writeBoolean(bool b);
    // The numbers of every frame field: inline, in the buffer's own order.
    bool writeShort(int v) { return writeNumber(static_cast<qint16>(v)); }
    bool writeInt(int v) { return writeNumber(static_cast<qint32>(v)); }
    bool writeLong(long long v) { return writeNumber(static_cast<qint64>(v)); }
    bool writeFloat(float f);
    bool writeDouble(double d);
    bool writeString(const std::string &s);
    bool writeBytes(const char *data, int n);
    bool writeByteArray(const char *data, int n);
    bool writeBytes(AbstractDataBuffer &src);
    bool writeBytes(AbstractDataBuffer &src, int n);
    bool writeZero(int n);
    bool writeShortArray(const short *items, int count);
    bool writeIntArray(const int *items, int count);
    bool writeLongArray(const long long *items, int count);
    bool writeBooleanArray(const bool *items, int count);
    bool writeFloatArray(const float *items, int count);
    bool writeDoubleArray(const double *items, int count);
    bool writeStringArray(const std::string *items, int count);

    // Typed reads at the reader index.
    signed char readByte();
    bool readBoolean();
    // -1 when fewer bytes are left.
    short readShort() { return readNumber<qint16>(); }
    int readInt() { return readNumber<qint32>(); }
    long long readLong() { return readNumber<qint64>(); }
    float readFloat();
    double readDouble();
    void readString(std::string &out);
    void readBytes(char *dst, int n);
    int readByteArray(char *dst, int capacity);
    void readBytes(AbstractDataBuffer &dst);
    void readBytes(AbstractDataBuffer &dst, int n);
    int readShortArray(short *dst);
    int readIntArray(int *dst);
    int readLongArray(long long *dst);
    int readBooleanArray(bool *dst);
    int readFloatArray(float *dst);
    int readDoubleArray(double *dst);
    int readStringArray(std::string *dst);

protected:
    AbstractDataBuffer(int length, ByteOrder order);
    // A copy of other's storage and indexes, its numbers read in `order`.
    AbstractDataBuffer(const AbstractDataBuffer &other, ByteOrder order);
    AbstractDataBuffer &operator=(const AbstractDataBuffer &) = delete;

    // Raw bytes of a multi-byte number, for the byte-order subclasses.
    const unsigned char *bytesAt(int index) const
    {
        return reinterpret_cast<const unsigned char *>(mBuffer) + index;
    }
    unsigned char *bytesAt(int index) { return reinterpret_cast<unsigned char *>(mBuffer) + index; }
    // Whether n bytes from index lie inside the storage; logs when not.
    // Inline: every typed read and write of every frame asks it.
    bool inStorage(int index, int n) const
    {
        if (index >= 0 && n >= 0 && static_cast<long long>(index) + n <= mBufferSize)
            return true;
        return outsideStorage();
    }

    // A number at index in this buffer's order; the caller has checked the storage.
    template <class T>
    T loadNumber(int index) const
    {
        return mOrder == LittleEndian ? qFromLittleEndian<T>(bytesAt(index))
                                      : qFromBigEndian<T>(bytesAt(index));
    }
    template <class T>
    void storeNumber(int index, T value)
    {
        if (mOrder == LittleEndian)
            qToLittleEndian<T>(value, bytesAt(index));
        else
            qToBigEndian<T>(value, bytesAt(index));
    }

private:
    template <class T>
    T readNumber()
    {
        if (!hasReadableBytes(int(sizeof(T))))
            return T(shortRead(int(sizeof(T))));
        const T v = loadNumber<T>(mReaderIndex);
        mReaderIndex += int(sizeof(T));
        return v;
    }
    template <class T>
    bool writeNumber(T v)
    {
        if (!(writableBytes() >= int(sizeof(T)) || makeRoom(int(sizeof(T)))))
            return false;
        storeNumber<T>(mWriterIndex, v);
        mWriterIndex += int(sizeof(T));
        return true;
    }
    // Logs a read of size bytes past the readable ones; -1.
    static int shortRead(int size);
    // Logs a request outside the storage; false.
    static bool outsideStorage();
    bool makeRoom(int n);
    bool refuseCount(int count);
    int readArrayCount();

    int mReaderIndex = 0;
    int mWriterIndex = 0;
    int mBufferSize = 0;
    char *mBuffer = nullptr;
    bool mWriteFailed = false;
    ByteOrder mOrder;
};

} // namespace buffer
} // namespace core
} // namespace vorn

#endif
