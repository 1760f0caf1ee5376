// The page file reader of ScaFileProcessor.

#include "projectfiles/pagefileformat.h"
#include "projectfiles/pageitemkinds.h"
#include "projectfiles/scafileprocessor.h"
#include "projectfiles/xmlnestingguard.h"

#include <QDebug>
#include <QDomElement>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

using namespace PageFileFormat;

namespace {

// Geometry attributes and the kind, shared by every kind but the text item.
template <class Rec>
Rec *withGeometry(Rec *rec, const ChildElements &children, ScadaItemType kind)
{
    // The record now has a geometry record whatever the file holds; callers use rootData without
    // testing it.
    rec->rootData = new RootScadaData();
    readAttributes(*rec->rootData, kGeometry, children.first("Geometry"));
    // The kind comes from the calling reader, not from the file.
    rec->rootData->scadaItemType = kind;
    return rec;
}

// For kinds whose "Properties" element fills the geometry record. The process object calls
// withGeometry() directly instead, as its "Properties" go into the object record.
template <class Rec>
Rec *withCommonHead(Rec *rec, const ChildElements &children, ScadaItemType kind)
{
    withGeometry(rec, children, kind);
    readAttributes(*rec->rootData, kProperties, children.first("Properties"));
    return rec;
}

// "3;;1" gives 3, 0, 1; an empty text gives no entries.
QList<int> parseIndexOrder(const QString &text)
{
    QList<int> order;
    // Splitting an empty text would give one empty part, which would be read as an entry 0.
    if (text.isEmpty())
        return order;
    const QStringList parts = text.split(QLatin1Char(';'));
    for (const QString &part : parts)
        order.append(part.toInt());
    return order;
}

// A new record of the kind with a new geometry record, read from the "Item"
// element's children; missing parts take their defaults.
template <class Rec>
Rec *readRecord(const ChildElements &children);

template <>
ScadaObjectLoadData_t *readRecord<ScadaObjectLoadData_t>(const ChildElements &children)
{
    auto *rec = withGeometry(new ScadaObjectLoadData_t(), children, SCADA_ITEM_OBJECT);
    readAttributes(*rec, kObjectProperties, children.first("Properties"));
    readAttributes(*rec, kObjectTagIds, children.first("TagIDs"));
    readElements(*rec, kObjectFields, children);
    const PageXmlElement component = children.first("componentUid");
    rec->componentUid = component.text();
    // A missing attribute reads as "-", which is no number and so gives the single entry 0. An
    // attribute that is present but empty gives an empty list.
    rec->indexOrder = parseIndexOrder(component.attribute(QStringLiteral("indexOrder"), QStringLiteral("-")));
    return rec;
}

// A text item without a stored size gets one from its text: twice the text's
// width (800 beyond 400 pixels) by four lines.
void measureText(TextItemLoadData_t *rec, bool needWidth, bool needHeight)
{
    // Font metrics need the platform's font system.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QFont font(rec->Family);
    font.setStyleHint(QFont::Decorative, QFont::PreferDefault);
    // A pixel size must be above 0; with 0 or -1 the font keeps its default size.
    if (rec->TextPixelSize >= 1)
        font.setPixelSize(rec->TextPixelSize);
    font.setWeight(rec->IsBold ? QFont::Bold : QFont::Normal);
    font.setItalic(rec->IsItalic);
    font.setUnderline(rec->IsUnderlined);
    const QFontMetrics metrics(font);
    if (needWidth) {
        const int width = metrics.horizontalAdvance(rec->ItemText);
        // A text 150 pixels wide gets 300, one of 400 gets 800, and anything wider stays at 800.
        rec->rootData->W = width > 400 ? 800 : 2 * width;
    }
    // With an ascent of 15 and a descent of 5 the height is 80.
    if (needHeight)
        rec->rootData->H = 4 * (metrics.ascent() + metrics.descent());
}

template <>
TextItemLoadData_t *readRecord<TextItemLoadData_t>(const ChildElements &children)
{
    auto *rec = new TextItemLoadData_t();
    rec->rootData = new RootScadaData();
    rec->rootData->scadaItemType = SCADA_ITEM_TEXT;
    readElements(*rec, kTextFields, children);
    readAttributes(*rec, kTextProperties, children.first("Properties"));
    // 0 and -1 both stand for "no size yet", and only then is the "TextSize" element asked. If
    // that is missing too, its empty text gives 0.
    if (rec->TextPixelSize == 0 || rec->TextPixelSize == -1)
        rec->TextPixelSize = bounded(children.first("TextSize").text().toInt(), {-1, Bounds::FontPixels});
    // What counts is whether the element is there, not its value: a stored width of 0 is kept and
    // not measured.
    const bool needWidth = children.first("Width").isNull();
    const bool needHeight = children.first("Height").isNull();
    // Has to come last, because the measuring uses the text, the font family, the style flags and
    // the pixel size read above.
    if (needWidth || needHeight)
        measureText(rec, needWidth, needHeight);
    return rec;
}

template <>
ScheduleItemLoadData_t *readRecord<ScheduleItemLoadData_t>(const ChildElements &children)
{
    auto *rec = withCommonHead(new ScheduleItemLoadData_t(), children, SCADA_ITEM_OBJECT);
    // Tag ids keep their file order and any duplicates; a text that is not a number is kept as 0.
    const PageXmlElement tags = children.first("TagIDs");
    for (PageXmlElement tag = tags.firstChildElement(QStringLiteral("Tag")); !tag.isNull();
         tag = tag.nextSiblingElement(QStringLiteral("Tag")))
        rec->tagIds.append(tag.text().toInt());
    return rec;
}

template <>
RealTimeChartItemLoadData_t *readRecord<RealTimeChartItemLoadData_t>(const ChildElements &children)
{
    auto *rec = withCommonHead(new RealTimeChartItemLoadData_t(), children, SCADA_ITEM_CHART);
    // Both forms of line hang under this one element and both loops run, so in a file that mixes
    // them the "TagData" lines come before the bare "Tag" lines.
    const PageXmlElement tags = children.first("TagIDs");
    const QString red = QStringLiteral("#FF0000");
    for (PageXmlElement line = tags.firstChildElement(QStringLiteral("TagData")); !line.isNull();
         line = line.nextSiblingElement(QStringLiteral("TagData"))) {
        ChartLineData data;
        // A line without a tag gets -1, the same value a new ChartLineData starts with.
        data.tagId = line.attribute(QStringLiteral("Tag"), QStringLiteral("-1")).toInt();
        // Stored style + 1 is the graph's line style, one of five.
        data.lineStyle =
            bounded(line.attribute(QStringLiteral("LineStyle"), QStringLiteral("0")).toInt(), {0, 4});
        data.lineColor = line.attribute(QStringLiteral("LineColor"), red);
        rec->lines.append(data);
    }
    // The older form: a bare tag id per line.
    for (PageXmlElement tag = tags.firstChildElement(QStringLiteral("Tag")); !tag.isNull();
         tag = tag.nextSiblingElement(QStringLiteral("Tag"))) {
        ChartLineData data;
        data.tagId = tag.text().toInt();
        data.lineStyle = 0;
        data.lineColor = red;
        rec->lines.append(data);
    }
    readElements(*rec, kChartFields, children);
    qDebug() << rec->ChartOrientation;
    // withGeometry() has filled W and H by now; they are passed together with a single limit,
    // since the bound concerns the area and not each side.
    if (RootScadaData *root = rec->rootData)
        NumberRange::fitArea(root->W, root->H, Bounds::ChartPixels);
    return rec;
}

template <>
DbQueryTextItemLoadData_t *readRecord<DbQueryTextItemLoadData_t>(const ChildElements &children)
{
    // Takes the chart's kind in its geometry record, although it goes into a list of its own.
    auto *rec = withCommonHead(new DbQueryTextItemLoadData_t(), children, SCADA_ITEM_CHART);
    readElements(*rec, kDbQueryFields, children);
    return rec;
}

// Older files hold absolute column widths and no table width: the width becomes
// the sum of the whole widths and each column its share of it.
void makeWidthsRelative(TableItemLoadData_t *rec)
{
    // 64 bits wide, as many columns near the upper bound could add up to more than an int holds.
    qint64 sum = 0;
    // Fractions are cut before adding: widths 100.6 and 50.5 give 100 + 50 = 150. The shares below
    // still divide the uncut widths, giving about 0.671 and 0.337.
    for (double width : qAsConst(rec->columnWidths))
        sum += cutToInt(width);
    if (sum == 0) {
        // Every column narrower than a pixel: share the width evenly rather
        // than divide by zero.
        rec->TableWidth = 0;
        // Four columns get 0.25 each. This also covers columns without a width attribute, whose
        // default of 0.3 cuts to 0.
        const double share = rec->columnWidths.isEmpty() ? 0.0 : 1.0 / rec->columnWidths.size();
        for (double &width : rec->columnWidths)
            width = share;
        return;
    }
    // Only the stored table width is limited; the shares are divided by the full sum, so they keep
    // their proportions when the limit applies.
    rec->TableWidth = int(std::clamp<qint64>(sum, 0, qint64(Bounds::Extent)));
    for (double &width : rec->columnWidths)
        width /= double(sum);
}

template <>
TableItemLoadData_t *readRecord<TableItemLoadData_t>(const ChildElements &children)
{
    auto *rec = withCommonHead(new TableItemLoadData_t(), children, SCADA_ITEM_TABLE);
    const PageXmlElement tableData = children.first("TableData");
    const ChildElements table(tableData);

    const QString widthText = table.first("TableWidth").text();
    // An empty "TableWidth" counts as missing, and either one marks the older form. The height is
    // read only together with a width and otherwise stays 0.
    const bool hasWidth = !widthText.isEmpty();
    if (hasWidth) {
        rec->TableWidth = bounded(widthText.toInt(), {0, Bounds::Extent});
        rec->TableHeight = bounded(table.first("TableHeight").text().toInt(), {0, Bounds::Extent});
    }
    rec->StyleSheet = table.first("StyleSheet").text();

    const PageXmlElement columns = table.first("ColumnGroup");
    for (PageXmlElement column = columns.firstChildElement(QStringLiteral("Column")); !column.isNull();
         column = column.nextSiblingElement(QStringLiteral("Column")))
        // A share of the table width, or (older files) a width in pixels.
        rec->columnWidths.append(
            bounded(double(column.attribute(QStringLiteral("width"), QStringLiteral("0.3")).toFloat()),
                    {0, Bounds::Extent}));
    // Needs the complete column list, as every share depends on the sum of all widths.
    if (!hasWidth)
        makeWidthsRelative(rec);

    // Walks the siblings of the element itself, because the lookup by name used above hands out
    // only the first "Row".
    for (PageXmlElement row = tableData.firstChildElement(QStringLiteral("Row")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("Row"))) {
        // One cell record per row: a plain-text cell keeps the look of the
        // cell before it.
        TableCellData cell;
        QList<TableCellData> cells;
        for (PageXmlElement text = row.firstChildElement(QStringLiteral("CellText")); !text.isNull();
             text = text.nextSiblingElement(QStringLiteral("CellText"))) {
            cell.fromJsonString(text.text());
            cells.append(cell);
        }
        // A row without cells is added as an empty list, so the later rows keep their positions.
        // Rows may differ in length.
        rec->rows.append(cells);
    }
    return rec;
}

template <>
GaugeItemLoadData_t *readRecord<GaugeItemLoadData_t>(const ChildElements &children)
{
    auto *rec = withCommonHead(new GaugeItemLoadData_t(), children, SCADA_ITEM_GAUGE);
    readElements(*rec, kGaugeFields, children);
    return rec;
}

template <>
ImageItemLoadData_t *readRecord<ImageItemLoadData_t>(const ChildElements &children)
{
    auto *rec = withCommonHead(new ImageItemLoadData_t(), children, SCADA_ITEM_IMAGE);
    readElements(*rec, kImageFields, children);
    return rec;
}

template <>
WebFrameItemLoadData_t *readRecord<WebFrameItemLoadData_t>(const ChildElements &children)
{
    // A new record already holds the default web link as set at this moment; a later change of the
    // setting reaches only records made after it.
    auto *rec = withCommonHead(new WebFrameItemLoadData_t(), children, SCADA_ITEM_WEB_FRAME);
    readElements(*rec, kWebFrameFields, children);
    return rec;
}

// Layer ids are compared as 32-bit signed numbers.
int layerKey(quint64 id)
{
    // Keeps the low 32 bits and reads them as signed: 4294967298 becomes 2 and 4294967295 becomes
    // -1. Ids that differ only in the high bits are therefore one layer, so compare layers through
    // this key and not by their raw ids.
    return int(quint32(id));
}

// Reads the item into its kind's list of the page and notes the layer it uses.
void readItem(ScaFileData &page, const PageXmlElement &item, QSet<int> &usedLayers)
{
    const ChildElements children(item);
    const PageXmlElement typeElement = children.first("ItemType");
    // An item without a type is a process object; an unknown type is skipped.
    static const QString object = QString::fromLatin1(kTypeObject);
    // Neither branch copies the text; the view is used only within this call, before the caller
    // reuses the item's tree.
    const QStringRef type = typeElement.isNull() ? QStringRef(&object) : typeElement.textView();
    // The kinds are tried in turn: true means "not this one, go on" and false ends the search. If
    // none matches, nothing is added to the page and no layer is noted.
    forEachPageItemKind([&](auto kind) {
        using Rec = typename decltype(kind)::Record;
        if (type != QLatin1String(kind.type))
            return true;
        // Appended at once, so that the page's cleanup in loadFileData() frees the record if a
        // later part of the file fails.
        Rec *rec = readRecord<Rec>(children);
        (page.*kind.list).append(rec);
        usedLayers.insert(layerKey(rec->rootData->LayerId));
        // Tested at compile time, as the other record types have no tagID_label. Objects without a
        // label tag add their -1 too, which keeps one entry per object.
        if constexpr (std::is_same_v<Rec, ScadaObjectLoadData_t>)
            page.tagIdsInUse.append(rec->tagID_label);
        return false;
    });
}

// "id,name,visible,minZoom,maxZoom;" per layer; empty entries and fields dropped.
void readLayers(ScaFileData &page, const QString &layerOrder, const QSet<int> &usedLayers)
{
    QList<LayerData> layers;
    // "3,Pumps,0" gives layer 3 named "Pumps", hidden and without zoom limits; "5" alone gives a
    // visible layer 5 named "New Layer".
    const QStringList entries = layerOrder.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const QStringList fields = entry.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        LayerData layer;
        layer.id = fields.at(0).toULongLong();
        layer.name = fields.size() > 1 ? fields.at(1) : ScaFileProcessor::tr("New Layer");
        layer.visible = fields.size() > 2 ? fields.at(2).toInt() != 0 : true;
        layer.minZoom = fields.size() > 3 ? bounded(fields.at(3).toInt(), {-1, Bounds::Zoom}) : -1;
        layer.maxZoom = fields.size() > 4 ? bounded(fields.at(4).toInt(), {-1, Bounds::Zoom}) : -1;
        // A page shows exactly the layers its items use.
        if (usedLayers.contains(layerKey(layer.id)))
            layers.append(layer);
    }

    // Collected from the layers that were kept, so what is left over in usedLayers are the ids the
    // file never listed.
    QSet<int> listed;
    for (const LayerData &layer : qAsConst(layers))
        listed.insert(layerKey(layer.id));
    QList<int> missing;
    for (int id : usedLayers) {
        if (!listed.contains(id))
            missing.append(id);
    }
    // A QSet has no fixed order; sorting makes the generated layers come out the same on each
    // load.
    std::sort(missing.begin(), missing.end());
    for (int id : qAsConst(missing)) {
        LayerData layer;
        // Widened with its sign so that the key survives: -1 becomes 18446744073709551615, which
        // layerKey() turns back into -1.
        layer.id = quint64(qint64(id));
        layer.name = ScaFileProcessor::tr("New Layer_%1").arg(id);
        layer.visible = true;
        layer.minZoom = -1;
        layer.maxZoom = -1;
        layers.append(layer);
    }

    // Built from the finished list in the same order, so that an index into layerIds fits layers
    // as well. The ids here are the 32-bit keys, not the stored 64-bit ones.
    for (const LayerData &layer : qAsConst(layers))
        page.layerIds.append(layerKey(layer.id));
    page.layers = layers;
}

void readScrollTexts(SceneLoadData_t &scene, const PageXmlElement &scrollTags)
{
    for (PageXmlElement tag = scrollTags.firstChildElement(QStringLiteral("Tag")); !tag.isNull();
         tag = tag.nextSiblingElement(QStringLiteral("Tag"))) {
        ScrollingText text;
        // A tag without attributes becomes an entry for tag 0 with the text "Text"; it is not
        // skipped.
        text.tagId = tag.attribute(QStringLiteral("TagID"), QStringLiteral("0")).toInt();
        text.text = tag.attribute(QStringLiteral("ScrollText"), QStringLiteral("Text"));
        scene.scrollingTexts.append(text);
    }
}

// Call only when all items have been read: readLayers() drops each listed layer that usedLayers
// lacks, so an incomplete set would lose layers.
void readPageProperties(ScaFileData &page, const PageXmlElement &properties, const QSet<int> &usedLayers)
{
    const ChildElements children(properties);
    SceneLoadData_t &scene = page.sceneData;
    readElements(scene, kPageFields, children);
    const PageXmlElement geometry = children.first("pageGeometry");
    const Range extent{-1, Bounds::Extent}; // -1: no size given
    // A missing width or height reads as 250 or 150; -1 is left as it is and makes the size
    // invalid.
    scene.pageGeometry =
        QSize(bounded(geometry.attribute(QStringLiteral("W"), QStringLiteral("250")).toInt(), extent),
              bounded(geometry.attribute(QStringLiteral("H"), QStringLiteral("150")).toInt(), extent));
    readLayers(page, children.first("layerOrder").text(), usedLayers);
    readScrollTexts(scene, children.first("ScrollTags"));
}

// Lets the single-item readers share readRecord() with the streaming loader, by turning the DOM
// element into the same kind of tree. The tree lives only for this call.
template <class Rec>
Rec *readOne(QDomElement *item, Rec *(*read)(const ChildElements &))
{
    PageXmlTree tree;
    // An element that cannot be taken over, for instance one nested too deeply, is treated like a
    // null one: the caller gets a record of defaults, not null.
    if (!item || tree.read(*item) != PageXmlTree::Result::Read)
        return read(ChildElements());
    return read(ChildElements(tree.documentElement()));
}

} // namespace

ScaFileProcessor::ScaFileProcessor(QObject *parent)
    : QObject(parent)
{}

ScaFileData *ScaFileProcessor::loadFileData(const QByteArray &bytes, QString fileName)
{
    // Tested before any parsing, so an oversized file costs no more than the bytes already held.
    if (bytes.size() > MaxPageFileSize) {
        qWarning("Page file not read: %d bytes is more than the limit of %d bytes", bytes.size(),
                 MaxPageFileSize);
        return nullptr;
    }
    // The page is read as the reader streams through the file: each item is
    // read into a tree of its own (one tree, reused) and made a record at
    // once; the page properties are kept until the items have named their
    // layers.
    QXmlStreamReader reader(bytes);
    // Names are taken as written, prefix and all, and a prefix needs no
    // declaration: page files are read as plain XML, not as namespaced XML.
    reader.setNamespaceProcessing(false);
    // Counts the nesting for the loop and the trees alike; it is passed on to readElement() so
    // that an item's inner levels add to those already open.
    XmlNestingGuard guard;
    PageXmlTree item;
    PageXmlTree properties;
    // A page does not free its records by itself. This deleter does, so each early return below
    // also releases the items read so far.
    std::unique_ptr<ScaFileData, void (*)(ScaFileData *)> page(new ScaFileData(), [](ScaFileData *p) {
        p->deleteAllItemRecords();
        delete p;
    });
    QSet<int> usedLayers;
    // Only the "Item" children of the first "ItemList" child of the root,
    // and the first "PageProperties" child, are read.
    enum class List
    {
        // The states only move forward: a second "ItemList" is ignored because the first has left
        // this one.
        Ahead,
        Open,
        Passed
    } itemList = List::Ahead;
    bool propertiesRead = false;
    bool rootRead = false;
    // The root is at 1, "ItemList" and "PageProperties" at 2, and an "Item" at 3.
    int depth = 0; // the elements open at the reader
    PageXmlTree::Result result = PageXmlTree::Result::Read;
    while (!reader.atEnd() && result == PageXmlTree::Result::Read) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            guard.leave();
            // depth still counts the element being closed. Only one element can be open at level
            // 2, so while the list is open this end tag must be its own.
            if (depth == 2 && itemList == List::Open)
                itemList = List::Passed;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!guard.enter(reader)) {
            result = PageXmlTree::Result::TooDeep;
            break;
        }
        ++depth;
        rootRead = true;
        // Refers to the reader's own data, so it is compared before readElement() moves the reader
        // on.
        const QStringRef name = reader.qualifiedName();
        PageXmlTree *tree = nullptr;
        if (depth == 2 && itemList == List::Ahead && name == QLatin1String("ItemList"))
            itemList = List::Open;
        else if (depth == 3 && itemList == List::Open && name == QLatin1String("Item"))
            tree = &item;
        else if (depth == 2 && !propertiesRead && name == QLatin1String("PageProperties"))
            tree = &properties;
        // Other elements are not skipped as a whole: the loop walks through their children, which
        // keeps depth and guard in step but matches nothing outside the open list.
        if (!tree)
            continue;
        // Reads up to and including the matching end tag. The loop never sees that tag, which is
        // why depth is lowered here by hand.
        result = tree->readElement(reader, guard);
        --depth; // the element is closed
        if (result != PageXmlTree::Result::Read)
            break;
        // The record must be made now, as the next "Item" overwrites this tree.
        if (tree == &item)
            readItem(*page, item.documentElement(), usedLayers);
        else
            propertiesRead = true;
    }
    if (result == PageXmlTree::Result::TooDeep) {
        qWarning("Page file not read: elements nested deeper than %d levels", MaxPageNesting);
        return nullptr;
    }
    // The loop also ends on a parse error, so malformed XML shows up only here. A file cut off
    // halfway gives null, not the items read up to that point.
    if (result != PageXmlTree::Result::Read || reader.hasError() || !rootRead)
        return nullptr;

    // Runs after the loop because "PageProperties" may stand before the "ItemList". Without that
    // element the page takes the defaults, and its layers are generated from the ids its items
    // use.
    readPageProperties(*page, properties.documentElement(), usedLayers);
    // Tests for null, not for empty: an empty but non-null name still replaces the one in the
    // file.
    if (!fileName.isNull())
        page->sceneData.fileName = fileName;
    // Gives up ownership without running the deleter; from here on the caller frees the records
    // and the page.
    return page.release();
}

ScadaObjectLoadData_t *ScaFileProcessor::scadaObjectFromXML(QDomElement *item)
{
    // The function passed in decides the record type, here and in the readers below; the element's
    // own "ItemType" is not looked at.
    return readOne(item, readRecord<ScadaObjectLoadData_t>);
}

TextItemLoadData_t *ScaFileProcessor::textItemFromXML(QDomElement *item)
{
    return readOne(item, readRecord<TextItemLoadData_t>);
}

ScheduleItemLoadData_t *ScaFileProcessor::schItemFromXML(QDomElement *item)
{
    return readOne(item, readRecord<ScheduleItemLoadData_t>);
}

RealTimeChartItemLoadData_t *ScaFileProcessor::rtchartItemFromXML(QDomElement *item)
{
    return readOne(item, readRecord<RealTimeChartItemLoadData_t>);
}

DbQueryTextItemLoadData_t *ScaFileProcessor::dbqTextItemFromXML(QDomElement *item)
{
    return readOne(item, readRecord<DbQueryTextItemLoadData_t>);
}

TableItemLoadData_t *ScaFileProcessor::tableItemFromXML(QDomElement *item)
{
    return readOne(item, readRecord<TableItemLoadData_t>);
}

GaugeItemLoadData_t *ScaFileProcessor::gaugeItemFromXML(QDomElement *item)
{
    return readOne(item, readRecord<GaugeItemLoadData_t>);
}

ImageItemLoadData_t *ScaFileProcessor::imageItemFromXML(QDomElement *item)
{
    return readOne(item, readRecord<ImageItemLoadData_t>);
}

WebFrameItemLoadData_t *ScaFileProcessor::webFrameItemFromXML(QDomElement *item)
{
    // With a null item the record still carries the default web link, from its initializer.
    return readOne(item, readRecord<WebFrameItemLoadData_t>);
}
