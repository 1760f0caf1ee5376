#pragma once

#include <QMetaType>

// The column of the active-alarm table that one update rewrites.
enum ActiveAlarmColumns
{
    AAC_State = 0,
    AAC_Acknowledger = 1,
    AAC_AckMessage = 2,
    AAC_Id = 3,
    AAC_Station = 4,
    AAC_Channel = 5,
    AAC_Class = 6,
    AAC_Name = 7,
    AAC_Description = 8,
    AAC_DataValue = 9,
    AAC_TagName = 10,
    AAC_EventTime = 11,
    AAC_ColumnCount = 12
};

Q_DECLARE_METATYPE(ActiveAlarmColumns)

// The columns' names, untranslated: the views show them in the operator's language, the
// files other programs read keep them as they are.
extern const char *const ActiveAlarmColumnNames[AAC_ColumnCount];
