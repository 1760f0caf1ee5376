#ifndef TABLECELLDATA_H
#define TABLECELLDATA_H

#include <QColor>
#include <QFont>
#include <QJsonObject>
#include <QString>

// One cell of a page table. Page files keep every cell as a JSON object of
// string members ("cellText", "cellFont", "cellTextColor", "cellTextAlignment",
// "cellRowSpan", "cellColumnSpan").
struct TableCellData
{
    // Largest row or column span a cell may ask for.
    static constexpr int MaxSpan = 10000;

    QString text;
    QFont font;
    QColor textColor;
    int rowSpan;
    int columnSpan;
    unsigned alignment;

    // Empty text, 18 px Arial, colour #1F272E, spans 1, left and vertically centred.
    TableCellData();

    void writeToJson(QJsonObject &json) const;
    void fromJson(const QJsonObject &json);

    // Indented JSON text, keys in ascending order.
    QString toJsonString() const;
    // False when the text is no JSON object: then the whole text becomes the
    // cell's text and every other field keeps its value.
    bool fromJsonString(const QString &jsonText);
};

#endif // TABLECELLDATA_H
