#pragma once

#include "QorvexApi/user/reportquerydata.h"
#include "QorvexApi/user/taglog.h"

#include <QByteArray>
#include <QHash>
#include <QList>

// Decodes a joined trend transfer: a leading double, then blocks of
// (int32 tag id, int32 count, count x (int32, int32 tag id, double value,
// int64 time in ms)), big-endian. The leading value is written to `leading`
// (0 when the bytes end inside it); each block replaces the table's entry for
// its tag, other entries stay. A cut block keeps the samples read completely;
// a count larger than the bytes left never reads or allocates past them.
void decodeTrendPayload(const QByteArray &bytes, double &leading, QHash<int, QList<TagLog>> &table);

// The trend query of a page chart: tag logs (content type 0, report type 28)
// of the given tags between two times in ms since 1970.
ReportQueryData chartTrendQuery(const QList<int> &tags, qint64 startMs, qint64 endMs);
