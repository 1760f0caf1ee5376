/*
 * Keeps a growable run of bytes with a reader and a writer index, where 0 <= reader <= writer <=
 * capacity holds between calls. Relative writes first secure room through makeRoom, then store at
 * the writer index and advance it; relative reads check the readable bytes, then advance the
 * reader index. Strings and arrays travel as an int16 count followed by their body, and
 * refuseCount vets that count before anything is stored. A refused count or failed growth sets a
 * flag that later successful writes leave set, so one check after the last write covers a whole
 * frame.
 */
#include "QorvexApi/buffer/abstractdatabuffer.h"

#include "QorvexApi/buffer/bufferfactory.h"

#include <QtGlobal>

#include <climits>
#include <cstring>
#include <new>

namespace vorn {
namespace core {
namespace buffer {

namespace {

// Decoding problems are logged in the form of the assertion that failed.
void logAssert(const char *text)
{
    qDebug("%s", text);
}

char *allocateZeroed(int length)
{
    return new (std::nothrow) char[static_cast<size_t>(length)]();
}

// Copies the bit pattern instead of converting the value, so 1.0f gives 0x3F800000; memcpy avoids
// reading a float through an int pointer, which the aliasing rules forbid.
int floatBits(float f)
{
    int bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

long long doubleBits(double d)
{
    long long bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

} // namespace

AbstractDataBuffer::AbstractDataBuffer(int length, ByteOrder order)
    : mOrder(order)
{
    // Growth works by doubling, so the capacity must start above zero; a request below 2 becomes
    // 16.
    if (length < 2) {
        logAssert("assert(length > 1)");
        length = 16;
    }
    mBuffer = allocateZeroed(length);
    if (!mBuffer) {
        logAssert("assert(mBuffer != nullptr)");
        length = 16;
        mBuffer = allocateZeroed(length);
    }
    mBufferSize = length;
}

// The bytes are copied as they lie, none are swapped; only the order they are read in may change:
// a stored 01 00 is 1 in little endian and 256 in big endian. A failed allocation throws here.
AbstractDataBuffer::AbstractDataBuffer(const AbstractDataBuffer &other, ByteOrder order)
    : mReaderIndex(other.mReaderIndex)
    , mWriterIndex(other.mWriterIndex)
    , mBufferSize(other.mBufferSize)
    , mBuffer(new char[static_cast<size_t>(other.mBufferSize)])
    , mWriteFailed(other.mWriteFailed)
    , mOrder(order)
{
    std::memcpy(mBuffer, other.mBuffer, static_cast<size_t>(mBufferSize));
}

AbstractDataBuffer::~AbstractDataBuffer()
{
    delete[] mBuffer;
}

// ---- indexes and state ----

void AbstractDataBuffer::setReaderIndex(int pos)
{
    if (pos < 0 || pos > mWriterIndex) {
        logAssert("assert((pos >= 0 && pos <= mWriterIndex )");
        return;
    }
    mReaderIndex = pos;
}

void AbstractDataBuffer::increaseReaderIndex(int n)
{
    // Added in 64 bits, as an int sum could overflow before the check. A negative n steps back, at
    // most to 0.
    const long long pos = static_cast<long long>(mReaderIndex) + n;
    if (pos < 0 || pos > mWriterIndex) {
        logAssert("assert((pos >= 0 && pos <= mWriterIndex )");
        return;
    }
    mReaderIndex = static_cast<int>(pos);
}

void AbstractDataBuffer::setWriterIndex(int pos)
{
    if (pos < mReaderIndex || pos > mBufferSize) {
        logAssert("assert( pos >= mReaderIndex && pos <= mBufferSize )");
        return;
    }
    mWriterIndex = pos;
}

void AbstractDataBuffer::increaseWriterIndex(int n)
{
    const long long pos = static_cast<long long>(mWriterIndex) + n;
    if (pos < mReaderIndex || pos > mBufferSize) {
        logAssert("assert( pos >= mReaderIndex && pos <= mBufferSize )");
        return;
    }
    mWriterIndex = static_cast<int>(pos);
}

// Checks and sets both indexes together, because one at a time can be refused: going from reader
// 5, writer 8 to 0 and 3, setWriterIndex(3) would fail while the reader is still at 5.
void AbstractDataBuffer::setIndex(int readerPos, int writerPos)
{
    if (readerPos < 0 || readerPos > writerPos || writerPos > mBufferSize) {
        logAssert("assert( readerPos >= 0 && readerPos <= writerPos && writerPos <= mBufferSize )");
        return;
    }
    mReaderIndex = readerPos;
    mWriterIndex = writerPos;
}

// Only the indexes go back; the bytes, the capacity and the write-failed flag stay as they are.
void AbstractDataBuffer::clear()
{
    mReaderIndex = 0;
    mWriterIndex = 0;
}

void AbstractDataBuffer::discardReadBytes()
{
    if (mReaderIndex == 0)
        return;
    // memmove, since the two ranges can overlap. With reader 3 and writer 10, seven bytes move to
    // the front and the indexes become 0 and 7; absolute positions saved before the call no longer
    // match.
    std::memmove(mBuffer, mBuffer + mReaderIndex, static_cast<size_t>(mWriterIndex - mReaderIndex));
    mWriterIndex -= mReaderIndex;
    mReaderIndex = 0;
}

bool AbstractDataBuffer::ensureWritableBytes(int n)
{
    return n <= 0 || makeRoom(n);
}

// Makes sure n bytes fit behind the writer index, and leaves storage and indexes untouched when it
// fails. Growth frees the old storage, so a pointer taken from getBuffer must be fetched again
// after a write.
bool AbstractDataBuffer::makeRoom(int n)
{
    if (mBufferSize - mWriterIndex >= n)
        return true;
    // The capacity is a 32-bit count: a write that would need more is refused
    // rather than wrapping the size around.
    const long long needed = static_cast<long long>(mWriterIndex) + n;
    if (needed > INT_MAX) {
        logAssert("assert( mWriterIndex + length <= INT_MAX )");
        mWriteFailed = true;
        return false;
    }
    // With capacity 16, writer index 10 and n 30, 40 bytes are needed and 16 doubles to 32, then
    // 64. The 64-bit type lets the last doubling pass INT_MAX; capping it there still covers
    // needed, which was checked above.
    long long capacity = mBufferSize;
    while (capacity < needed)
        capacity *= 2;
    if (capacity > INT_MAX)
        capacity = INT_MAX;
    // Only the bytes written so far move; the rest is left uncleared, to be written before
    // it is read (a received frame of megabytes would otherwise clear up to twice its size).
    char *storage = new (std::nothrow) char[static_cast<size_t>(capacity)];
    if (!storage) {
        logAssert("assert( newBuffer != nullptr )");
        mWriteFailed = true;
        return false;
    }
    std::memcpy(storage, mBuffer, static_cast<size_t>(mWriterIndex));
    delete[] mBuffer;
    mBuffer = storage;
    mBufferSize = static_cast<int>(capacity);
    return true;
}

// True means the caller must stop, before it has stored anything. The flag is set here, so callers
// need only return false.
bool AbstractDataBuffer::refuseCount(int count)
{
    if (count >= 0 && count <= MaxShortCount)
        return false;
    // The count travels as an int16: a longer item would announce a count
    // that disagrees with the bytes behind it and corrupt the whole frame.
    logAssert("assert( length >= 0 && length <= 32767 )");
    mWriteFailed = true;
    return true;
}

bool AbstractDataBuffer::outsideStorage()
{
    logAssert("assert( index >= 0 && index + length <= mBufferSize )");
    return false;
}

std::string AbstractDataBuffer::toString() const
{
    return "ridx=" + std::to_string(mReaderIndex) + ", widx=" + std::to_string(mWriterIndex) +
           ", len=" + std::to_string(mBufferSize);
}

int AbstractDataBuffer::indexOf(int from, int to, char value) const
{
    return BufferFactory::indexOf(*this, from, to, value);
}

// ---- absolute access ----

signed char AbstractDataBuffer::getByte(int index) const
{
    if (!inStorage(index, 1))
        return 0;
    return static_cast<signed char>(mBuffer[index]);
}

void AbstractDataBuffer::setByte(int index, int value)
{
    if (inStorage(index, 1))
        mBuffer[index] = static_cast<char>(value);
}

void AbstractDataBuffer::getBytes(int index, char *dst, int n) const
{
    if (n > 0 && inStorage(index, n))
        std::memcpy(dst, mBuffer + index, static_cast<size_t>(n));
}

void AbstractDataBuffer::setBytes(int index, const char *src, int n)
{
    // memmove, so a source range inside this same storage may overlap the target.
    if (n > 0 && inStorage(index, n))
        std::memmove(mBuffer + index, src, static_cast<size_t>(n));
}

void AbstractDataBuffer::setZero(int index, int n)
{
    if (n > 0 && inStorage(index, n))
        std::memset(mBuffer + index, 0, static_cast<size_t>(n));
}

// Takes the readable bytes of src but leaves its reader index, unlike writeBytes, which consumes
// them. If they do not all fit from index, none are copied.
void AbstractDataBuffer::setBytes(int index, const AbstractDataBuffer &src)
{
    setBytes(index, src.mBuffer + src.mReaderIndex, src.readableBytes());
}

void AbstractDataBuffer::setBytes(int index, const AbstractDataBuffer &src, int n)
{
    if (n > src.readableBytes()) {
        logAssert("assert(length <= src.readableBytes())");
        return;
    }
    setBytes(index, src.mBuffer + src.mReaderIndex, n);
}

void AbstractDataBuffer::getBytes(int index, AbstractDataBuffer &dst) const
{
    getBytes(index, dst, dst.writableBytes());
}

void AbstractDataBuffer::getBytes(int index, AbstractDataBuffer &dst, int n) const
{
    if (n > dst.mBufferSize) {
        logAssert("assert(length <= dst.mBufferSize)");
        return;
    }
    getBytes(index, dst.mBuffer, n);
}

// ---- typed writes ----

bool AbstractDataBuffer::writeByte(int v)
{
    if (!makeRoom(1))
        return false;
    mBuffer[mWriterIndex++] = static_cast<char>(v);
    return true;
}

bool AbstractDataBuffer::writeBoolean(bool b)
{
    return writeByte(b ? 1 : 0);
}

// Written as the int with the same bits, so the buffer's byte order applies to it too.
bool AbstractDataBuffer::writeFloat(float f)
{
    return writeInt(floatBits(f));
}

bool AbstractDataBuffer::writeDouble(double d)
{
    return writeLong(doubleBits(d));
}

bool AbstractDataBuffer::writeString(const std::string &s)
{
    // A size beyond int becomes -1, which refuseCount rejects; a plain cast could wrap to a count
    // that looks valid.
    const int n = s.size() > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(s.size());
    // Room for count and body is taken in one step, so writeShort cannot fail after it and no
    // count is left without its body.
    if (refuseCount(n) || !makeRoom(2 + n))
        return false;
    writeShort(n);
    if (n > 0) {
        std::memcpy(mBuffer + mWriterIndex, s.data(), static_cast<size_t>(n));
        mWriterIndex += n;
    }
    return true;
}

bool AbstractDataBuffer::writeBytes(const char *data, int n)
{
    // An empty or negative write returns false but does not set the write-failed flag, so
    // hasWriteFailed does not report it.
    if (n <= 0) {
        logAssert("assert(length > 0)");
        return false;
    }
    if (!makeRoom(n))
        return false;
    std::memcpy(mBuffer + mWriterIndex, data, static_cast<size_t>(n));
    mWriterIndex += n;
    return true;
}

bool AbstractDataBuffer::writeByteArray(const char *data, int n)
{
    // A negative count would announce bytes that are not there.
    if (refuseCount(n))
        return false;
    if (!makeRoom(2 + n))
        return false;
    writeShort(n);
    // An empty array is just its count 0; writeBytes logs the empty body.
    writeBytes(data, n);
    return true;
}

// Consumes src: its readable bytes are appended here and its reader index moves up to its writer
// index. Nothing readable counts as success, whereas the form with a count rejects 0.
bool AbstractDataBuffer::writeBytes(AbstractDataBuffer &src)
{
    const int n = src.readableBytes();
    if (n <= 0)
        return true;
    if (!makeRoom(n))
        return false;
    std::memcpy(mBuffer + mWriterIndex, src.mBuffer + src.mReaderIndex, static_cast<size_t>(n));
    mWriterIndex += n;
    src.mReaderIndex = src.mWriterIndex;
    return true;
}

bool AbstractDataBuffer::writeBytes(AbstractDataBuffer &src, int n)
{
    if (n < 1 || n > src.readableBytes()) {
        logAssert("assert(length > 0 && length <= src.readableBytes())");
        return false;
    }
    if (!makeRoom(n))
        return false;
    std::memcpy(mBuffer + mWriterIndex, src.mBuffer + src.mReaderIndex, static_cast<size_t>(n));
    mWriterIndex += n;
    src.mReaderIndex += n;
    return true;
}

bool AbstractDataBuffer::writeZero(int n)
{
    if (n < 1) {
        logAssert("assert(length > 0 )");
        return false;
    }
    if (!makeRoom(n))
        return false;
    std::memset(mBuffer + mWriterIndex, 0, static_cast<size_t>(n));
    mWriterIndex += n;
    return true;
}

namespace {

// Writes count items after their int16 count, all or nothing.
template <typename T, typename Write>
bool writeArray(AbstractDataBuffer &b, const T *items, int count, int itemSize, Write write)
{
    // The largest product is 32767 * 8, so the sum fits an int once refuseCount has passed the
    // count. With the room reserved, the calls in the loop cannot be refused, which is why their
    // results are dropped.
    if (!b.ensureWritableBytes(2 + count * itemSize))
        return false;
    b.writeShort(count);
    for (int i = 0; i < count; ++i)
        write(items[i]);
    return true;
}

} // namespace

bool AbstractDataBuffer::writeShortArray(const short *items, int count)
{
    return !refuseCount(count) && writeArray(*this, items, count, 2, [this](short v) { writeShort(v); });
}

bool AbstractDataBuffer::writeIntArray(const int *items, int count)
{
    return !refuseCount(count) && writeArray(*this, items, count, 4, [this](int v) { writeInt(v); });
}

bool AbstractDataBuffer::writeLongArray(const long long *items, int count)
{
    return !refuseCount(count) && writeArray(*this, items, count, 8, [this](long long v) { writeLong(v); });
}

bool AbstractDataBuffer::writeBooleanArray(const bool *items, int count)
{
    return !refuseCount(count) && writeArray(*this, items, count, 1, [this](bool v) { writeBoolean(v); });
}

bool AbstractDataBuffer::writeFloatArray(const float *items, int count)
{
    return !refuseCount(count) && writeArray(*this, items, count, 4, [this](float v) { writeFloat(v); });
}

bool AbstractDataBuffer::writeDoubleArray(const double *items, int count)
{
    return !refuseCount(count) && writeArray(*this, items, count, 8, [this](double v) { writeDouble(v); });
}

bool AbstractDataBuffer::writeStringArray(const std::string *items, int count)
{
    if (refuseCount(count))
        return false;
    // Sizes vary, so the total is summed first: "ab" and an empty string need 2 + 4 + 2 = 8 bytes.
    // The items are all checked before the first byte is written, so one overlong string refuses
    // the whole array.
    long long total = 2;
    for (int i = 0; i < count; ++i) {
        if (items[i].size() > static_cast<size_t>(MaxShortCount)) {
            refuseCount(-1);
            return false;
        }
        total += 2 + static_cast<long long>(items[i].size());
    }
    if (total > INT_MAX) {
        logAssert("assert( mWriterIndex + length <= INT_MAX )");
        mWriteFailed = true;
        return false;
    }
    if (!makeRoom(static_cast<int>(total)))
        return false;
    // Item size 0, because makeRoom above has already reserved the strings; writeArray then only
    // asks for the 2 bytes of the count.
    return writeArray(*this, items, count, 0, [this](const std::string &s) { writeString(s); });
}

// ---- typed reads ----

namespace {
const char *shortReadText(int size)
{
    switch (size) {
    case 1:
        return "assert( hasReadableBytes(1) )";
    case 2:
        return "assert( hasReadableBytes(2) )";
    case 4:
        return "assert( hasReadableBytes(4) )";
    default:
        return "assert( hasReadableBytes(8) )";
    }
}
} // namespace

// readNumber casts the -1 to its number type and does not move the reader index. A stored -1 reads
// the same, so a caller that must tell them apart checks hasReadableBytes first.
int AbstractDataBuffer::shortRead(int size)
{
    logAssert(shortReadText(size));
    return -1;
}

signed char AbstractDataBuffer::readByte()
{
    if (!hasReadableBytes(1)) {
        logAssert(shortReadText(1));
        // The sentinel here is 'x', 120, which a stored byte can also be.
        return 'x';
    }
    return static_cast<signed char>(mBuffer[mReaderIndex++]);
}

bool AbstractDataBuffer::readBoolean()
{
    if (!hasReadableBytes(1)) {
        logAssert(shortReadText(1));
        return false;
    }
    // Only 1 is true; another value, such as 2 or -1, reads as false.
    return mBuffer[mReaderIndex++] == 1;
}

float AbstractDataBuffer::readFloat()
{
    // The sentinel -1 is the all-ones pattern, a NaN.
    const int bits = readInt();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double AbstractDataBuffer::readDouble()
{
    const long long bits = readLong();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void AbstractDataBuffer::readString(std::string &out)
{
    if (!hasReadableBytes(2)) {
        logAssert(shortReadText(2));
        out.clear();
        return;
    }
    const int n = readShort();
    // The count has been consumed by now and out keeps its old content, whereas a missing count
    // clears it.
    if (n < 0 || !hasReadableBytes(n)) {
        logAssert("assert(hasReadableBytes(length)");
        return;
    }
    out.assign(mBuffer + mReaderIndex, static_cast<size_t>(n));
    mReaderIndex += n;
}

void AbstractDataBuffer::readBytes(char *dst, int n)
{
    if (n <= 0) {
        logAssert("assert(length > 0)");
        return;
    }
    if (!hasReadableBytes(n)) {
        logAssert("assert(hasReadableBytes(length)");
        return;
    }
    std::memcpy(dst, mBuffer + mReaderIndex, static_cast<size_t>(n));
    mReaderIndex += n;
}

// Returns the number of bytes copied, the count itself when it is 0 or negative, or -1 when the
// count or the body is missing.
int AbstractDataBuffer::readByteArray(char *dst, int capacity)
{
    if (!hasReadableBytes(2)) {
        logAssert(shortReadText(2));
        logAssert("assert(length > 0)");
        return -1;
    }
    const int n = readShort();
    if (n <= 0) {
        logAssert("assert(length > 0)");
        return n;
    }
    if (!hasReadableBytes(n)) {
        logAssert("assert(hasReadableBytes(length)");
        return -1;
    }
    // With 10 bytes announced and a capacity of 4, 4 are copied and returned while the reader
    // moves on by 10; a capacity of 0 or less copies nothing.
    const int copied = n < capacity ? n : (capacity > 0 ? capacity : 0);
    if (copied > 0)
        std::memcpy(dst, mBuffer + mReaderIndex, static_cast<size_t>(copied));
    // Past the whole field, so the next field is read in step.
    mReaderIndex += n;
    return copied;
}

// Fills dst to its capacity, or moves nothing when fewer bytes are readable here.
void AbstractDataBuffer::readBytes(AbstractDataBuffer &dst)
{
    const int n = dst.writableBytes();
    if (!hasReadableBytes(n)) {
        logAssert("assert(hasReadableBytes(dest.writableBytes()))");
        return;
    }
    if (n <= 0)
        return;
    std::memcpy(dst.mBuffer + dst.mWriterIndex, mBuffer + mReaderIndex, static_cast<size_t>(n));
    dst.mWriterIndex = dst.mBufferSize;
    mReaderIndex += n;
}

void AbstractDataBuffer::readBytes(AbstractDataBuffer &dst, int n)
{
    if (n < 1) {
        logAssert("assert(length > 0)");
        return;
    }
    if (!hasReadableBytes(n)) {
        logAssert("assert(hasReadableBytes(length))");
        return;
    }
    // dst grows before either index moves; a refusal sets the flag on dst, not on this buffer, and
    // leaves the bytes unread.
    if (!dst.makeRoom(n))
        return;
    std::memcpy(dst.mBuffer + dst.mWriterIndex, mBuffer + mReaderIndex, static_cast<size_t>(n));
    dst.mWriterIndex += n;
    mReaderIndex += n;
}

int AbstractDataBuffer::readArrayCount()
{
    if (!hasReadableBytes(2)) {
        logAssert(shortReadText(2));
        return -1;
    }
    return readShort();
}

namespace {

// Returns the announced count, not the number of items found: if the bytes run out, the remaining
// items get the short-read value of their reader, such as -1 for an int. A negative count runs no
// loop and is returned as it is. dst must have room for the announced count, up to 32767 items.
template <typename T, typename Read>
int readArray(int count, T *dst, Read read)
{
    for (int i = 0; i < count; ++i)
        read(dst[i]);
    return count;
}

} // namespace

int AbstractDataBuffer::readShortArray(short *dst)
{
    return readArray(readArrayCount(), dst, [this](short &v) { v = readShort(); });
}

int AbstractDataBuffer::readIntArray(int *dst)
{
    return readArray(readArrayCount(), dst, [this](int &v) { v = readInt(); });
}

int AbstractDataBuffer::readLongArray(long long *dst)
{
    return readArray(readArrayCount(), dst, [this](long long &v) { v = readLong(); });
}

int AbstractDataBuffer::readBooleanArray(bool *dst)
{
    return readArray(readArrayCount(), dst, [this](bool &v) { v = readBoolean(); });
}

int AbstractDataBuffer::readFloatArray(float *dst)
{
    return readArray(readArrayCount(), dst, [this](float &v) { v = readFloat(); });
}

int AbstractDataBuffer::readDoubleArray(double *dst)
{
    return readArray(readArrayCount(), dst, [this](double &v) { v = readDouble(); });
}

int AbstractDataBuffer::readStringArray(std::string *dst)
{
    return readArray(readArrayCount(), dst, [this](std::string &v) { readString(v); });
}

} // namespace buffer
} // namespace core
} // namespace vorn
