#pragma once

#include "projectfiles/tagdatabase/logfilterdef.h"

#include <QString>
#include <QtGlobal>

// One tag of the project. Pages, alarms, trends and reports refer to a tag by Id.
struct pEtiketDef_t
{
    QString Name = QStringLiteral("Tag");
    qint32 Id = -1;
    quint32 PollFrequency = 1000;
    QString DeviceAddress = QStringLiteral("1");
    QString VariableAddress = QStringLiteral("0");
    QString KanalName;    // the tag database replaces it with its channel row's name
    qint32 Kanal_Id = -1; // -1: the "None" pseudo-channel
    quint32 VariableSize = 4;
    quint32 SpareWord = 0;
    QString Macro;
    qint32 VariableType = 2;
    quint8 IsLogging = 0;
    quint8 PriLevel = 0;
    qint8 TagType = 0;
    qint8 SchedulerIndex = 0;
    double LoggingFreq = 0.0;
    qint32 LoggingMethod = 0;
    qint64 ReadRight1 = 0;
    qint64 ReadRight2 = 0;
    qint64 WriteRight1 = 0;
    qint64 WriteRight2 = 0;
    quint64 SpareValue1 = 0;
    quint64 SpareValue2 = 0;
    QString SpareText1;
    quint8 SpareFlag = 1;
    quint64 SpareValue3 = 0;
    QString Keywords;
    bool Enabled = true;
    QString Description;
    QString UnitName;
    qint8 Protocolobjecttype = 0;
    qint64 Option = 0;
    LogFilterDef LogFilterOptions;
    QString Equipment;
    QString Measuredentity;
    QString Location;
    QString SpareText2; // shown in tag column 29, filled by nothing
};
