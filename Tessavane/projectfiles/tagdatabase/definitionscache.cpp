#include "definitionscache.h"
#include "projectfiles/safefilewriter.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// A fast 64-bit hash (8 bytes a step), taken over bytes as they come; it
// tells a cut or altered copy from the one written, it is no defence against
// a forger, who could as well write the definitions file itself.
class StreamHash
{
public:
    explicit StreamHash(quint64 seed = 0x6a09e667f3bcc908ull)
        : m_hash(seed)
    {}
    void add(const char *data, qint64 size)
    {
        m_size += size;
        while (m_tailBytes > 0 && size > 0) {
            m_tail[m_tailBytes++] = *data++;
            --size;
            if (m_tailBytes == 8) {
                mix(m_tail);
                m_tailBytes = 0;
            }
        }
        for (; size >= 8; size -= 8, data += 8)
            mix(data);
        while (size-- > 0)
            m_tail[m_tailBytes++] = *data++;
    }
    quint64 result() const
    {
        quint64 hash = m_hash;
        for (int i = 0; i < m_tailBytes; ++i) {
            hash = (hash ^ quint8(m_tail[i])) * Mul;
            hash ^= hash >> 31;
        }
        return (hash ^ quint64(m_size)) * Mul;
    }

private:
    static constexpr quint64 Mul = 0x9e3779b97f4a7c15ull;
    void mix(const char *word8)
    {
        quint64 word;
        std::memcpy(&word, word8, 8);
        m_hash = (m_hash ^ word) * Mul;
        m_hash ^= m_hash >> 31;
    }

    quint64 m_hash;
    qint64 m_size = 0;
    char m_tail[8] = {};
    int m_tailBytes = 0;
};

quint64 hashBytes(const char *data, qint64 size, quint64 seed = 0x6a09e667f3bcc908ull)
{
    StreamHash hash(seed);
    hash.add(data, size);
    return hash.result();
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

// Reads numbers and texts off the copy's records as they are read from its
// file, a block at a time, hashing each block as it comes: the copy is never
// held whole nor mapped (a mapped file cut under its reader ends the process
// with SIGBUS; the copy is a file that another station on the same folder, a
// backup tool or a full disk may cut). Past the records' end, or where the
// file gives fewer bytes than its header promised, it yields zeroes and empty
// texts and stays failed.
class Reader
{
public:
    static constexpr qint64 BlockBytes = 256 * 1024;

    Reader(QIODevice *in, qint64 size, StreamHash *hash)
        : m_in(in)
        , m_left(size)
        , m_hash(hash)
    {}

    template <typename T>
    T num()
    {
        T value{};
        if (!fill(sizeof(T)))
            return value;
        std::memcpy(&value, m_buffer.constData() + m_at, sizeof(T));
        m_at += int(sizeof(T));
        return value;
    }
    QString str()
    {
        const quint32 length = num<quint32>();
        if (length == NullString || !m_ok)
            return QString();
        if (qint64(length) > remaining() / 2 || !fill(qint64(length) * 2)) {
            m_ok = false;
            return QString();
        }
        QString text(reinterpret_cast<const QChar *>(m_buffer.constData() + m_at), int(length));
        m_at += int(length) * 2;
        return text;
    }
    // A count of items of at least minBytes each: larger than the bytes left
    // can hold fails, so no count sizes an allocation on its own.
    int count(int minBytes)
    {
        const quint32 n = num<quint32>();
        if (!m_ok || qint64(n) * minBytes > remaining()) {
            m_ok = false;
            return 0;
        }
        return int(n);
    }
    bool ok() const { return m_ok; }
    bool atEnd() const { return remaining() == 0; }
    // The file gave fewer bytes than the header promised: it was cut, or
    // changed, while it was read.
    bool cut() const { return m_cut; }
    // Reads (and hashes) what is left of the records unread.
    void drain()
    {
        m_at = m_buffer.size();
        QByteArray block;
        while (m_left > 0) {
            block.resize(int(qMin(m_left, BlockBytes)));
            if (!pull(block.data(), block.size()))
                return;
        }
    }

private:
    qint64 remaining() const { return qint64(m_buffer.size() - m_at) + m_left; }
    // True once `bytes` unread bytes lie in the buffer from m_at on.
    bool fill(qint64 bytes)
    {
        const qint64 held = m_buffer.size() - m_at;
        if (!m_ok || bytes > held + m_left || bytes > std::numeric_limits<int>::max() / 2) {
            m_ok = false;
            return false;
        }
        if (held >= bytes)
            return true;
        // The unread rest moves to the front, and a block or what is needed follows.
        const qint64 wanted = qMin(m_left, qMax(bytes - held, BlockBytes));
        m_buffer.remove(0, m_at);
        m_at = 0;
        const int before = m_buffer.size();
        m_buffer.resize(before + int(wanted));
        if (!pull(m_buffer.data() + before, wanted)) {
            m_buffer.resize(before);
            m_ok = false;
            return false;
        }
        return true;
    }
    // The next bytes of the records from the file, hashed.
    bool pull(char *to, qint64 wanted)
    {
        const qint64 got = m_in->read(to, wanted);
        if (got != wanted) {
            m_cut = true;
            m_left = 0;
            return false;
        }
        m_hash->add(to, got);
        m_left -= got;
        return true;
    }

    QIODevice *m_in;
    qint64 m_left; // bytes of the records not yet read from the file
    StreamHash *m_hash;
    QByteArray m_buffer;
    int m_at = 0;
    bool m_ok = true;
    bool m_cut = false;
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

// The copy's own field lists, not those of the definitions file
// (definitionfields.h): their order, the spare fields and the log filter's
// three numbers are the copy's format, which a change here must version.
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
    QFile file(cachePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = QStringLiteral("no copy (%1)").arg(file.errorString());
        if (refusal)
            *refusal = Refusal::Missing;
        return nullptr;
    }
    return readFrom(&file, key, reason, refusal, stop);
}

FileDataTree *DefinitionsCache::fromBytes(const QByteArray &bytes, const Key &key, QString *reason,
                                          Refusal *refusal, const std::atomic<bool> *stop)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readFrom(&buffer, key, reason, refusal, stop);
}

FileDataTree *DefinitionsCache::readFrom(QIODevice *in, const Key &key, QString *reason, Refusal *refusal,
                                         const std::atomic<bool> *stop)
{
    if (refusal)
        *refusal = Refusal::Broken;
    auto refuse = [reason](const char *why) -> FileDataTree * {
        if (reason)
            *reason = QString::fromLatin1(why);
        return nullptr;
    };
    const qint64 size = in->size();
    if (tooLarge(size, key))
        return refuse("larger than its file could give");
    if (stopped(stop)) {
        if (refusal)
            *refusal = Refusal::Stopped;
        return refuse("stopped");
    }
    char head[HeaderBytes];
    if (size < HeaderBytes || in->read(head, HeaderBytes) != HeaderBytes ||
        std::memcmp(head, Magic, sizeof(Magic)) != 0)
        return refuse("not a copy of definitions");
    QBuffer headerBytes;
    headerBytes.setData(head + sizeof(Magic), HeaderBytes - int(sizeof(Magic)));
    headerBytes.open(QIODevice::ReadOnly);
    StreamHash headerHash;
    Reader header(&headerBytes, headerBytes.size(), &headerHash);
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
    const qint64 bodySize = size - HeaderBytes;
    if (payloadSize != quint64(bodySize))
        return refuse("cut or extended");

    StreamHash bodyHash;
    Reader r(in, bodySize, &bodyHash);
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
    // The records are taken only once all their bytes were read as written:
    // a copy that changes while it is read is broken, whatever it now holds.
    const bool whole = ok && r.atEnd();
    if (!whole) {
        tree.reset();
        r.drain(); // so that the hash tells an altered copy from one made up
    }
    if (r.cut())
        return refuse("cut or extended");
    if (bodyHash.result() != payloadHash)
        return refuse("altered");
    if (!whole)
        return refuse("records do not fit the copy");
    if (refusal)
        *refusal = Refusal::None;
    return tree.release();
}
