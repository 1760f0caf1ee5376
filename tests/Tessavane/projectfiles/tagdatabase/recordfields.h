#pragma once

// Records as field-name -> text maps, so tests compare whole records and name
// the first field that differs. Doubles keep 17 digits and NaN compares equal.

#include "QorvexApi/user/palarmitem.h"
#include "projectfiles/tagdatabase/definitionfields.h"
#include "projectfiles/tagdatabase/petiketdef.h"
#include "projectfiles/tagdatabase/pkanaldef.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <type_traits>

using Fields = QMap<QString, QString>;

inline QString fieldText(double value)
{
    return QString::number(value, 'g', 17);
}

inline QString fieldText(const QString &value)
{
    return value;
}

// Integers and flags.
template <typename Integer, typename = std::enable_if_t<std::is_integral<Integer>::value>>
QString fieldText(Integer value)
{
    return QString::number(qint64(value));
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

// The fields of the file, and those it does not carry.
#define TV_FIELD(member, element, form) f.insert(QStringLiteral(#member), fieldText(r.member));

inline Fields fieldsOf(const pKanalDef_t &r)
{
    Fields f;
    TV_CHANNEL_FIELDS(TV_FIELD)
    f.insert(QStringLiteral("SpareList"), QString::number(r.SpareList.size()));
    return f;
}

inline Fields fieldsOf(const pEtiketDef_t &r)
{
    Fields f;
    TV_TAG_FIELDS(TV_FIELD)
    f.insert(QStringLiteral("SpareWord"), fieldText(r.SpareWord));
    f.insert(QStringLiteral("SpareValue1"), fieldText(r.SpareValue1));
    f.insert(QStringLiteral("SpareValue2"), fieldText(r.SpareValue2));
    f.insert(QStringLiteral("SpareText1"), fieldText(r.SpareText1));
    f.insert(QStringLiteral("SpareFlag"), fieldText(r.SpareFlag));
    f.insert(QStringLiteral("SpareValue3"), fieldText(r.SpareValue3));
    f.insert(QStringLiteral("SpareText2"), fieldText(r.SpareText2));
    return f;
}

inline Fields fieldsOf(const pAlarmItem_t &r)
{
    Fields f;
    TV_ALARM_FIELDS(TV_FIELD)
    return f;
}

#undef TV_FIELD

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
