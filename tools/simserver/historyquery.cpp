/*
 * Computes history on demand from a function of tag and time; nothing is stored. sampleTimes picks
 * the moments, and both trendPayload and aggregate ask mValueAt for the value at each of them. NaN
 * means no value at that moment and is left out of both results.
 */
#include "historyquery.h"

#include <QDataStream>
#include <QIODevice>
#include <QPair>

#include <algorithm>
#include <cmath>
#include <limits>

namespace simserver {

QList<qint64> HistoryQuery::sampleTimes(qint64 startMs, qint64 endMs)
{
    QList<qint64> times;
    if (endMs < startMs) {
        return times;
    }
    const qint64 span = endMs - startMs;
    // The division rounds down and the +1 makes up for it, keeping the count within the limit. An
    // hour is 3600000 ms: 3600000 / 1999 + 1 gives a step of 1801 ms and at most 1999 samples.
    const qint64 step = std::max(DefaultStepMs, span / (MaxSamplesPerTag - 1) + 1);
    // Whole steps from 1970 on, so that overlapping windows share their samples.
    qint64 t = (startMs / step) * step;
    // Division cuts towards zero, so a positive start usually lands before the window: 2500 with a
    // step of 1000 gives 2000 and moves on to 3000. A negative start of -2500 gives -2000, already
    // inside.
    if (t < startMs) {
        t += step;
    }
    for (; t <= endMs && times.size() < MaxSamplesPerTag; t += step) {
        times.append(t);
    }
    return times;
}

QByteArray HistoryQuery::trendPayload(const QList<int> &tagIds, qint64 startMs, qint64 endMs) const
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << double(0.0);
    const QList<qint64> times = sampleTimes(startMs, endMs);
    int logId = 1;
    for (int tagId : tagIds) {
        // Each kept value with its own time: a gap leaves the later samples where they were.
        QList<QPair<qint64, double>> samples;
        for (qint64 t : times) {
            const double v = mValueAt(tagId, t);
            if (!std::isnan(v)) {
                samples.append(qMakePair(t, v));
            }
        }
        // The count precedes the samples in the stream, which is why they are collected first.
        // Each sample takes 24 bytes, so one tag with three samples makes 8 + 8 + 72 = 88 bytes.
        out << qint32(tagId) << qint32(samples.size());
        for (const QPair<qint64, double> &sample : samples) {
            out << qint32(logId++) << qint32(tagId) << sample.second << qint64(sample.first);
        }
    }
    return payload;
}

double HistoryQuery::aggregate(int tagId, int reportType, int reportUnit, qint64 timeFactor,
                               qint64 nowMs) const
{
    static const qint64 unitSeconds[] = {1, 60, 3600, 86400, 7 * 86400, 30 * 86400, 365 * 86400};
    const qint64 unit = (reportUnit >= 1 && reportUnit <= 6) ? unitSeconds[reportUnit] : 1;
    // Bounded so that a hostile factor cannot overflow the window arithmetic.
    const qint64 factor = std::clamp<qint64>(timeFactor, 0, 100LL * 365 * 86400 / unit);
    const qint64 windowMs = factor * unit * 1000;

    if (reportType < 21 || reportType > 26) {
        return mValueAt(tagId, nowMs);
    }
    QList<double> values;
    for (qint64 t : sampleTimes(nowMs - windowMs, nowMs)) {
        const double v = mValueAt(tagId, t);
        if (!std::isnan(v)) {
            values.append(v);
        }
    }
    // The cases below read the first element or divide by the size, so they need at least one
    // value.
    if (values.isEmpty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    switch (reportType) {
    case 21:
    case 22: {
        double sum = 0;
        for (double v : values) {
            sum += v;
        }
        return reportType == 22 ? sum : sum / values.size();
    }
    case 23:
        return *std::max_element(values.begin(), values.end());
    case 24:
        return *std::min_element(values.begin(), values.end());
    case 25: {
        std::sort(values.begin(), values.end());
        const int n = values.size();
        // For 1, 3, 5, 9 the two middle values give (3 + 5) / 2 = 4.
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    }
    default:
        // Relies on the values still being in time order; only the median case sorts them.
        return values.last() - values.first();
    }
}

} // namespace simserver
