#ifndef SIMSERVER_REPORTANSWER_H
#define SIMSERVER_REPORTANSWER_H

#include "QorvexApi/user/palarmitem.h"
#include "QorvexApi/user/reportquerydata.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace simserver {

// Answers a report query from the simulated history: tag logs (one logged sample per
// tag and minute), alarm logs (the alarm conditions evaluated minute by minute), event
// logs (an operator round every hour) and statistics per period. The answer is packed
// XML: one "Row" element per row, each cell an attribute "c<column>.<name>".
class ReportAnswer
{
public:
    using ValueAt = std::function<double(int tagId, qint64 timeMs)>; // NaN: not readable
    using Row = QList<QPair<QString, QString>>;                      // column name, text

    static constexpr int MaxRows = 10000;
    static constexpr int MaxStatisticRows = 500;
    static constexpr qint64 TagLogStepMs = 60 * 1000;
    static constexpr qint64 EventStepMs = 3600 * 1000;
    // Bounds the walk through a window that yields few rows (a filter that never holds).
    static constexpr int MaxSteps = 200000;

    struct Source
    {
        ValueAt valueAt;
        QList<int> tagIds; // the tags the user may read, in order
        std::function<QString(int tagId)> tagName;
        QList<pAlarmItem_t> alarms;
    };

    explicit ReportAnswer(Source source)
        : mSource(std::move(source))
    {}

    // The rows for `query` at `nowMs`, all inside the period its interval kind names
    // (QueryPeriod). Paging by `limitRowCount`: > 0 the first N rows from the start on,
    // < 0 the last |N| rows before the end; "more than ... ago" always takes the rows
    // nearest to its bound. Rows stay in time order.
    QList<Row> rows(const ReportQueryData &query, qint64 nowMs) const;
    // The packed XML answer of `query`.
    QByteArray answer(const ReportQueryData &query, qint64 nowMs) const;
    static QByteArray toXml(const QList<Row> &rows);
    static QString timeText(qint64 ms);

private:
    using RowsAt = std::function<QList<Row>(qint64 timeMs)>;
    static QList<Row> page(qint64 firstMs, qint64 endMs, qint64 stepMs, int limit, int cap, bool endInclusive,
                           const RowsAt &rowsAt);
    QList<int> selectedTags(const ReportQueryData &query) const;
    QList<pAlarmItem_t> selectedAlarms(const ReportQueryData &query) const;
    static bool passes(const DataRangeDef &range, double value);

    Source mSource;
};

} // namespace simserver

#endif // SIMSERVER_REPORTANSWER_H
