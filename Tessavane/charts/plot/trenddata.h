#pragma once

#include "QorvexApi/user/reportquerydata.h"
#include "QorvexApi/user/taglog.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

// Decodes a joined trend transfer: a leading double, then blocks of
// (int32 tag id, int32 count, count x (int32, int32 tag id, double value,
// int64 time in ms)), big-endian. The leading value is written to `leading`
// (0 when the bytes end inside it); each block replaces the table's entry for
// its tag, other entries stay. A cut block keeps the samples read completely;
// a count larger than the bytes left never reads or allocates past them.
//
// With `wanted`, blocks of other tags are read past and never stored: an
// answer cannot decide which tags its requester shows. Numbers get their
// range here, once: the leading value (a margin in seconds) is finite and
// within a year, a value that is not finite or beyond what a plot axis can
// span becomes NaN (no value), and a sample whose time lies outside the
// years 1970 to 9999 is dropped.
//
// Returns false when the bytes do not end with a whole block (cut or
// undecodable); what was read completely is stored all the same.
bool decodeTrendPayload(const QByteArray &bytes, double &leading, QHash<int, QList<TagLog>> &table,
                        const QSet<int> *wanted = nullptr);

// A value as a plot can take it: one that is not finite or lies beyond what
// an axis can span is no value (NaN), which the plot shows as a gap.
double plottableValue(double value);

// The trend query of a page chart: tag logs (content type 0, report type 28)
// of the given tags between two times in ms since 1970.
ReportQueryData chartTrendQuery(const QList<int> &tags, qint64 startMs, qint64 endMs);
