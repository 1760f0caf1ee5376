#include "trenddata.h"

#include <QDataStream>

void decodeTrendPayload(const QByteArray &bytes, double &leading, QHash<int, QList<TagLog>> &table)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_11);
    in.setByteOrder(QDataStream::BigEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);

    leading = 0.0;
    double value = 0.0;
    in >> value;
    if (in.status() != QDataStream::Ok)
        return;
    leading = value;

    while (!in.atEnd()) {
        qint32 tagId = 0;
        qint32 count = 0;
        in >> tagId;
        if (in.status() != QDataStream::Ok)
            return; // not even a whole tag id: nothing to store
        in >> count;
        QList<TagLog> samples;
        // Samples are appended as they are read, so the count only bounds the
        // loop: a hostile count ends at the first read past the bytes.
        for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            qint32 logId = 0;
            qint32 sampleTag = 0;
            double sampleValue = 0.0;
            qint64 time = 0;
            in >> logId >> sampleTag >> sampleValue >> time;
            if (in.status() != QDataStream::Ok)
                break;
            TagLog log;
            log.logId = logId;
            log.tagId = sampleTag;
            log.value = sampleValue;
            log.time = time;
            samples.append(log);
        }
        table.insert(tagId, samples);
        if (in.status() != QDataStream::Ok)
            return;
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
