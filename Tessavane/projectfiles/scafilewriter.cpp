// The page file writer of ScaFileProcessor: streams the page in one pass.

#include "projectfiles/pagefileformat.h"
#include "projectfiles/pageitemkinds.h"
#include "projectfiles/safefilewriter.h"
#include "projectfiles/scafileprocessor.h"

#include <QStringList>

using namespace PageFileFormat;

namespace {

// "Item" with "ItemType", "Geometry" and the shared "Properties" attributes; the
// caller closes the element.
template <class Rec>
void startItem(QXmlStreamWriter &xml, const char *type, const Rec &rec)
{
    // The element stays open on return, so whatever a writeRecord() overload writes next lands
    // inside this item, and that overload must end with the matching writeEndElement().
    xml.writeStartElement(QStringLiteral("Item"));
    xml.writeTextElement(QStringLiteral("ItemType"), QLatin1String(type));
    // writeEmptyElement() leaves the tag open for attributes, so writeAttributes() has to follow
    // it directly. Any other write in between would close the tag, and the attributes would have
    // no element to go to.
    xml.writeEmptyElement(QStringLiteral("Geometry"));
    writeAttributes(xml, rootOf(rec.rootData), kGeometry);
    xml.writeEmptyElement(QStringLiteral("Properties"));
    // The choice is made at compile time because the two tables describe different types:
    // kObjectProperties is read from the record itself, kProperties from its root data. In a
    // template, the branch not taken is not instantiated, so it need not fit Rec.
    if constexpr (std::is_same_v<Rec, ScadaObjectLoadData_t>)
        writeAttributes(xml, rec, kObjectProperties);
    else
        writeAttributes(xml, rootOf(rec.rootData), kProperties);
}

// The overloads of writeRecord() differ only in the record type, and saveFileData() relies on that
// to pick the body for each kind.
void writeRecord(QXmlStreamWriter &xml, const char *type, const ScadaObjectLoadData_t &rec)
{
    startItem(xml, type, rec);
    xml.writeEmptyElement(QStringLiteral("TagIDs"));
    writeAttributes(xml, rec, kObjectTagIds);
    writeElements(xml, rec, kObjectFields);
    xml.writeStartElement(QStringLiteral("componentUid"));
    // The attribute must be written before the characters below, since text closes the start tag.
    // An order of 2, 0, 1 becomes "2;0;1"; with an empty order the attribute is left out
    // altogether.
    if (!rec.indexOrder.isEmpty()) {
        QStringList order;
        for (int index : rec.indexOrder)
            order.append(QString::number(index));
        xml.writeAttribute(QStringLiteral("indexOrder"), order.join(QLatin1Char(';')));
    }
    xml.writeCharacters(rec.componentUid);
    xml.writeEndElement();
    xml.writeEndElement();
}

// This kind does not go through startItem(): it has no Geometry element, its fields come before
// Properties, and the attributes are taken from the record itself instead of its root data.
void writeRecord(QXmlStreamWriter &xml, const char *type, const TextItemLoadData_t &rec)
{
    xml.writeStartElement(QStringLiteral("Item"));
    xml.writeTextElement(QStringLiteral("ItemType"), QLatin1String(type));
    writeElements(xml, rec, kTextFields);
    xml.writeEmptyElement(QStringLiteral("Properties"));
    writeAttributes(xml, rec, kTextProperties);
    xml.writeEndElement();
}

void writeRecord(QXmlStreamWriter &xml, const char *type, const ScheduleItemLoadData_t &rec)
{
    startItem(xml, type, rec);
    // The element is opened and closed outside the loop, so a record without tags still gets an
    // empty TagIDs element.
    xml.writeStartElement(QStringLiteral("TagIDs"));
    for (int tag : rec.tagIds)
        xml.writeTextElement(QStringLiteral("Tag"), QString::number(tag));
    xml.writeEndElement();
    xml.writeEndElement();
}

void writeRecord(QXmlStreamWriter &xml, const char *type, const RealTimeChartItemLoadData_t &rec)
{
    startItem(xml, type, rec);
    xml.writeStartElement(QStringLiteral("TagIDs"));
    // One empty element per chart line, in list order, with the three values as attributes. The
    // chart's own fields follow only after TagIDs is closed, so they are siblings of it within the
    // item.
    for (const ChartLineData &line : rec.lines) {
        xml.writeEmptyElement(QStringLiteral("TagData"));
        xml.writeAttribute(QStringLiteral("Tag"), QString::number(line.tagId));
        xml.writeAttribute(QStringLiteral("LineStyle"), QString::number(line.lineStyle));
        xml.writeAttribute(QStringLiteral("LineColor"), line.lineColor);
    }
    xml.writeEndElement();
    writeElements(xml, rec, kChartFields);
    xml.writeEndElement();
}

// Nests the table inside the item: the sizes and style sheet first, then the column widths, then
// one Row per entry of rows with one CellText per cell. The two closing calls at the end are for
// TableData and for the item that startItem() left open.
void writeRecord(QXmlStreamWriter &xml, const char *type, const TableItemLoadData_t &rec)
{
    startItem(xml, type, rec);
    xml.writeStartElement(QStringLiteral("TableData"));
    // The table width is always written, so the widths read back as the
    // fractions they are.
    xml.writeTextElement(QStringLiteral("TableWidth"), QString::number(rec.TableWidth));
    xml.writeTextElement(QStringLiteral("TableHeight"), QString::number(rec.TableHeight));
    xml.writeTextElement(QStringLiteral("StyleSheet"), rec.StyleSheet);
    xml.writeStartElement(QStringLiteral("ColumnGroup"));
    for (double width : rec.columnWidths) {
        xml.writeEmptyElement(QStringLiteral("Column"));
        xml.writeAttribute(QStringLiteral("width"), realText(width));
    }
    xml.writeEndElement();
    for (const QList<TableCellData> &row : rec.rows) {
        xml.writeStartElement(QStringLiteral("Row"));
        for (const TableCellData &cell : row) {
            xml.writeStartElement(QStringLiteral("CellText"));
            // The cell goes in as JSON text, whose quotes and any "<" or "&" stay readable in a
            // CDATA section instead of being escaped. QXmlStreamWriter splits the section itself
            // if the text holds "]]>".
            xml.writeCDATA(cell.toJsonString());
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
}

// The kinds whose body is one field table.
template <class Rec, size_t N>
void writeSimple(QXmlStreamWriter &xml, const char *type, const Rec &rec, const Field<Rec> (&table)[N])
{
    // The table comes in as a reference to an array, so its length N is deduced and still known to
    // writeElements(). A pointer parameter would lose it.
    startItem(xml, type, rec);
    writeElements(xml, rec, table);
    xml.writeEndElement();
}

void writeRecord(QXmlStreamWriter &xml, const char *type, const DbQueryTextItemLoadData_t &rec)
{
    writeSimple(xml, type, rec, kDbQueryFields);
}

void writeRecord(QXmlStreamWriter &xml, const char *type, const ImageItemLoadData_t &rec)
{
    writeSimple(xml, type, rec, kImageFields);
}

void writeRecord(QXmlStreamWriter &xml, const char *type, const GaugeItemLoadData_t &rec)
{
    writeSimple(xml, type, rec, kGaugeFields);
}

void writeRecord(QXmlStreamWriter &xml, const char *type, const WebFrameItemLoadData_t &rec)
{
    writeSimple(xml, type, rec, kWebFrameFields);
}

// "id,name,visible,minZoom,maxZoom;" per layer. The list cannot hold "," or ";"
// in a name, so they are taken out of the page's layer names. An empty name
// would be dropped by the reader and shift the fields after it: such a layer
// is written with the name the reader gives a layer without one.
QString layerOrderText(QList<LayerData> &layers)
{
    // Works on the caller's list, not a copy: the separators are removed from the layers
    // themselves. A layer with id 3 named "A,B;" and zoom limits 10 and 400 gives "3,AB,", its
    // visible flag, then ",10,400;", and is named "AB" in the page afterwards.
    QString text;
    for (LayerData &layer : layers) {
        layer.name.remove(QLatin1Char(',')).remove(QLatin1Char(';'));
        QString name = layer.name;
        // Tested after the removal, so a name made only of separators counts as empty too. The
        // substitute goes into the text alone and the layer's own name stays empty. The translated
        // name is stripped as well, since a translation may contain a separator.
        if (name.isEmpty())
            name = ScaFileProcessor::tr("New Layer").remove(QLatin1Char(',')).remove(QLatin1Char(';'));
        text += QString::number(layer.id) + QLatin1Char(',') + name + QLatin1Char(',') +
                format(layer.visible, Form::Bool) + QLatin1Char(',') + QString::number(layer.minZoom) +
                QLatin1Char(',') + QString::number(layer.maxZoom) + QLatin1Char(';');
    }
    return text;
}

void writePageProperties(QXmlStreamWriter &xml, ScaFileData &page, const QString &fileName)
{
    // The file carries the name it is written under, not the record's.
    SceneLoadData_t scene = page.sceneData;
    // Only the local copy of the scene is changed, so the caller's sceneData keeps its file name.
    // The layers are different: layerOrderText() gets them from the page and edits them there.
    scene.fileName = fileName;

    xml.writeStartElement(QStringLiteral("PageProperties"));
    writeElements(xml, scene, kPageFields);
    xml.writeTextElement(QStringLiteral("layerOrder"), layerOrderText(page.layers));
    xml.writeEmptyElement(QStringLiteral("pageGeometry"));
    xml.writeAttribute(QStringLiteral("W"), QString::number(scene.pageGeometry.width()));
    xml.writeAttribute(QStringLiteral("H"), QString::number(scene.pageGeometry.height()));
    xml.writeStartElement(QStringLiteral("ScrollTags"));
    for (const ScrollingText &entry : qAsConst(scene.scrollingTexts)) {
        xml.writeEmptyElement(QStringLiteral("Tag"));
        xml.writeAttribute(QStringLiteral("TagID"), QString::number(entry.tagId));
        xml.writeAttribute(QStringLiteral("ScrollText"), entry.text);
    }
    xml.writeEndElement();
    xml.writeEndElement();
}

} // namespace

// Returns true only after the commit has succeeded; each earlier failure leaves without
// committing. The data is not const because writing the layer order cleans the layer names, and
// that change remains even if the commit then fails.
bool ScaFileProcessor::saveFileData(ScaFileData *data, QString fileName)
{
    if (!data)
        return false;
    SafeFileWriter file(fileName);
    if (!file.open()) {
        qWarning().noquote() << file.errorString();
        return false;
    }

    QXmlStreamWriter xml(file.device());
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("ScadaFile"));

    xml.writeStartElement(QStringLiteral("ItemList"));
    // The lambda is generic, so it is instantiated per kind: kind.list is a member pointer that
    // selects the list in data, and the type of its records selects the writeRecord() overload.
    // Items are therefore grouped by kind, in list order within a kind, and null entries are
    // skipped.
    forEachPageItemKind([&](auto kind) {
        for (const auto *rec : qAsConst(data->*kind.list)) {
            if (rec)
                writeRecord(xml, kind.type, *rec);
        }
        return true;
    });
    xml.writeEndElement();

    writePageProperties(xml, *data, fileName);
    // Also closes ScadaFile, which has no writeEndElement() of its own.
    xml.writeEndDocument();

    // The stream writer remembers a failed write to the device, so this one test covers everything
    // written above. It has to come before the commit, or a truncated page could be committed.
    if (xml.hasError())
        return false;
    if (!file.commit()) {
        qWarning().noquote() << file.errorString();
        return false;
    }
    return true;
}
