#pragma once

#include "QorvexApi/buffer/abstractdatabuffer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <string>
#include <type_traits>

class ReportQueryData;
struct pEtiketItem_t;
struct AlarmLog;
struct TagLog;
struct pAlarmItem_t;

namespace vorn {
namespace ruvo {
namespace user {
namespace wire {

using Buffer = core::buffer::AbstractDataBuffer;

// A wire string, byte array or array announces its size in an int16.
constexpr int MaxShortCount = Buffer::MaxShortCount;

// Codecs: how one member goes on the wire. Each has write (buffer, value),
// read (buffer, value&) and fits (value): whether the value can be written
// faithfully. A message's parameters are a FieldList of codecs bound to its
// members, so writing, reading and the size check all follow one table.

// A number in one of the scalar encodings; the member's own type decides how
// the value read is taken (sign-extended, or as unsigned, or narrowed).
template <auto Write, auto Read, class WireType, int Size>
struct Scalar
{
    template <class T>
    static void write(Buffer &b, const T &v)
    {
        (b.*Write)(static_cast<WireType>(v));
    }
    template <class T>
    static void read(Buffer &b, T &v)
    {
        v = static_cast<T>((b.*Read)());
    }
    template <class T>
    static bool fits(const T &)
    {
        return true;
    }
    // Whether the value lies whole within the first `left` readable bytes
    // past `offset`; moves `offset` past it.
    static bool span(const Buffer &, int &offset, int left)
    {
        offset += Size;
        return offset <= left;
    }
};

using Int8 = Scalar<&Buffer::writeByte, &Buffer::readByte, int, 1>;
using Int16 = Scalar<&Buffer::writeShort, &Buffer::readShort, int, 2>; // also uint16
using Int32 = Scalar<&Buffer::writeInt, &Buffer::readInt, int, 4>;
using Int64 = Scalar<&Buffer::writeLong, &Buffer::readLong, long long, 8>;
using Bool = Scalar<&Buffer::writeBoolean, &Buffer::readBoolean, bool, 1>;
using Float = Scalar<&Buffer::writeFloat, &Buffer::readFloat, float, 4>;
using Double = Scalar<&Buffer::writeDouble, &Buffer::readDouble, double, 8>;

// A field with an int16 byte count: the count, then that many bytes (a
// negative count stands alone, as the readers treat it).
bool spanCounted(const Buffer &b, int &offset, int left);

// string: a UTF-8 byte string held as it travels.
struct String
{
    static void write(Buffer &b, const std::string &v) { b.writeString(v); }
    static void read(Buffer &b, std::string &v) { b.readString(v); }
    static bool fits(const std::string &v) { return v.size() <= size_t(MaxShortCount); }
    static bool span(const Buffer &b, int &offset, int left) { return spanCounted(b, offset, left); }
};

// string: a text held as QString, UTF-8 on the wire.
struct Text
{
    static void write(Buffer &b, const QString &v);
    static void read(Buffer &b, QString &v);
    static bool fits(const QString &v);
    static bool span(const Buffer &b, int &offset, int left) { return spanCounted(b, offset, left); }
};

// string: a report query as its JSON text.
struct QueryJson
{
    static void write(Buffer &b, const ReportQueryData &v);
    static void read(Buffer &b, ReportQueryData &v);
    static bool fits(const ReportQueryData &v);
};

// blob: int32 count, then the bytes.
struct Blob
{
    static void write(Buffer &b, const QByteArray &v);
    static void read(Buffer &b, QByteArray &v);
    static bool fits(const QByteArray &) { return true; }
    static bool span(const Buffer &b, int &offset, int left);
};

// byte array: int16 count, then the bytes; a null QByteArray is "no data".
struct ShortByteArray
{
    static void write(Buffer &b, const QByteArray &v);
    static void read(Buffer &b, QByteArray &v);
    static bool fits(const QByteArray &v) { return v.size() <= MaxShortCount; }
};

// One array of the wire's array encoding (int16 count, then the items) held
// with its count as read: a count of 0 or less leaves no items, but the count
// getter still reports it.
template <class T>
class WireArray
{
public:
    int count() const { return mCount; }
    // Same count: nothing changes. Another count: that many zero or empty items.
    void setCount(short count)
    {
        if (count == mCount)
            return;
        mCount = count < 0 ? short(0) : count;
        mItems = QVector<T>(mCount, T());
    }
    T item(int index) const { return index >= 0 && index < mItems.size() ? mItems.at(index) : T(); }
    void setItem(int index, const T &value)
    {
        if (index >= 0 && index < mItems.size())
            mItems[index] = value;
    }
    void clear()
    {
        mItems.clear();
        mCount = 0;
    }
    const QVector<T> &items() const { return mItems; }
    QVector<T> &items() { return mItems; }
    void setDecoded(int count) { mCount = short(count); }

    friend bool operator==(const WireArray &a, const WireArray &b)
    {
        return a.mCount == b.mCount && a.mItems == b.mItems;
    }

private:
    short mCount = 0;
    QVector<T> mItems;
};

template <class T>
struct Array
{
    static void write(Buffer &b, const WireArray<T> &v);
    static void read(Buffer &b, WireArray<T> &v);
    static bool fits(const WireArray<T> &v);
};
extern template struct Array<qint8>;
extern template struct Array<short>;
extern template struct Array<int>;
extern template struct Array<long long>;
extern template struct Array<float>;
extern template struct Array<double>;
extern template struct Array<bool>;
extern template struct Array<std::string>;

// The lists of the catalogue: an int32 count, then the records. Decoding never
// reads, or reserves room for, more records than the remaining bytes hold: it
// stops at the first record that is not there in full.
struct TagStateList
{
    static void write(Buffer &b, const QList<pEtiketItem_t> &v);
    static void read(Buffer &b, QList<pEtiketItem_t> &v);
    // The same records into a vector, emptied first; its storage is kept.
    static void read(Buffer &b, QVector<pEtiketItem_t> &v);
    static bool fits(const QList<pEtiketItem_t> &) { return true; }
};

struct IdList
{
    static void write(Buffer &b, const QList<int> &v);
    static void read(Buffer &b, QList<int> &v);
    static bool fits(const QList<int> &) { return true; }
};

struct AlarmLogList
{
    static void write(Buffer &b, const QList<AlarmLog> &v);
    static void read(Buffer &b, QList<AlarmLog> &v);
    static bool fits(const QList<AlarmLog> &v);
    // One record where it lies in received bytes, for a reader that keeps a list's frame
    // and reads only some of its records: the record's length when it lies whole within
    // the `left` bytes from `record`, else 0; and its fields, read as `read` reads them
    // (`span` being that length).
    static int recordSpan(const char *record, int left);
    static void readRecord(const char *record, int span, AlarmLog &v);
};

struct AlarmDefinitionList
{
    static void write(Buffer &b, const QList<pAlarmItem_t> &v);
    static void read(Buffer &b, QList<pAlarmItem_t> &v);
    static bool fits(const QList<pAlarmItem_t> &v);
};

// Trend samples: the count read is kept apart from the list, which holds only
// the samples that were there.
struct TrendSamples
{
    static void write(Buffer &b, const QList<TagLog> &v);
    static int read(Buffer &b, QList<TagLog> &v);
};

// One member bound to its codec.
template <class Codec, auto Member>
struct F
{
    template <class P>
    static void write(Buffer &b, const P &p)
    {
        Codec::write(b, p.*Member);
    }
    template <class P>
    static void read(Buffer &b, P &p)
    {
        Codec::read(b, p.*Member);
    }
    template <class P>
    static bool fits(const P &p)
    {
        return Codec::fits(p.*Member);
    }
    static bool span(const Buffer &b, int &offset, int left) { return Codec::span(b, offset, left); }
    // Whether two records carry the same value here, as the wire sees it.
    template <class P>
    static bool equal(const P &a, const P &b)
    {
        if constexpr (std::is_same_v<Codec, QueryJson>)
            return (a.*Member).toJsonString() == (b.*Member).toJsonString();
        else
            return a.*Member == b.*Member;
    }
};

// A step that needs the whole parameter record (several members, or values
// that have no member); Codec takes the record itself.
template <class Codec>
struct Whole
{
    template <class P>
    static void write(Buffer &b, const P &p)
    {
        Codec::write(b, p);
    }
    template <class P>
    static void read(Buffer &b, P &p)
    {
        Codec::read(b, p);
    }
    template <class P>
    static bool fits(const P &p)
    {
        return Codec::fits(p);
    }
    template <class P>
    static bool equal(const P &a, const P &b)
    {
        return Codec::equal(a, b);
    }
    static bool span(const Buffer &b, int &offset, int left) { return Codec::span(b, offset, left); }
};

// The parameters of a message in wire order.
template <class... Fields>
struct FieldList
{
    template <class P>
    static void write(Buffer &b, const P &p)
    {
        (Fields::write(b, p), ...);
    }
    template <class P>
    static void read(Buffer &b, P &p)
    {
        (Fields::read(b, p), ...);
    }
    template <class P>
    static bool fits(const P &p)
    {
        return (true && ... && Fields::fits(p));
    }
    // Whether a whole record of these fields lies within the first `left`
    // readable bytes; nothing is read.
    static bool span(const Buffer &b, int &offset, int left)
    {
        return (true && ... && Fields::span(b, offset, left));
    }
    // Whether two records carry the same parameters (members off the wire aside).
    template <class P>
    static bool equal(const P &a, const P &b)
    {
        return (true && ... && Fields::equal(a, b));
    }
};

} // namespace wire
} // namespace user
} // namespace ruvo
} // namespace vorn
