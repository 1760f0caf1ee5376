#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

// Logging filter of a tag. The definitions file and tag column 25 of the tag
// database carry it as indented JSON text; non-finite reference values are
// written as null and read back as 0.
struct LogFilterDef
{
    qint32 filtertype = 0;
    double refval1 = qQNaN();
    double refval2 = qQNaN();

    // True when the text is a JSON object and the filter was filled from it;
    // otherwise false and the filter is left as it was.
    bool fromJsonString(const QString &text);
    // Fills all three fields; a missing or non-numeric member gives 0.
    void fromJson(const QJsonObject &object);
    void writeToJson(QJsonObject &object) const;
    QString toJsonString() const;
};
