#pragma once

#include "projectfiles/scafiledata.h"

// Makes `to` a full copy of `from`: its own geometry record (created when
// missing) with every geometry field and the name, the lines, colours, title,
// flags, view and chart type, orientation, legend alignment, window length,
// limits and font sizes. Used when a chart is opened in a detach window.
void copyChartRecord(RealTimeChartItemLoadData_t *to, const RealTimeChartItemLoadData_t *from);

// Frees a record made for a detach window together with its geometry record.
void deleteChartRecord(RealTimeChartItemLoadData_t *record);
