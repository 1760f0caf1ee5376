#pragma once

#include "QorvexApi/user/reportquerydata.h"

#include <QtGlobal>

class QAbstractItemModel;

// What a report query asks for (the contentType of a query).
enum ReportContent
{
    RC_TAGLOGS = 0,
    RC_ALARMLOGS = 1,
    RC_EVENTLOGS = 2,
    RC_TAGSTATISTICS = 3
};

// Length in ms of the unit at an index of the "Minutes" .. "Years" combo boxes
// of every count-and-unit time control; unknown indexes count as minutes.
qint64 timeUnitLength(int index);

// Truncate a local time (ms since 1970) to the start of its unit, then move it
// by n units.
void calculateShiftMinute(qint64 &ms, int n);
void calculateShiftHour(qint64 &ms, int n);
void calculateShiftDay(qint64 &ms, int n);
void calculateShiftWeek(qint64 &ms, int n);
void calculateShiftMonth(qint64 &ms, int n);
void calculateShiftYear(qint64 &ms, int n);

// The query rules of the report window that depend on no window state.
class ReportQueries
{
public:
    // Sets and returns the query's valid flag. An invalid query the operator
    // made shows its warning box; one that came from the server or a project
    // file (quiet) is only logged, so nothing it holds can block on a dialog.
    static bool updateValidity(ReportQueryData &query, bool quiet = false);

    // Fills startTime and endTime of the relative kinds (0, 3, 4).
    static void convertTimeDefToTimeInterval(TimeIntervalDef &def);
    static void convertTimeDefToTimeInterval(TimeIntervalDef &def, qint64 nowMs);
    // The interval as fixed times (kind 2) at nowMs. The server resolves a relative
    // kind anew at each request, so pages of one result must all ask for this fixed
    // window: otherwise every page starts again at the newest rows. Kinds without a
    // window of their own (1, and 3 or 4 of an unknown unit) are returned unchanged.
    static TimeIntervalDef fixedWindow(TimeIntervalDef def, qint64 nowMs);

    // The event-log query for an interval of the time interval editor.
    static ReportQueryData collectFilterData_events(const TimeIntervalDef &interval);

    // Puts the ids of the chosen-tag model (column 0) into the query's tag
    // filter, and the smallest logging period of those tags (tag model
    // column 13, at most 10000) into reservedVal.
    static void getSelectedTagsIntoQuery(const QAbstractItemModel *chosenTags,
                                         const QAbstractItemModel *tagModel, ReportQueryData &query);
};
