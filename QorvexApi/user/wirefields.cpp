#include "QorvexApi/user/wirefields.h"

#include "QorvexApi/buffer/bufferfactory.h"
#include "QorvexApi/message/servertime.h"

#include "QorvexApi/user/alarmlog.h"
#include "QorvexApi/user/palarmitem.h"
#include "QorvexApi/user/petiketitem.h"
#include "QorvexApi/user/reportquerydata.h"
#include "QorvexApi/user/taglog.h"

#include <QtGlobal>

#include <QtEndian>

#include <algorithm>
#include <memory>
#include <type_traits>

namespace vorn::ruvo::user::wire {

namespace {

// Parameter bytes still unread: the frame's last byte is its end mark.
int parameterBytesLeft(const Buffer &b)
{
    return std::max(0, b.readableBytes() - 1);
}

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The raw value of a tag state: a byte array read into an 8-byte field that
// starts zeroed. A longer value keeps its first 8 bytes and the reader moves
// past all of it; a length of 0 or less leaves zeros.
struct RawValue
{
    static void write(Buffer &b, const unsigned char (&v)[pEtiketItem_t::RawValueSize])
    {
        b.writeByteArray(reinterpret_cast<const char *>(v), pEtiketItem_t::RawValueSize);
    }
    static void read(Buffer &b, unsigned char (&v)[pEtiketItem_t::RawValueSize])
    {
        std::fill(std::begin(v), std::end(v), 0);
        b.readByteArray(reinterpret_cast<char *>(v), pEtiketItem_t::RawValueSize);
    }
    static bool span(const Buffer &b, int &offset, int left) { return spanCounted(b, offset, left); }
};

// A time the server sends (int64 milliseconds since 1970), ranged as it is
// read: one outside the years 1970 to 9999 reads as not set.
struct TimeMs
{
    static void write(Buffer &b, const qint64 &v) { b.writeLong(v); }
    static void read(Buffer &b, qint64 &v) { v = msg::rangedTimeMs(b.readLong()); }
    static bool fits(const qint64 &) { return true; }
    static bool span(const Buffer &b, int &offset, int left) { return Int64::span(b, offset, left); }
};

using TagStateWire = FieldList<F<Int32, &pEtiketItem_t::tagId>, F<Int32, &pEtiketItem_t::typeCode>,
                               F<Int32, &pEtiketItem_t::status>, F<Int32, &pEtiketItem_t::time>,
                               F<RawValue, &pEtiketItem_t::rawValue>>;

using AlarmLogWire =
    FieldList<F<Int32, &AlarmLog::logId>, F<Int32, &AlarmLog::alarmId>, F<Double, &AlarmLog::value>,
              F<Int16, &AlarmLog::state>, F<TimeMs, &AlarmLog::time1>, F<TimeMs, &AlarmLog::time2>,
              F<TimeMs, &AlarmLog::time3>, F<Text, &AlarmLog::acknowledger>, F<Text, &AlarmLog::ackMessage>>;

// The three flags travel as int16 and are read back into 8 bits.
using AlarmDefinitionWire =
    FieldList<F<Int32, &pAlarmItem_t::Id>, F<Text, &pAlarmItem_t::alarm_name>,
              F<Text, &pAlarmItem_t::alarm_desc>, F<Text, &pAlarmItem_t::alarm_class>,
              F<Int16, &pAlarmItem_t::enabled>, F<Int16, &pAlarmItem_t::ackrequired>,
              F<Int16, &pAlarmItem_t::islogging>, F<Int32, &pAlarmItem_t::tagID>,
              F<Int8, &pAlarmItem_t::alarm_type>, F<Int8, &pAlarmItem_t::alarm_level>,
              F<Int8, &pAlarmItem_t::comp_type>, F<Double, &pAlarmItem_t::limitVal>,
              F<Double, &pAlarmItem_t::checkVal1>, F<Double, &pAlarmItem_t::checkVal2>>;

using TrendSampleWire =
    FieldList<F<Int32, &TagLog::tagId>, F<TimeMs, &TagLog::time>, F<Double, &TagLog::value>>;

struct IdWire
{
    static void write(Buffer &b, const int &v) { b.writeInt(v); }
    static void read(Buffer &b, int &v) { v = b.readInt(); }
    static bool span(const Buffer &b, int &offset, int left) { return Int32::span(b, offset, left); }
};

// An int32 count, then the records. Reading empties the list and appends
// records while the frame still holds each one whole; the count never drives
// an allocation or a read beyond the bytes that are there. Returns the count
// as read.
template <class Record, class RecordWire>
struct RecordList
{
    static void write(Buffer &b, const QList<Record> &list)
    {
        b.writeInt(list.size());
        for (const Record &r : list)
            RecordWire::write(b, r);
    }
    // Into a QList, or a QVector whose storage a reader keeps from frame to frame.
    template <class List>
    static int read(Buffer &b, List &list)
    {
        const int count = b.readInt();
        list.clear();
        for (int i = 0; i < count; ++i) {
            int offset = 0;
            if (!RecordWire::span(b, offset, parameterBytesLeft(b)))
                break;
            Record r;
            RecordWire::read(b, r);
            list.append(r);
        }
        return count;
    }
};

} // namespace

bool spanCounted(const Buffer &b, int &offset, int left)
{
    if (offset + 2 > left)
        return false;
    const int count = b.getShort(b.getReaderIndex() + offset);
    offset += 2 + std::max(0, count);
    return offset <= left;
}

void Text::write(Buffer &b, const QString &v)
{
    b.writeString(utf8(v));
}

void Text::read(Buffer &b, QString &v)
{
    std::string bytes;
    b.readString(bytes);
    v = QString::fromUtf8(bytes.data(), int(bytes.size()));
}

bool Text::fits(const QString &v)
{
    return v.toUtf8().size() <= MaxShortCount;
}

void QueryJson::write(Buffer &b, const ReportQueryData &v)
{
    b.writeString(utf8(v.toJsonString()));
}

void QueryJson::read(Buffer &b, ReportQueryData &v)
{
    std::string bytes;
    b.readString(bytes);
    v.fromJsonString(QString::fromUtf8(bytes.data(), int(bytes.size())));
}

bool QueryJson::fits(const ReportQueryData &v)
{
    return v.fitsOnWire();
}

void Blob::write(Buffer &b, const QByteArray &v)
{
    b.writeInt(v.size());
    if (!v.isEmpty())
        b.writeBytes(v.constData(), v.size());
}

bool Blob::span(const Buffer &b, int &offset, int left)
{
    if (offset + 4 > left)
        return false;
    const qint64 end = qint64(offset) + 4 + std::max(0, b.getInt(b.getReaderIndex() + offset));
    if (end > left)
        return false;
    offset = int(end);
    return true;
}

void Blob::read(Buffer &b, QByteArray &v)
{
    const int n = b.readInt();
    if (n >= 1 && b.hasReadableBytes(n)) {
        QByteArray bytes(n, Qt::Uninitialized);
        b.readBytes(bytes.data(), n);
        v = bytes;
        return;
    }
    // The raw read refuses (and logs) a count it cannot satisfy; it copies
    // nothing, so the destination is never touched. The member stays as it was.
    char none = 0;
    b.readBytes(&none, n);
}

void ShortByteArray::write(Buffer &b, const QByteArray &v)
{
    if (v.isEmpty())
        b.writeShort(0);
    else
        b.writeByteArray(v.constData(), v.size());
}

void ShortByteArray::read(Buffer &b, QByteArray &v)
{
    const int n = b.readShort();
    v = QByteArray();
    if (n <= 0)
        return;
    QByteArray bytes(n, '\0');
    b.setReaderIndex(b.getReaderIndex() - 2);
    const int got = b.readByteArray(bytes.data(), n);
    if (got > 0)
        v = bytes.left(got);
}

template <class T>
void Array<T>::write(Buffer &b, const WireArray<T> &v)
{
    const QVector<T> &items = v.items();
    const int n = items.size();
    if (n == 0) {
        b.writeShort(0);
        return;
    }
    if constexpr (std::is_same_v<T, qint8>)
        b.writeByteArray(reinterpret_cast<const char *>(items.constData()), n);
    else if constexpr (std::is_same_v<T, short>)
        b.writeShortArray(items.constData(), n);
    else if constexpr (std::is_same_v<T, int>)
        b.writeIntArray(items.constData(), n);
    else if constexpr (std::is_same_v<T, long long>)
        b.writeLongArray(items.constData(), n);
    else if constexpr (std::is_same_v<T, float>)
        b.writeFloatArray(items.constData(), n);
    else if constexpr (std::is_same_v<T, double>)
        b.writeDoubleArray(items.constData(), n);
    else if constexpr (std::is_same_v<T, bool>)
        b.writeBooleanArray(items.constData(), n);
    else
        b.writeStringArray(items.constData(), n);
}

template <class T>
void Array<T>::read(Buffer &b, WireArray<T> &v)
{
    const int count = b.readShort();
    QVector<T> &items = v.items();
    items.clear();
    if (count <= 0) {
        v.setDecoded(count);
        return;
    }
    // The count is an int16, so this is at most 32767 items.
    items.resize(count);
    b.setReaderIndex(b.getReaderIndex() - 2);
    int got = 0;
    if constexpr (std::is_same_v<T, qint8>)
        got = b.readByteArray(reinterpret_cast<char *>(items.data()), count);
    else if constexpr (std::is_same_v<T, short>)
        got = b.readShortArray(items.data());
    else if constexpr (std::is_same_v<T, int>)
        got = b.readIntArray(items.data());
    else if constexpr (std::is_same_v<T, long long>)
        got = b.readLongArray(items.data());
    else if constexpr (std::is_same_v<T, float>)
        got = b.readFloatArray(items.data());
    else if constexpr (std::is_same_v<T, double>)
        got = b.readDoubleArray(items.data());
    else if constexpr (std::is_same_v<T, bool>)
        got = b.readBooleanArray(items.data());
    else
        got = b.readStringArray(items.data());
    items.resize(std::max(0, std::min(got, count)));
    v.setDecoded(got);
}

template <class T>
bool Array<T>::fits(const WireArray<T> &v)
{
    if (v.items().size() > MaxShortCount)
        return false;
    if constexpr (std::is_same_v<T, std::string>)
        return std::all_of(v.items().begin(), v.items().end(),
                           [](const std::string &s) { return String::fits(s); });
    return true;
}

template struct Array<qint8>;
template struct Array<short>;
template struct Array<int>;
template struct Array<long long>;
template struct Array<float>;
template struct Array<double>;
template struct Array<bool>;
template struct Array<std::string>;

void TagStateList::write(Buffer &b, const QList<pEtiketItem_t> &v)
{
    RecordList<pEtiketItem_t, TagStateWire>::write(b, v);
}

void TagStateList::read(Buffer &b, QList<pEtiketItem_t> &v)
{
    RecordList<pEtiketItem_t, TagStateWire>::read(b, v);
}

void TagStateList::read(Buffer &b, QVector<pEtiketItem_t> &v)
{
    RecordList<pEtiketItem_t, TagStateWire>::read(b, v);
}

void IdList::write(Buffer &b, const QList<int> &v)
{
    // Room for the whole list at once rather than growing id by id.
    b.ensureWritableBytes(4 + 4 * v.size());
    RecordList<int, IdWire>::write(b, v);
}

void IdList::read(Buffer &b, QList<int> &v)
{
    RecordList<int, IdWire>::read(b, v);
}

void AlarmLogList::write(Buffer &b, const QList<AlarmLog> &v)
{
    RecordList<AlarmLog, AlarmLogWire>::write(b, v);
}

void AlarmLogList::read(Buffer &b, QList<AlarmLog> &v)
{
    RecordList<AlarmLog, AlarmLogWire>::read(b, v);
}

bool AlarmLogList::fits(const QList<AlarmLog> &v)
{
    return std::all_of(v.begin(), v.end(), [](const AlarmLog &a) { return AlarmLogWire::fits(a); });
}

int AlarmLogList::recordSpan(const char *record, int left)
{
    // The numbers of AlarmLogWire up to time3, then its two counted texts; a negative
    // count stands alone, as spanCounted takes it.
    constexpr int Numbers = 4 + 4 + 8 + 2 + 8 + 8 + 8;
    int offset = Numbers;
    for (int text = 0; text < 2; ++text) {
        if (offset + 2 > left)
            return 0;
        const int count = qFromLittleEndian<qint16>(record + offset);
        offset += 2 + std::max(0, count);
    }
    return offset <= left ? offset : 0;
}

void AlarmLogList::readRecord(const char *record, int span, AlarmLog &v)
{
    // Read by the list's own field table from a copy of the record's few bytes.
    thread_local std::unique_ptr<Buffer> scratch(core::buffer::BufferFactory::newBuffer(256));
    scratch->setIndex(0, 0);
    scratch->writeBytes(record, span);
    v = AlarmLog();
    AlarmLogWire::read(*scratch, v);
}

void AlarmDefinitionList::write(Buffer &b, const QList<pAlarmItem_t> &v)
{
    RecordList<pAlarmItem_t, AlarmDefinitionWire>::write(b, v);
}

void AlarmDefinitionList::read(Buffer &b, QList<pAlarmItem_t> &v)
{
    RecordList<pAlarmItem_t, AlarmDefinitionWire>::read(b, v);
}

bool AlarmDefinitionList::fits(const QList<pAlarmItem_t> &v)
{
    return std::all_of(v.begin(), v.end(),
                       [](const pAlarmItem_t &a) { return AlarmDefinitionWire::fits(a); });
}

void TrendSamples::write(Buffer &b, const QList<TagLog> &v)
{
    RecordList<TagLog, TrendSampleWire>::write(b, v);
}

int TrendSamples::read(Buffer &b, QList<TagLog> &v)
{
    return RecordList<TagLog, TrendSampleWire>::read(b, v);
}

} // namespace vorn::ruvo::user::wire
