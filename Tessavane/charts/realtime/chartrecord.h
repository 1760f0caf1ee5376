#pragma once

#include "projectfiles/scafiledata.h"

// Makes `to` a full copy of `from`: its own geometry record (created when
// missing) with every geometry field and the name, the lines, colours, title,
// flags, view and chart type, orientation, legend alignment, window length,
// limits and font sizes. Used when a chart is opened in a detach window.
void copyChartRecord(RealTimeChartItemLoadData_t *to, const RealTimeChartItemLoadData_t *from);

// Frees a record made for a detach window together with its geometry record.
void deleteChartRecord(RealTimeChartItemLoadData_t *record);

// The colour line `index` of a chart is drawn in: the line's own colour, but a
// line without one, or one repeating the default red of an earlier line (the
// older page files give every line that red), takes the trend plot palette's
// colour of its position, so that the lines of a chart can be told apart.
QString chartLineColour(const RealTimeChartItemLoadData_t *record, int index);
// The same for the first line that shows `tag`; the default red when none does.
QString chartLineColourOfTag(const RealTimeChartItemLoadData_t *record, int tag);
