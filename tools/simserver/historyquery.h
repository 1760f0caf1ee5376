#ifndef SIMSERVER_HISTORYQUERY_H
#define SIMSERVER_HISTORYQUERY_H

#include <QByteArray>
#include <QList>
#include <functional>

namespace simserver {

// Answers from the simulated history: the tag functions are known for every moment, so
// "logged" samples are computed on the spot, one per sample step.
class HistoryQuery
{
public:
    using ValueAt = std::function<double(int tagId, qint64 timeMs)>;

    static constexpr qint64 DefaultStepMs = 1000;
    static constexpr int MaxSamplesPerTag = 2000;

    explicit HistoryQuery(ValueAt valueAt)
        : mValueAt(std::move(valueAt))
    {}

    // Sample times in [startMs, endMs]: one per second, spread wider so that no tag gets
    // more than MaxSamplesPerTag. Empty for an empty or reversed window.
    static QList<qint64> sampleTimes(qint64 startMs, qint64 endMs);

    // The trend payload: a leading double (0), then per tag its id, the sample count and
    // the samples (log id, tag id, value, time ms), big-endian as Qt's data stream writes
    // them. Never empty: at least the leading 8 bytes.
    QByteArray trendPayload(const QList<int> &tagIds, qint64 startMs, qint64 endMs) const;

    // A database-query value: `reportType` 21 average, 22 sum, 23 maximum, 24 minimum,
    // 25 median, 26 change (last minus first); anything else the value at `nowMs`. The
    // window is `timeFactor` units (`reportUnit` 1 minute, 2 hour, 3 day, 4 week,
    // 5 month of 30 days, 6 year of 365 days, otherwise seconds) ending at `nowMs`.
    double aggregate(int tagId, int reportType, int reportUnit, qint64 timeFactor, qint64 nowMs) const;

private:
    ValueAt mValueAt;
};

} // namespace simserver

#endif // SIMSERVER_HISTORYQUERY_H
