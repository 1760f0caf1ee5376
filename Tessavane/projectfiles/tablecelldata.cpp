/*
 * Converts one table cell to and from the JSON text that the page writer stores per cell. Writing
 * and reading share one set of keys, and numbers travel as strings in both directions. The text
 * forms wrap the object forms, and text that is no JSON object is taken as the cell's plain text.
 */
#include "projectfiles/tablecelldata.h"
#include "QorvexApi/message/jsontext.h"

#include <QJsonDocument>

namespace {

const char *const kText = "cellText";
const char *const kFont = "cellFont";
const char *const kTextColor = "cellTextColor";
const char *const kAlignment = "cellTextAlignment";
const char *const kRowSpan = "cellRowSpan";
const char *const kColumnSpan = "cellColumnSpan";

// A JSON number is not converted: a row span stored as 2 instead of "2" reads as empty text and
// then as 0.
QString member(const QJsonObject &json, const char *key)
{
    // A missing key or a value that is not a string reads as empty text.
    return json.value(QLatin1String(key)).toString();
}

} // namespace

TableCellData::TableCellData()
    : textColor(QStringLiteral("#1F272E"))
    , rowSpan(1)
    , columnSpan(1)
    , alignment(Qt::AlignLeft | Qt::AlignVCenter)
{
    font.setFamily(QStringLiteral("Arial"));
    font.setPixelSize(18);
}

void TableCellData::writeToJson(QJsonObject &json) const
{
    json.insert(QLatin1String(kText), text);
    json.insert(QLatin1String(kFont), font.toString());
    json.insert(QLatin1String(kTextColor), textColor.name());
    // Written as text because member() accepts nothing but strings; the spans below follow the
    // same rule.
    json.insert(QLatin1String(kAlignment), QString::number(alignment));
    json.insert(QLatin1String(kRowSpan), QString::number(rowSpan));
    json.insert(QLatin1String(kColumnSpan), QString::number(columnSpan));
}

void TableCellData::fromJson(const QJsonObject &json)
{
    text = member(json, kText);
    QString description = member(json, kFont);
    if (description.isEmpty())
        description = QStringLiteral("Arial,-1,10");
    // A description the font parser rejects leaves the font as it was.
    QFont parsed = font;
    if (parsed.fromString(description))
        font = parsed;
    textColor = QColor(member(json, kTextColor));
    alignment = member(json, kAlignment).toUInt();
    // Spans count cells of the table; 0 reads as 1 where it is used.
    rowSpan = qBound(0, member(json, kRowSpan).toInt(), MaxSpan);
    // Both spans are clamped: "-3" and "abc" give 0, and larger values stop at MaxSpan.
    columnSpan = qBound(0, member(json, kColumnSpan).toInt(), MaxSpan);
}

QString TableCellData::toJsonString() const
{
    QJsonObject json;
    writeToJson(json);
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
}

bool TableCellData::fromJsonString(const QString &jsonText)
{
    const QJsonDocument document = JsonText::read(jsonText);
    if (!document.isObject()) {
        // For "Total" the cell's text becomes "Total", the other fields keep their values, and
        // false tells the caller that no JSON object was read.
        text = jsonText;
        return false;
    }
    fromJson(document.object());
    return true;
}
