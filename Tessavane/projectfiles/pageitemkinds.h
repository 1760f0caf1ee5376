#pragma once

#include "projectfiles/pagefileformat.h"
#include "projectfiles/scafiledata.h"

// The page item kinds, one entry each. An entry names the kind's "ItemType"
// text and the list of ScaFileData that holds its records; its record type
// names the rest: the page file reader reads it with readRecord<Rec>, the
// writer writes it with writeRecord, and the page runtime builds it with the
// builder registered for Rec. A new kind is its record, one entry below and
// those three pieces of its own.
template <class Rec>
struct PageItemKind
{
    using Record = Rec;
    const char *type;                // "ItemType"
    QList<Rec *> ScaFileData::*list; // where a page keeps the kind's records
};

// Calls visit(kind) for every kind, in the order a page writes and builds its
// items, until a visit returns false; returns false then, else true.
template <class Visit>
bool forEachPageItemKind(Visit &&visit)
{
    using namespace PageFileFormat;
    return visit(PageItemKind<ScadaObjectLoadData_t>{kTypeObject, &ScaFileData::scadaObjects}) &&
           visit(PageItemKind<TextItemLoadData_t>{kTypeText, &ScaFileData::textItems}) &&
           visit(PageItemKind<ScheduleItemLoadData_t>{kTypeSchedule, &ScaFileData::scheduleItems}) &&
           visit(PageItemKind<RealTimeChartItemLoadData_t>{kTypeChart, &ScaFileData::chartItems}) &&
           visit(PageItemKind<DbQueryTextItemLoadData_t>{kTypeDbQuery, &ScaFileData::dbqTextItems}) &&
           visit(PageItemKind<TableItemLoadData_t>{kTypeTable, &ScaFileData::tableItems}) &&
           visit(PageItemKind<ImageItemLoadData_t>{kTypeImage, &ScaFileData::imageItems}) &&
           visit(PageItemKind<GaugeItemLoadData_t>{kTypeGauge, &ScaFileData::gaugeItems}) &&
           visit(PageItemKind<WebFrameItemLoadData_t>{kTypeWebFrame, &ScaFileData::webFrameItems});
}
