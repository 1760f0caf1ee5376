#pragma once

// Records as field-name -> text maps, so tests compare whole records and name
// the first field that differs. Doubles keep 17 digits and NaN compares equal.

#include "QorvexApi/user/palarmitem.h"
#include "projectfiles/tagdatabase/petiketdef.h"
#include "projectfiles/tagdatabase/pkanaldef.h"

#include <QMap>
#include <QString>
#include <QStringList>

using Fields = QMap<QString, QString>;

inline QString fieldText(double value)
{
    return QString::number(value, 'g', 17);
}

inline QString fieldText(const QString &value)
{
    return value;
}

inline QString fieldText(qint64 value)
{
    return QString::number(value);
}

inline QString fieldText(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(',');
}

inline QString fieldText(const LogFilterDef &f)
{
    return QStringLiteral("%1,%2,%3").arg(f.filtertype).arg(fieldText(f.refval1), fieldText(f.refval2));
}

#define TV_FIELD(map, record, name) map.insert(QStringLiteral(#name), fieldText(record.name))
#define TV_INT_FIELD(map, record, name) map.insert(QStringLiteral(#name), fieldText(qint64(record.name)))

inline Fields fieldsOf(const pKanalDef_t &c)
{
    Fields f;
    TV_FIELD(f, c, Name);
    TV_INT_FIELD(f, c, Id);
    TV_INT_FIELD(f, c, MediaType);
    TV_INT_FIELD(f, c, SocketType);
    TV_INT_FIELD(f, c, ProtokolType);
    TV_FIELD(f, c, ServerIP);
    TV_INT_FIELD(f, c, ServerPORT);
    TV_INT_FIELD(f, c, ListenPORT);
    TV_FIELD(f, c, FilterIP);
    TV_INT_FIELD(f, c, Comport);
    TV_INT_FIELD(f, c, Baudrate);
    TV_INT_FIELD(f, c, Databit);
    TV_INT_FIELD(f, c, Stopbit);
    TV_INT_FIELD(f, c, Paritybit);
    TV_INT_FIELD(f, c, ResponseTimeout);
    TV_INT_FIELD(f, c, ConnectionTimeout);
    TV_INT_FIELD(f, c, FrameTimeout);
    TV_INT_FIELD(f, c, GroupID);
    TV_FIELD(f, c, Station);
    TV_INT_FIELD(f, c, Enabled);
    TV_FIELD(f, c, DurnamicPath);
    TV_FIELD(f, c, Description);
    f.insert(QStringLiteral("SpareList"), QString::number(c.SpareList.size()));
    return f;
}

inline Fields fieldsOf(const pEtiketDef_t &t)
{
    Fields f;
    TV_FIELD(f, t, Name);
    TV_INT_FIELD(f, t, Id);
    TV_INT_FIELD(f, t, PollFrequency);
    TV_FIELD(f, t, DeviceAddress);
    TV_FIELD(f, t, VariableAddress);
    TV_FIELD(f, t, KanalName);
    TV_INT_FIELD(f, t, Kanal_Id);
    TV_INT_FIELD(f, t, VariableSize);
    TV_INT_FIELD(f, t, SpareWord);
    TV_FIELD(f, t, Macro);
    TV_INT_FIELD(f, t, VariableType);
    TV_INT_FIELD(f, t, IsLogging);
    TV_INT_FIELD(f, t, PriLevel);
    TV_INT_FIELD(f, t, TagType);
    TV_INT_FIELD(f, t, SchedulerIndex);
    TV_FIELD(f, t, LoggingFreq);
    TV_INT_FIELD(f, t, LoggingMethod);
    TV_INT_FIELD(f, t, ReadRight1);
    TV_INT_FIELD(f, t, ReadRight2);
    TV_INT_FIELD(f, t, WriteRight1);
    TV_INT_FIELD(f, t, WriteRight2);
    TV_INT_FIELD(f, t, SpareValue1);
    TV_INT_FIELD(f, t, SpareValue2);
    TV_FIELD(f, t, SpareText1);
    TV_INT_FIELD(f, t, SpareFlag);
    TV_INT_FIELD(f, t, SpareValue3);
    TV_FIELD(f, t, Keywords);
    TV_INT_FIELD(f, t, Enabled);
    TV_FIELD(f, t, Description);
    TV_FIELD(f, t, UnitName);
    TV_INT_FIELD(f, t, Protocolobjecttype);
    TV_INT_FIELD(f, t, Option);
    TV_FIELD(f, t, LogFilterOptions);
    TV_FIELD(f, t, Equipment);
    TV_FIELD(f, t, Measuredentity);
    TV_FIELD(f, t, Location);
    TV_FIELD(f, t, SpareText2);
    return f;
}

inline Fields fieldsOf(const pAlarmItem_t &a)
{
    Fields f;
    TV_INT_FIELD(f, a, Id);
    TV_FIELD(f, a, alarm_name);
    TV_FIELD(f, a, alarm_desc);
    TV_FIELD(f, a, alarm_class);
    TV_INT_FIELD(f, a, enabled);
    TV_INT_FIELD(f, a, ackrequired);
    TV_INT_FIELD(f, a, islogging);
    TV_INT_FIELD(f, a, tagID);
    TV_INT_FIELD(f, a, alarm_type);
    TV_INT_FIELD(f, a, alarm_level);
    TV_INT_FIELD(f, a, comp_type);
    TV_FIELD(f, a, limitVal);
    TV_FIELD(f, a, checkVal1);
    TV_FIELD(f, a, checkVal2);
    TV_INT_FIELD(f, a, limit_tag_id);
    TV_INT_FIELD(f, a, limit_tag2_id);
    TV_INT_FIELD(f, a, readRight1);
    TV_INT_FIELD(f, a, readRight2);
    TV_FIELD(f, a, subscribers);
    TV_INT_FIELD(f, a, currentState);
    return f;
}

#undef TV_FIELD
#undef TV_INT_FIELD

// Empty when equal, else "field: actual != expected" for the first difference.
inline QString firstDifference(const Fields &actual, const Fields &expected)
{
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        const QString got = actual.value(it.key(), QStringLiteral("<missing>"));
        if (got != it.value())
            return QStringLiteral("%1: '%2' != '%3'").arg(it.key(), got, it.value());
    }
    return QString();
}
