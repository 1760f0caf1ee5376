#pragma once

#include "projectfiles/scafiledata.h"
#include "support/tagtestenv.h"

// The records of one item of each kind, as a loaded page owns them.
struct ItemRecords
{
    RootScadaData root;
    ScadaObjectLoadData_t object;
    TextItemLoadData_t text;
    DbQueryTextItemLoadData_t dbq;
    GaugeItemLoadData_t gauge;
    TableItemLoadData_t table;
    RealTimeChartItemLoadData_t chart;

    explicit ItemRecords(int x = 0, int y = 0)
    {
        root.X = x;
        root.Y = y;
        root.W = 200;
        root.H = 120;
        object.rootData = &root;
        text.rootData = &root;
        dbq.rootData = &root;
        gauge.rootData = &root;
        table.rootData = &root;
        chart.rootData = &root;
    }
};
