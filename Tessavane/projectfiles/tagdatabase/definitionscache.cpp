#include "definitionscache.h"
#include "projectfiles/safefilewriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

namespace {

constexpr char Magic[8] = {'T', 'v', 'D', 'e', 'f', 'C', 'c', 'h'};
// Raised whenever the records or their order of fields change.
constexpr quint32 FormatVersion = 1;
constexpr quint32 NullString = 0xffffffffu;
constexpr int HeaderBytes = 8 + 4 + 4 + 3 * 8 + 8 + 8;
// Blocks of the definitions file that its key hashes.
constexpr int SampleBlocks = 17;
constexpr qint64 SampleBlockBytes = 4096;

// A copy holds each text of the file in two bytes a character and each
// record in some 300 bytes besides, while a record takes at least the 6
// bytes of "<Tag/>" in the file: a copy beyond 64 times the file is made up,
// and is refused before it is read into memory.
bool tooLarge(qint64 copyBytes, const DefinitionsCache::Key &key)
{
    return copyBytes > 64 * key.size + 65536;
}

// The file systems whose files stay whole while mapped, however they are
// replaced; any other is read without a map.
bool onLocalDisk(const QString &path)
{
    static const QByteArray local[] = {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "tmpfs", "overlay"};
    const QByteArray type = QStorageInfo(path).fileSystemType();
    return std::find(std::begin(local), std::end(local), type) != std::end(local);
}

// A fast 64-bit hash (8 bytes a step); it tells a cut or altered copy from
// the one written, it is no defence against a forger, who could as well
// write the definitions file itself.
quint64 hashBytes(const char *data, qint64 size, quint64 hash = 0x6a09e667f3bcc908ull)
{
    constexpr quint64 mul = 0x9e3779b97f4a7c15ull;
    qint64 i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        hash = (hash ^ word) * mul;
        hash ^= hash >> 31;
    }
    for (; i < size; ++i) {
        hash = (hash ^ quint8(data[i])) * mul;
        hash ^= hash >> 31;
    }
    return (hash ^ quint64(size)) * mul;
}

class Writer
{
public:
    template <typename T>
    void num(T value)
    {
        static_assert(std::is_arithmetic<T>::value, "numbers only");
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof(T));
    }
    void str(const QString &text)
    {
        if (text.isNull()) {
            num(NullString);
            return;
        }
        num(quint32(text.size()));
        m_bytes.append(reinterpret_cast<const char *>(text.constData()), text.size() * 2);
    }
    QByteArray &bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads numbers and texts off the copy's bytes; past the end it yields
// zeroes and empty texts and stays failed.
class Reader
{
public:
    Reader(const char *data, qint64 size)
        : m_data(data)
        , m_end(data + size)
    {}

    template <typename T>
    T num()
    {
        T value{};
        if (!take(sizeof(T)))
            return value;
        std::memcpy(&value, m_data - sizeof(T), sizeof(T));
        return value;
    }
    QString str()
    {
        const quint32 length = num<quint32>();
        if (length == NullString || !m_ok)
            return QString();
        if (qint64(length) > (m_end - m_data) / 2) {
            m_ok = false;
            return QString();
        }
        QString text(reinterpret_cast<const QChar *>(m_data), int(length));
        m_data += qint64(length) * 2;
        return text;
    }
    // A count of items of at least minBytes each: larger than the bytes left
    // can hold fails, so no count sizes an allocation on its own.
    int count(int minBytes)
    {
        const quint32 n = num<quint32>();
        if (!m_ok || qint64(n) * minBytes > m_end - m_data) {
            m_ok = false;
            return 0;
        }
        return int(n);
    }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_data == m_end; }

private:
    bool take(qint64 bytes)
    {
        if (!m_ok || m_end - m_data < bytes) {
            m_ok = false;
            return false;
        }
        m_data += bytes;
        return true;
    }

    const char *m_data;
    const char *m_end;
    bool m_ok = true;
};

// One list of fields for both directions: R is Writer (values written) or
// Reader (values read into the record).
template <typename T>
void field(Writer &w, const T &value)
{
    w.num(value);
}
inline void field(Writer &w, const QString &value)
{
    w.str(value);
}
inline void field(Writer &w, bool value)
{
    w.num(quint8(value ? 1 : 0));
}
template <typename T>
void field(Reader &r, T &value)
{
    value = r.num<T>();
}
inline void field(Reader &r, QString &value)
{
    value = r.str();
}
inline void field(Reader &r, bool &value)
{
    value = r.num<quint8>() != 0;
}

template <typename IO, typename Channel>
void channelFields(IO &io, Channel &c)
{
    field(io, c.Name);
    field(io, c.Id);
    field(io, c.MediaType);
    field(io, c.SocketType);
    field(io, c.ProtokolType);
    field(io, c.ServerIP);
    field(io, c.ServerPORT);
    field(io, c.ListenPORT);
    field(io, c.FilterIP);
    field(io, c.Comport);
    field(io, c.Baudrate);
    field(io, c.Databit);
    field(io, c.Stopbit);
    field(io, c.Paritybit);
    field(io, c.ResponseTimeout);
    field(io, c.ConnectionTimeout);
    field(io, c.FrameTimeout);
    field(io, c.GroupID);
    field(io, c.Station);
    field(io, c.Enabled);
    field(io, c.DurnamicPath);
    field(io, c.Description);
}

template <typename IO, typename Tag>
void tagFields(IO &io, Tag &t)
{
    field(io, t.Name);
    field(io, t.Id);
    field(io, t.PollFrequency);
    field(io, t.DeviceAddress);
    field(io, t.VariableAddress);
    field(io, t.KanalName);
    field(io, t.Kanal_Id);
    field(io, t.VariableSize);
    field(io, t.SpareWord);
    field(io, t.Macro);
    field(io, t.VariableType);
    field(io, t.IsLogging);
    field(io, t.PriLevel);
    field(io, t.TagType);
    field(io, t.SchedulerIndex);
    field(io, t.LoggingFreq);
    field(io, t.LoggingMethod);
    field(io, t.ReadRight1);
    field(io, t.ReadRight2);
    field(io, t.WriteRight1);
    field(io, t.WriteRight2);
    field(io, t.SpareValue1);
    field(io, t.SpareValue2);
    field(io, t.SpareText1);
    field(io, t.SpareFlag);
    field(io, t.SpareValue3);
    field(io, t.Keywords);
    field(io, t.Enabled);
    field(io, t.Description);
    field(io, t.UnitName);
    field(io, t.Protocolobjecttype);
    field(io, t.Option);
    field(io, t.LogFilterOptions.filtertype);
    field(io, t.LogFilterOptions.refval1);
    field(io, t.LogFilterOptions.refval2);
    field(io, t.Equipment);
    field(io, t.Measuredentity);
    field(io, t.Location);
    field(io, t.SpareText2);
}

template <typename IO, typename Alarm>
void alarmFields(IO &io, Alarm &a)
{
    field(io, a.Id);
    field(io, a.alarm_name);
    field(io, a.alarm_desc);
    field(io, a.alarm_class);
    field(io, a.enabled);
    field(io, a.ackrequired);
    field(io, a.islogging);
    field(io, a.tagID);
    field(io, a.alarm_type);
    field(io, a.alarm_level);
    field(io, a.comp_type);
    field(io, a.limitVal);
    field(io, a.checkVal1);
    field(io, a.checkVal2);
    field(io, a.limit_tag_id);
    field(io, a.limit_tag2_id);
    field(io, a.readRight1);
    field(io, a.readRight2);
    field(io, a.currentState);
}

template <typename Record, typename WriteFields>
void writeList(Writer &w, const QList<Record *> &records, WriteFields writeFields)
{
    int present = 0;
    for (const Record *record : records)
        present += record ? 1 : 0;
    w.num(quint32(present));
    for (const Record *record : records) {
        if (record)
            writeFields(*record);
    }
}

// How many records are read between looks at the stop flag.
constexpr int StopCheckRecords = 1024;

bool stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

template <typename Record, typename ReadFields>
bool readList(Reader &r, QList<Record *> *records, ReadFields readFields, const std::atomic<bool> *stop)
{
    const int n = r.count(4); // every record holds at least one 4-byte field
    records->reserve(n);
    for (int i = 0; i < n && r.ok(); ++i) {
        if (i % StopCheckRecords == 0 && stopped(stop))
            return false;
        auto *record = new Record;
        records->append(record);
        readFields(*record);
    }
    return r.ok();
}

} // namespace

bool DefinitionsCache::Key::of(const QString &definitionsPath, Key *key)
{
    QFile file(definitionsPath);
    const QFileInfo info(definitionsPath);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    key->size = file.size();
    key->modified = info.lastModified().toMSecsSinceEpoch();
    // The first and last blocks and evenly spaced ones between them.
    quint64 hash = hashBytes(nullptr, 0);
    QByteArray block(int(SampleBlockBytes), Qt::Uninitialized);
    const qint64 span = qMax<qint64>(0, key->size - SampleBlockBytes);
    for (int i = 0; i < SampleBlocks; ++i) {
        const qint64 offset = span * i / (SampleBlocks - 1);
        if (!file.seek(offset))
            return false;
        const qint64 got = file.read(block.data(), SampleBlockBytes);
        if (got < 0)
            return false;
        hash = hashBytes(block.constData(), got, hash);
        if (span == 0)
            break;
    }
    key->sample = hash;
    return true;
}

QString DefinitionsCache::pathFor(const QString &projectFolder)
{
    const QFileInfo folder(QDir::cleanPath(QDir::fromNativeSeparators(projectFolder)));
    return folder.absolutePath() + QLatin1String("/.") + folder.fileName() +
           QLatin1String(".definitions-cache");
}

namespace {

// The records, and the header that names the file and seals the records.
struct Serialized
{
    QByteArray header;
    QByteArray body;
};

QByteArray headerOf(const DefinitionsCache::Key &key, const QByteArray &body)
{
    Writer header;
    header.bytes().append(Magic, sizeof(Magic));
    header.num(FormatVersion);
    header.num(quint32(0));
    header.num(key.size);
    header.num(key.modified);
    header.num(key.sample);
    header.num(quint64(body.size()));
    header.num(hashBytes(body.constData(), body.size()));
    return std::move(header.bytes());
}

Serialized serialize(const DefinitionsCache::Key &key, const FileDataTree &tree)
{
    Writer payload;
    // About what a plant's records take; saves the copies of a growing buffer.
    payload.bytes().reserve(int(qMin<qint64>(qMax<qint64>(key.size / 3, 4096), 256 << 20)));
    writeList(payload, tree.channels, [&payload](const pKanalDef_t &c) { channelFields(payload, c); });
    writeList(payload, tree.tags, [&payload](const pEtiketDef_t &t) { tagFields(payload, t); });
    writeList(payload, tree.alarms, [&payload](const pAlarmItem_t &a) {
        alarmFields(payload, a);
        payload.num(quint32(a.subscribers.size()));
        for (int id : a.subscribers)
            payload.num(qint32(id));
    });
    Serialized out;
    out.body = std::move(payload.bytes());
    out.header = headerOf(key, out.body);
    return out;
}

} // namespace

QByteArray DefinitionsCache::toBytes(const Key &key, const FileDataTree &tree)
{
    const Serialized s = serialize(key, tree);
    return s.header + s.body;
}

QByteArray DefinitionsCache::sealed(const Key &key, const QByteArray &records)
{
    return headerOf(key, records) + records;
}

bool DefinitionsCache::write(const QString &cachePath, const Key &key, const FileDataTree &tree,
                             QString *error)
{
    const Serialized s = serialize(key, tree);
    SafeFileWriter file(cachePath);
    if (!file.open() || !file.write(s.header) || !file.write(s.body) || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

FileDataTree *DefinitionsCache::read(const QString &cachePath, const Key &key, QString *reason,
                                     Refusal *refusal, const std::atomic<bool> *stop)
{
    auto refuse = [reason, refusal](Refusal kind, const QString &why) -> FileDataTree * {
        if (reason)
            *reason = why;
        if (refusal)
            *refusal = kind;
        return nullptr;
    };
    QFile file(cachePath);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(Refusal::Missing, QStringLiteral("no copy (%1)").arg(file.errorString()));
    if (tooLarge(file.size(), key))
        return refuse(Refusal::Broken, QStringLiteral("larger than its file could give"));
    if (stopped(stop))
        return refuse(Refusal::Stopped, QStringLiteral("stopped"));
    // Read where the page cache holds it: a buffer of tens of MiB filled by a
    // fresh process costs a page fault per 4 KiB, dear on a virtual machine.
    // A mapped file cut short under the reader kills it (SIGBUS) at the first
    // missing page. Nothing cuts the copy: it is only ever replaced whole,
    // renamed into place, and on a local disk the replaced file keeps its
    // bytes until unmapped. A network share gives no such promise (a file
    // replaced by another client can vanish on the server), so a copy there
    // is read into memory.
    const qint64 size = file.size();
    if (size > 0 && size <= std::numeric_limits<int>::max() && onLocalDisk(cachePath)) {
        if (uchar *mapped = file.map(0, size)) {
            FileDataTree *tree =
                fromBytes(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), int(size)), key,
                          reason, refusal, stop);
            file.unmap(mapped);
            return tree;
        }
    }
    return fromBytes(file.readAll(), key, reason, refusal, stop);
}

FileDataTree *DefinitionsCache::fromBytes(const QByteArray &bytes, const Key &key, QString *reason,
                                          Refusal *refusal, const std::atomic<bool> *stop)
{
    if (refusal)
        *refusal = Refusal::Broken;
    auto refuse = [reason](const char *why) -> FileDataTree * {
        if (reason)
            *reason = QString::fromLatin1(why);
        return nullptr;
    };
    if (bytes.size() < HeaderBytes || std::memcmp(bytes.constData(), Magic, sizeof(Magic)) != 0)
        return refuse("not a copy of definitions");
    Reader header(bytes.constData() + sizeof(Magic), HeaderBytes - qint64(sizeof(Magic)));
    if (header.num<quint32>() != FormatVersion)
        return refuse("a copy of another format");
    header.num<quint32>();
    Key made;
    made.size = header.num<qint64>();
    made.modified = header.num<qint64>();
    made.sample = header.num<quint64>();
    const quint64 payloadSize = header.num<quint64>();
    const quint64 payloadHash = header.num<quint64>();
    if (!(made == key)) {
        if (refusal)
            *refusal = Refusal::Stale;
        return refuse("made from another state of the definitions file");
    }
    if (tooLarge(bytes.size(), key))
        return refuse("larger than its file could give");
    const char *body = bytes.constData() + HeaderBytes;
    const qint64 bodySize = bytes.size() - HeaderBytes;
    if (payloadSize != quint64(bodySize))
        return refuse("cut or extended");
    if (hashBytes(body, bodySize) != payloadHash)
        return refuse("altered");

    Reader r(body, bodySize);
    std::unique_ptr<FileDataTree> tree(new FileDataTree);
    const bool ok = readList(
                        r, &tree->channels, [&r](pKanalDef_t &c) { channelFields(r, c); }, stop) &&
                    readList(
                        r, &tree->tags, [&r](pEtiketDef_t &t) { tagFields(r, t); }, stop) &&
                    readList(
                        r, &tree->alarms,
                        [&r](pAlarmItem_t &a) {
                            alarmFields(r, a);
                            const int n = r.count(4);
                            a.subscribers.reserve(n);
                            for (int i = 0; i < n; ++i)
                                a.subscribers.append(r.num<qint32>());
                        },
                        stop);
    if (stopped(stop)) {
        if (refusal)
            *refusal = Refusal::Stopped;
        return refuse("stopped");
    }
    if (!ok || !r.atEnd())
        return refuse("records do not fit the copy");
    if (refusal)
        *refusal = Refusal::None;
    return tree.release();
}
