/*
 * Converts a logging filter between its fields and JSON text. Reading goes through fromJsonString
 * to fromJson, writing through toJsonString to writeToJson; the two object-level methods also let
 * a caller embed the fields in a larger object.
 */
#include "logfilterdef.h"
#include "QorvexApi/message/jsontext.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

QJsonValue numberOrNull(double value)
{
    // JSON has no notation for NaN or infinity.
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

double numberOrZero(const QJsonValue &value)
{
    return value.isDouble() ? value.toDouble() : 0.0;
}

} // namespace

bool LogFilterDef::fromJsonString(const QString &text)
{
    const QJsonDocument document = JsonText::read(text);
    // Checked before fromJson, which overwrites all fields whatever the object holds.
    if (document.isNull() || !document.isObject())
        return false;
    fromJson(document.object());
    return true;
}

void LogFilterDef::fromJson(const QJsonObject &object)
{
    const QJsonValue type = object.value(QLatin1String("filtertype"));
    filtertype = 0;
    if (type.isDouble()) {
        const double number = type.toDouble();
        const bool integral = std::isfinite(number) && std::trunc(number) == number;
        // The range is tested before the cast, since converting a double outside qint32 is
        // undefined. 3.0 gives 3, while 2.5 and 3e9 leave the 0 set above.
        if (integral && number >= std::numeric_limits<qint32>::min() &&
            number <= std::numeric_limits<qint32>::max())
            filtertype = static_cast<qint32>(number);
    }
    refval1 = numberOrZero(object.value(QLatin1String("refval1")));
    refval2 = numberOrZero(object.value(QLatin1String("refval2")));
}

void LogFilterDef::writeToJson(QJsonObject &object) const
{
    object.insert(QLatin1String("filtertype"), filtertype);
    object.insert(QLatin1String("refval1"), numberOrNull(refval1));
    object.insert(QLatin1String("refval2"), numberOrNull(refval2));
}

QString LogFilterDef::toJsonString() const
{
    QJsonObject object;
    writeToJson(object);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}
