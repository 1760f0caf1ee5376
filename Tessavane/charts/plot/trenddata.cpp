#include "trenddata.h"

#include "QorvexApi/message/servertime.h"

#include "projectfiles/numberrange.h"

#include <QtEndian>

#include <cmath>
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

    void skip(qint64 n)
    {
        m_at += n;
        m_left -= n;
    }

private:
    const uchar *m_at;
    qint64 m_left;
};

constexpr int LeadingBytes = 8;
constexpr int SampleBytes = 24;
// Beyond this a value cannot be an axis coordinate (the plot's own limit is
// near 1e250); it reads as no value.
constexpr double ValueBound = 1e200;
constexpr double MarginBound = 366.0 * 24 * 3600;

} // namespace

double plottableValue(double value)
{
    return std::isfinite(value) && std::fabs(value) <= ValueBound ? value : std::nan("");
}

bool decodeTrendPayload(const QByteArray &bytes, double &leading, QHash<int, QList<TagLog>> &table,
                        const QSet<int> *wanted)
{
    BigEndianReader in(bytes);
    leading = 0.0;
    if (in.left() < LeadingBytes)
        return false;
    leading = NumberRange::within(in.float64(), 0.0, MarginBound);

    while (in.left() > 0) {
        if (in.left() < 4)
            return false; // not even a whole tag id: nothing to store
        const qint32 tagId = in.int32();
        const bool kept = !wanted || wanted->contains(tagId);
        QList<TagLog> samples;
        if (in.left() < 4) {
            if (kept)
                table.insert(tagId, samples); // cut inside the count
            return false;
        }
        const qint32 count = in.int32();
        // The count only bounds the loop: a hostile count reads and reserves
        // no more than the whole samples the bytes still hold.
        const qint64 whole = in.left() / SampleBytes;
        const qint64 n = count > 0 ? qMin<qint64>(count, whole) : 0;
        if (!kept) {
            in.skip(n * SampleBytes);
        } else {
            samples.reserve(int(n));
            for (qint64 i = 0; i < n; ++i) {
                TagLog log;
                log.logId = in.int32();
                log.tagId = in.int32();
                log.value = plottableValue(in.float64());
                log.time = in.int64();
                if (vorn::ruvo::msg::isTimeMs(log.time))
                    samples.append(log);
            }
            table.insert(tagId, samples);
        }
        if (count > whole)
            return false; // cut inside this block: keep the whole samples, read no more
    }
    return true;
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
