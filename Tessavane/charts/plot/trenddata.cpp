#include "trenddata.h"

#include <QtEndian>

#include <cstring>

namespace {

// Reads the data stream's big-endian encoding straight from the bytes: a
// 32 MB answer is read in one pass without a device call per number.
class BigEndianReader
{
public:
    explicit BigEndianReader(const QByteArray &bytes)
        : m_at(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_left(bytes.size())
    {}
    qint64 left() const { return m_left; }
    qint32 int32()
    {
        const qint32 v = qFromBigEndian<qint32>(m_at);
        skip(4);
        return v;
    }
    qint64 int64()
    {
        const qint64 v = qFromBigEndian<qint64>(m_at);
        skip(8);
        return v;
    }
    double float64()
    {
        const quint64 bits = qFromBigEndian<quint64>(m_at);
        skip(8);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    void skip(int n)
    {
        m_at += n;
        m_left -= n;
    }
    const uchar *m_at;
    qint64 m_left;
};

constexpr int LeadingBytes = 8;
constexpr int SampleBytes = 24;

} // namespace

void decodeTrendPayload(const QByteArray &bytes, double &leading, QHash<int, QList<TagLog>> &table)
{
    BigEndianReader in(bytes);
    leading = 0.0;
    if (in.left() < LeadingBytes)
        return;
    leading = in.float64();

    while (in.left() > 0) {
        if (in.left() < 4)
            return; // not even a whole tag id: nothing to store
        const qint32 tagId = in.int32();
        QList<TagLog> samples;
        if (in.left() < 4) {
            table.insert(tagId, samples); // cut inside the count
            return;
        }
        const qint32 count = in.int32();
        // The count only bounds the loop: a hostile count reads and reserves
        // no more than the whole samples the bytes still hold.
        const qint64 whole = in.left() / SampleBytes;
        const qint64 n = count > 0 ? qMin<qint64>(count, whole) : 0;
        samples.reserve(int(n));
        for (qint64 i = 0; i < n; ++i) {
            TagLog log;
            log.logId = in.int32();
            log.tagId = in.int32();
            log.value = in.float64();
            log.time = in.int64();
            samples.append(log);
        }
        table.insert(tagId, samples);
        if (count > whole)
            return; // cut inside this block: keep the whole samples, read no more
    }
}

ReportQueryData chartTrendQuery(const QList<int> &tags, qint64 startMs, qint64 endMs)
{
    ReportQueryData query;
    query.queryname.clear();
    query.contentType = 0;
    query.reptypedef.repTip = 28;
    query.timeinterval.intervaltip = 2;
    query.timeinterval.startTime = startMs;
    query.timeinterval.endTime = endMs;
    query.tagfilter.ftip = 0;
    query.tagfilter.itemIdList = tags;
    query.reservedVal = -1.0;
    return query;
}
