/*
 * Builds pages in memory, saves them with ScaFileProcessor::saveFileData and checks both the XML
 * text and the page that readPage makes from it. The helpers in the unnamed namespace fill one
 * large sample page and flatten records into QVariantLists, so that two records can be compared in
 * one step. Most tests follow the same path: build a page, call write() to save it and get the
 * file's text, look for exact fragments, then read it back and compare. The files live in a
 * temporary folder that init() replaces before every test, so tests share no files and may run in
 * any order.
 */
#include "pagetestsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives a record its own RootScadaData with values derived from x, so that swapped fields or
// mixed-up records show up in a comparison. With x = 10 the result is X 10, Y 11, W 110, H 60,
// ZVAL 20 and GZVAL -10. It returns the same pointer with its concrete type, which lets callers go
// on to set the fields of that kind. The item kind is not set here; compareLists() takes it as a
// separate argument.
template <class Rec>
Rec *withRoot(Rec *rec, int x, quint64 layer, const char *name)
{
    rec->rootData = new RootScadaData;
    rec->rootData->X = x;
    rec->rootData->Y = x + 1;
    rec->rootData->W = 100 + x;
    rec->rootData->H = 50 + x;
    rec->rootData->Rot = 1;
    rec->rootData->ZVAL = x * 2;
    rec->rootData->GZVAL = -x;
    rec->rootData->HFlip = true;
    // This lies above the signed 64-bit maximum of 9223372036854775807, so the id survives only if
    // it is written and parsed as unsigned.
    rec->rootData->GroupId = Q_UINT64_C(18446744073709551000);
    rec->rootData->LayerId = layer;
    rec->rootData->Name = QString::fromLatin1(name);
    return rec;
}

// A page holding every kind, every field away from its default.
PagePtr fullPage()
{
    PagePtr page(new ScaFileData);
    SceneLoadData_t &s = page->sceneData;
    // Angle brackets, an ampersand and quotes have a meaning in XML, so the name comes back
    // unchanged only if it is escaped properly.
    s.pageName = QStringLiteral("Boiler <1> & \"2\"");
    // Must not survive the save: fullPageRoundTrip() expects the page read back to carry the path
    // it was saved under.
    s.fileName = QStringLiteral("ignored.sca");
    s.relativePath = QStringLiteral("pages/boiler.sca");
    s.pageID = 12;
    s.pageGeometry = QSize(1920, 1080);
    s.pageBgImage = QStringLiteral("bg.png");
    s.pageIcon = QStringLiteral("icon.png");
    s.pageType = 2;
    s.geoView = true;
    s.geoData = QStringLiteral("[{\"lat\":1}]");
    s.markerCategories = QStringLiteral("a;b");
    s.geoCenterPos = QStringLiteral("41,29,8");
    s.customPageSize = true;
    s.addScrollingText = true;
    // Lies below the 32-bit minimum of -2147483648, so any step through a plain int would change
    // it.
    s.pageAccessRights = Q_INT64_C(-9000000000);
    s.pageAccessRights2 = 5;
    s.scaleToWindow = 3;
    s.scrollingTexts = {{-1, QStringLiteral("Welcome")}, {44, QStringLiteral("%.2f bar")}};
    // The fields run name, id, visible, minimum zoom, maximum zoom. The second layer differs from
    // the first in each of them, and it is the one fullPageRoundTrip() looks at.
    page->layers = {{QStringLiteral("Base"), 1, true, -1, -1}, {QStringLiteral("Alarms"), 2, false, 50, 400}};

    auto *o = withRoot(new ScadaObjectLoadData_t, 10, 1, "pump");
    o->Type = 4;
    o->Uid = 9001;
    // Numbers the tag fields by their place in this array, from 100 for tagID_image to 117 for
    // tagID_eventTarget, so two swapped attributes cannot compare equal. The order matters
    // elsewhere: tagID_label gets 101, which fullPageRoundTrip() expects as the sole entry of
    // tagIdsInUse. The loop bound of 18 must match the number of entries.
    int *tags[] = {&o->tagID_image,     &o->tagID_label,      &o->tagID_posx,     &o->tagID_posy,
                   &o->tagID_width,     &o->tagID_height,     &o->tagID_rotAng,   &o->tagID_txtColor,
                   &o->tagID_maskColor, &o->tagID_maskOpac,   &o->tagID_cusProp1, &o->tagID_cusProp2,
                   &o->tagID_cusProp3,  &o->tagID_cusProp4,   &o->tagID_cusProp5, &o->tagID_cusProp6,
                   &o->tagID_cusProp7,  &o->tagID_eventTarget};
    for (int i = 0; i < 18; ++i)
        *tags[i] = 100 + i;
    o->eventType = 2;
    o->eventAction = 3;
    o->lofx = -5;
    o->lofy = 6;
    // The sequence "]]>" ends a CDATA section in XML, so text that holds it is a hard case for a
    // writer and must still come back whole.
    o->labelText = QStringLiteral("%.1f ]]> m3");
    o->labelStyleSheet = QStringLiteral("font: 10px \"Sans\";");
    o->userConst1 = 7;
    o->userConst2 = 8;
    o->showChildAlarms = false;
    o->MacroText = QStringLiteral("if (a < b && c) { x = 1; }");
    o->Tooltip = QStringLiteral("Level ${12}");
    o->weblinkActive = true;
    o->weblink = QStringLiteral("page:3");
    o->limitsActive = true;
    o->lowLimit = 0.1f;
    o->highLimit = 250.5f;
    o->componentUid = QStringLiteral("{pump-uid}");
    // Deliberately not in ascending order, so a reader or writer that sorts the list would be
    // noticed.
    o->indexOrder = {2, 0, 1};
    page->scadaObjects.append(o);

    auto *t = withRoot(new TextItemLoadData_t, 20, 2, "label");
    t->rootData->HFlip = false; // the text item keeps no flips
    t->ItemText = QStringLiteral("Flow ${3,%.1f} <b>");
    t->TextColor = QStringLiteral("#123456");
    t->BgColor = QStringLiteral("#abcdef");
    t->SvgElement = QStringLiteral("svg1");
    t->Alignment = 132;
    t->TextPixelSize = 17;
    t->Family = QStringLiteral("DejaVu Sans");
    t->IsBold = t->IsItalic = t->IsUnderlined = t->DrawPaper = true;
    page->textItems.append(t);

    auto *sch = withRoot(new ScheduleItemLoadData_t, 30, 1, "schedule");
    sch->tagIds = {5, 6, -1};
    page->scheduleItems.append(sch);

    auto *c = withRoot(new RealTimeChartItemLoadData_t, 40, 1, "chart");
    c->lines = {{3, QStringLiteral("#00ff00"), 2}, {-1, QStringLiteral("blue"), 0}};
    c->BgColor = QStringLiteral("#111");
    c->TxtColor = QStringLiteral("#222");
    c->PaColor = QStringLiteral("#333");
    c->ChartTitle = QStringLiteral("Trend");
    c->ChartViewType = 1;
    c->ChartType = 2;
    // The chart reader logs this number, and fullPageRoundTrip() announces the message "1" for it.
    // Change both together.
    c->ChartOrientation = 1;
    c->LegendAlignment = 4;
    c->ShowDescription = true;
    c->IsAnimated = false;
    c->ShowLegend = false;
    c->FollowLastVal = false;
    c->RescaleValAxis = false;
    c->ShowLastSeconds = 600;
    c->UpperLimit = 90;
    c->LowerLimit = -10;
    c->LegendFontSize = 9;
    c->AxisFontSize = 8;
    page->chartItems.append(c);

    auto *d = withRoot(new DbQueryTextItemLoadData_t, 50, 2, "query");
    d->bgColor = QStringLiteral("#010101");
    d->txtColor = QStringLiteral("#020202");
    d->labelText = QStringLiteral("Total: ");
    d->labelStyleSheet = QStringLiteral("font: 9px;");
    d->lofx = 1;
    d->lofy = 2;
    d->txtPixelSize = 11;
    d->reportUnit = 3;
    d->reportType = 4;
    d->timeFactor = 5;
    d->updateInterval = 6;
    d->reportTag = 77;
    page->dbqTextItems.append(d);

    auto *tb = withRoot(new TableItemLoadData_t, 60, 1, "table");
    tb->TableWidth = 400;
    tb->TableHeight = 120;
    tb->StyleSheet = QStringLiteral("QTableWidget { color: red; }");
    tb->columnWidths = {0.25, 0.5, 0.25};
    TableCellData cell;
    cell.text = QStringLiteral("${4}");
    TableCellData bold;
    bold.text = QStringLiteral("]]> header");
    bold.font.setBold(true);
    bold.textColor = QColor(1, 2, 3);
    bold.rowSpan = 2;
    // The rows have different lengths and the middle one is empty, which checks that an empty row
    // is neither dropped nor merged with its neighbour.
    tb->rows = {{bold, cell, cell}, {}, {cell}};
    page->tableItems.append(tb);

    auto *g = withRoot(new GaugeItemLoadData_t, 70, 2, "gauge");
    g->GaugeStyle = 2;
    // The gauge numbers are chosen to survive being written with six significant digits: 2000000
    // becomes 2e+06 and -0.00001 becomes -1e-05, and both parse back to the same value. A value
    // such as 12.345678 would be rounded and fail the comparison; valueForms() covers that case.
    g->MaxValue = 2000000;
    g->MinValue = -0.00001;
    g->Precision = 2;
    g->PrecisionNumeric = 3;
    g->Tooltip = QStringLiteral("tip");
    g->Units = QStringLiteral("bar");
    g->Label = QStringLiteral("Pressure");
    g->Steps = 20;
    g->StartAngle = 200;
    g->EndAngle = -20;
    g->Threshold = 55.5;
    g->ThresholdEnabled = false;
    g->NumericIndicatorEnabled = false;
    g->Foreground = QColor(9, 8, 7);
    g->Background1 = QColor(1, 1, 1);
    g->Background2 = QColor(2, 2, 2);
    g->LedColor = QColor(3, 3, 3);
    g->LedGlowColor = QColor(4, 4, 4);
    g->TagId = 15;
    page->gaugeItems.append(g);

    auto *im = withRoot(new ImageItemLoadData_t, 80, 1, "image");
    im->ImageFile = QStringLiteral("images/plant.png");
    page->imageItems.append(im);

    auto *w = withRoot(new WebFrameItemLoadData_t, 90, 2, "web");
    w->Weblink = QStringLiteral("https://example.org/?a=1&b=2");
    page->webFrameItems.append(w);
    return page;
}

// Lists as text, so that QVariant compares them by value.
template <class T>
QString listText(const QList<T> &list)
{
    // Seventeen significant digits are enough to tell any two different doubles apart, so equal
    // text means equal values. An empty list gives an empty string.
    QStringList parts;
    for (const T &value : list)
        parts << QString::number(value, 'g', 17);
    return parts.join(QLatin1Char(';'));
}
template <>
QString listText(const QList<int> &list)
{
    QStringList parts;
    for (int value : list)
        parts << QString::number(value);
    return parts.join(QLatin1Char(';'));
}

// The part common to all record kinds, placed first in each fields() result. scadaItemType is left
// out because the sample records never set it; compareLists() checks it on the record read back
// instead.
QVariantList geometry(const RootScadaData *g)
{
    return {g->X,   g->Y,     g->W,     g->H,       g->ZVAL,    g->GZVAL,
            g->Rot, g->HFlip, g->VFlip, g->GroupId, g->LayerId, g->Name};
}

// Flattens a record into a list that is compared position by position, as the other fields()
// overloads do for their kinds. A member missing from the list is not compared at all, so a new
// member needs an entry here and a distinctive value in fullPage() before the round trip tests it.
QVariantList fields(const ScadaObjectLoadData_t *o)
{
    return geometry(o->rootData) + QVariantList{o->Type,
                                                o->Uid,
                                                o->tagID_image,
                                                o->tagID_label,
                                                o->tagID_posx,
                                                o->tagID_posy,
                                                o->tagID_width,
                                                o->tagID_height,
                                                o->tagID_rotAng,
                                                o->tagID_txtColor,
                                                o->tagID_maskColor,
                                                o->tagID_maskOpac,
                                                o->tagID_cusProp1,
                                                o->tagID_cusProp2,
                                                o->tagID_cusProp3,
                                                o->tagID_cusProp4,
                                                o->tagID_cusProp5,
                                                o->tagID_cusProp6,
                                                o->tagID_cusProp7,
                                                o->tagID_eventTarget,
                                                o->eventType,
                                                o->eventAction,
                                                o->lofx,
                                                o->lofy,
                                                o->labelText,
                                                o->labelStyleSheet,
                                                o->userConst1,
                                                o->userConst2,
                                                o->showChildAlarms,
                                                o->MacroText,
                                                o->Tooltip,
                                                o->weblinkActive,
                                                o->weblink,
                                                o->limitsActive,
                                                o->lowLimit,
                                                o->highLimit,
                                                o->componentUid,
                                                listText(o->indexOrder)};
}

QVariantList fields(const TextItemLoadData_t *t)
{
    return geometry(t->rootData) + QVariantList{t->ItemText,  t->TextColor,     t->BgColor,  t->SvgElement,
                                                t->Alignment, t->TextPixelSize, t->Family,   t->IsBold,
                                                t->IsItalic,  t->IsUnderlined,  t->DrawPaper};
}

QVariantList fields(const ScheduleItemLoadData_t *s)
{
    return geometry(s->rootData) + QVariantList{listText(s->tagIds)};
}

QVariantList fields(const RealTimeChartItemLoadData_t *c)
{
    // Each line adds three entries, so the two lines of the sample chart add six. A lost or extra
    // line changes the length of the whole list and fails the comparison.
    QVariantList lines;
    for (const ChartLineData &l : c->lines)
        lines << l.tagId << l.lineColor << l.lineStyle;
    return geometry(c->rootData) + lines +
           QVariantList{c->BgColor,         c->TxtColor,        c->PaColor,          c->ChartTitle,
                        c->ChartViewType,   c->ChartType,       c->ChartOrientation, c->LegendAlignment,
                        c->ShowDescription, c->IsAnimated,      c->ShowLegend,       c->FollowLastVal,
                        c->RescaleValAxis,  c->ShowLastSeconds, c->UpperLimit,       c->LowerLimit,
                        c->LegendFontSize,  c->AxisFontSize};
}

QVariantList fields(const DbQueryTextItemLoadData_t *d)
{
    return geometry(d->rootData) + QVariantList{d->bgColor,         d->txtColor,       d->labelText,
                                                d->labelStyleSheet, d->lofx,           d->lofy,
                                                d->txtPixelSize,    d->reportUnit,     d->reportType,
                                                d->timeFactor,      d->updateInterval, d->reportTag};
}

QVariantList fields(const TableItemLoadData_t *t)
{
    QVariantList cells;
    for (const QList<TableCellData> &row : t->rows) {
        // The marker keeps row boundaries visible. Without it, one row of two cells and two rows
        // of one cell would flatten to the same list, and an empty row would leave no trace. The
        // sample table gives three markers and four cells of six entries, 27 in all.
        cells << QStringLiteral("row");
        for (const TableCellData &c : row)
            cells << c.text << c.font << c.textColor << c.rowSpan << c.columnSpan << c.alignment;
    }
    return geometry(t->rootData) + cells +
           QVariantList{t->TableWidth, t->TableHeight, t->StyleSheet, listText(t->columnWidths)};
}

QVariantList fields(const GaugeItemLoadData_t *g)
{
    return geometry(g->rootData) + QVariantList{g->GaugeStyle,
                                                g->MaxValue,
                                                g->MinValue,
                                                g->Precision,
                                                g->PrecisionNumeric,
                                                g->Tooltip,
                                                g->Units,
                                                g->Label,
                                                g->Steps,
                                                g->StartAngle,
                                                g->EndAngle,
                                                g->Threshold,
                                                g->ThresholdEnabled,
                                                g->NumericIndicatorEnabled,
                                                g->Foreground,
                                                g->Background1,
                                                g->Background2,
                                                g->LedColor,
                                                g->LedGlowColor,
                                                g->TagId};
}

QVariantList fields(const ImageItemLoadData_t *i)
{
    return geometry(i->rootData) + QVariantList{i->ImageFile};
}

QVariantList fields(const WebFrameItemLoadData_t *w)
{
    return geometry(w->rootData) + QVariantList{w->Weblink};
}

// Compares two lists of one record kind in order, choosing the fields() overload from the record
// type. A failing QCOMPARE returns from this function only: the test is marked as failed, but the
// caller carries on with its next line.
template <class Rec>
void compareLists(const QList<Rec *> &actual, const QList<Rec *> &expected, ScadaItemType kind)
{
    // Has to come first, since leaving here on a mismatch is what keeps expected.at(i) within
    // range in the loop.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        QCOMPARE(fields(actual.at(i)), fields(expected.at(i)));
        QCOMPARE(actual.at(i)->rootData->scadaItemType, kind);
    }
}

// An unreadable file and an empty one both give an empty array, so callers that care must check
// for emptiness.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots as tests, apart from init(), which it calls before each of them,
// and the slot ending in _data, which supplies rows for its namesake. Helpers must therefore stay
// out of the slots section.
class tst_PageFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fullPageRoundTrip();
    void emptyPage();
    void webFrameWithoutLinkKeepsItsElement();
    void itemsGroupedByKind();
    void layerListText();
    void emptyLayerNameKeepsFieldsInPlace();
    void indexOrderAttribute();
    void textPixelSizeRoundTrip_data();
    void textPixelSizeRoundTrip();
    void valueForms();
    void writeFailureLeavesOldFile();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Saves the page and returns the file's text, or an empty string if saving failed. Without a
    // name it uses page.sca, so a second call in the same test replaces the first file.
    QString write(ScaFileData *page, const QString &name = QStringLiteral("page.sca"));

    // Owns the folder of the current test. Destroying the QTemporaryDir deletes the folder with
    // its files, so paths from path() must not be used after the next init().
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_PageFileWriter::init()
{
    // The new folder is created before reset() destroys the old one. For a test with data rows
    // this happens once per row.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

QString tst_PageFileWriter::write(ScaFileData *page, const QString &name)
{
    const QString file = path(name);
    // Reading the file again, rather than trusting the return value alone, means the tests see
    // what really reached the disk.
    if (!ScaFileProcessor::saveFileData(page, file))
        return QString();
    return QString::fromUtf8(fileBytes(file));
}

void tst_PageFileWriter::fullPageRoundTrip()
{
    PagePtr page = fullPage();
    const QString first = write(page.get(), QStringLiteral("first.sca"));
    QVERIFY(!first.isEmpty());
    // Fixes the exact start of the file, including the declaration, the line breaks and the indent
    // of four spaces.
    QVERIFY(first.startsWith(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScadaFile>\n    <ItemList>")));

    // Must be registered before the read that triggers it. Qt Test also fails the test if the
    // announced message never arrives.
    QTest::ignoreMessage(QtDebugMsg, "1"); // the chart reader logs the orientation
    const PagePtr back = readPage(fileBytes(path(QStringLiteral("first.sca"))));
    QVERIFY(back);
    compareLists(back->scadaObjects, page->scadaObjects, SCADA_ITEM_OBJECT);
    compareLists(back->textItems, page->textItems, SCADA_ITEM_TEXT);
    // Schedule items come back with the object kind, and the query texts below with the chart
    // kind. The kind alone therefore doesn't tell which list a record belongs to.
    compareLists(back->scheduleItems, page->scheduleItems, SCADA_ITEM_OBJECT);
    compareLists(back->chartItems, page->chartItems, SCADA_ITEM_CHART);
    compareLists(back->dbqTextItems, page->dbqTextItems, SCADA_ITEM_CHART);
    compareLists(back->tableItems, page->tableItems, SCADA_ITEM_TABLE);
    compareLists(back->gaugeItems, page->gaugeItems, SCADA_ITEM_GAUGE);
    compareLists(back->imageItems, page->imageItems, SCADA_ITEM_IMAGE);
    compareLists(back->webFrameItems, page->webFrameItems, SCADA_ITEM_WEB_FRAME);

    const SceneLoadData_t &s = back->sceneData, &e = page->sceneData;
    QCOMPARE(s.fileName, path(QStringLiteral("first.sca"))); // the name written under
    const QVariantList sceneActual{
        s.pageName,     s.relativePath,   s.pageID,           s.pageGeometry,     s.pageBgImage,
        s.pageIcon,     s.pageType,       s.geoView,          s.geoData,          s.markerCategories,
        s.geoCenterPos, s.customPageSize, s.addScrollingText, s.pageAccessRights, s.pageAccessRights2,
        s.scaleToWindow};
    const QVariantList sceneExpected{
        e.pageName,     e.relativePath,   e.pageID,           e.pageGeometry,     e.pageBgImage,
        e.pageIcon,     e.pageType,       e.geoView,          e.geoData,          e.markerCategories,
        e.geoCenterPos, e.customPageSize, e.addScrollingText, e.pageAccessRights, e.pageAccessRights2,
        e.scaleToWindow};
    QCOMPARE(sceneActual, sceneExpected);
    QCOMPARE(s.scrollingTexts.size(), 2);
    QCOMPARE(s.scrollingTexts.at(1).tagId, 44);
    QCOMPARE(s.scrollingTexts.at(1).text, QStringLiteral("%.2f bar"));
    QCOMPARE(back->layers.size(), 2);
    QCOMPARE(back->layers.at(1).name, QStringLiteral("Alarms"));
    QCOMPARE(back->layers.at(1).visible, false);
    QCOMPARE(back->layers.at(1).maxZoom, 400);
    QCOMPARE(back->layerIds, (QList<int>{1, 2}));
    // Of the many tags on the page, such as 5 and 6 in the schedule or 15 in the gauge, the one
    // expected here is the object's label tag, numbered 101 in fullPage().
    QCOMPARE(back->tagIdsInUse, QList<int>{101});

    // Written again under the same name, the page gives the same bytes.
    QFile::rename(path(QStringLiteral("first.sca")), path(QStringLiteral("old.sca")));
    // The byte comparison also reaches values not checked one by one above, such as the first
    // layer and the first scrolling text. The name has to be the same because the saved path is
    // part of what the page carries.
    QCOMPARE(write(back.get(), QStringLiteral("first.sca")), first);
}

// A page with nothing set must still give a complete document, with its empty containers written
// out. Reading it back must not invent a layer or a scrolling text from the empty elements, and
// the page size stays at QSize(-1, -1), the invalid size of a default QSize.
void tst_PageFileWriter::emptyPage()
{
    ScaFileData page;
    const QString text = write(&page);
    QVERIFY(text.contains(QStringLiteral("<ItemList/>")));
    QVERIFY(text.contains(QStringLiteral("<layerOrder></layerOrder>")));
    QVERIFY(text.contains(QStringLiteral("<ScrollTags/>")));
    QVERIFY(!text.contains(QStringLiteral("Remote")));
    QVERIFY(text.endsWith(QStringLiteral("</ScadaFile>\n")));

    const PagePtr back = readPage(text.toUtf8());
    QVERIFY(back);
    QCOMPARE(back->sceneData.pageGeometry, QSize(-1, -1));
    QVERIFY(back->layers.isEmpty());
    QVERIFY(back->sceneData.scrollingTexts.isEmpty());
}

// Every record is written as it stands: a web frame without a link still
// carries its Weblink element, so the page reads back with no link rather than
// with the reading client's default address.
void tst_PageFileWriter::webFrameWithoutLinkKeepsItsElement()
{
    PagePtr page(new ScaFileData);
    page->webFrameItems.append(withRoot(new WebFrameItemLoadData_t, 90, 2, "web"));
    page->webFrameItems.first()->Weblink = QString();
    const QString text = write(page.get());
    QVERIFY2(text.contains(QStringLiteral("<Weblink></Weblink>")), qPrintable(text));
    const PagePtr back = readPage(text.toUtf8());
    QVERIFY(back && back->webFrameItems.size() == 1);
    // QString treats null and empty strings as equal here, so either one passes.
    QCOMPARE(back->webFrameItems.first()->Weblink, QString());
}

// Feeds in one item of each kind in mixed order and expects them grouped by kind after a save. The
// web frame goes in first and comes out last, while the bare Item element without an ItemType is
// read as a ScadaObject and comes out first.
void tst_PageFileWriter::itemsGroupedByKind()
{
    // This chart gives no orientation, so the reader logs 0 instead of the 1 seen in the full
    // page.
    QTest::ignoreMessage(QtDebugMsg, "0");
    const PagePtr page = readPage(pageXml(QStringLiteral("<Item><ItemType>WebFrameItem</ItemType></Item>"
                                                         "<Item><ItemType>GaugeItem</ItemType></Item>"
                                                         "<Item><ItemType>RTChartItem</ItemType></Item>"
                                                         "<Item><ItemType>ImageItem</ItemType></Item>"
                                                         "<Item><ItemType>TextItem</ItemType><Width>1</Width>"
                                                         "<Height>1</Height><ZVal>3</ZVal></Item>"
                                                         "<Item/>"
                                                         "<Item><ItemType>TableItem</ItemType></Item>"
                                                         "<Item><ItemType>DbqTextItem</ItemType></Item>"
                                                         "<Item><ItemType>ScheduleItem</ItemType></Item>")));
    QVERIFY(page);
    const QString text = write(page.get());
    QDomDocument document;
    QVERIFY(document.setContent(text));
    QStringList order;
    const QDomElement list = document.documentElement().firstChildElement(QStringLiteral("ItemList"));
    for (QDomElement item = list.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
        order << item.firstChildElement(QStringLiteral("ItemType")).text();
    QCOMPARE(order, (QStringList{"ScadaObject", "TextItem", "ScheduleItem", "RTChartItem", "DbqTextItem",
                                 "TableItem", "ImageItem", "GaugeItem", "WebFrameItem"}));
    QVERIFY(text.contains(QStringLiteral("<ZVal>3</ZVal>")));
}

void tst_PageFileWriter::layerListText()
{
    ScaFileData page;
    // Commas separate the fields and semicolons end the layers, so "A,B;C" must lose both and
    // become "ABC". The text "%2" looks like a place marker of QString::arg() and must come
    // through untouched.
    page.layers = {{QStringLiteral("Main"), 3, true, -1, -1},
                   {QStringLiteral("A,B;C"), 7, false, 50, 200},
                   {QStringLiteral("50%2"), 8, true, -1, -1}};
    const QString text = write(&page);
    QVERIFY2(text.contains(
                 QStringLiteral("<layerOrder>3,Main,1,-1,-1;7,ABC,0,50,200;8,50%2,1,-1,-1;</layerOrder>")),
             qPrintable(text));
    // Saving changes the page in memory as well: the cleaned name replaces the old one in the
    // layer itself, so the page and the file agree afterwards.
    QCOMPARE(page.layers.at(1).name, QStringLiteral("ABC"));
    QCOMPARE(page.layers.at(2).name, QStringLiteral("50%2"));
}

void tst_PageFileWriter::emptyLayerNameKeepsFieldsInPlace()
{
    PagePtr page(new ScaFileData);
    // The first name consists of separators alone and is empty once they are removed; the second
    // is empty from the start. Both must end up with the default name.
    page->layers = {{QStringLiteral(",;"), 4, false, 25, 75}, {QString(), 6, true, 10, 20}};
    page->imageItems = {withRoot(new ImageItemLoadData_t, 1, 4, "a"),
                        withRoot(new ImageItemLoadData_t, 2, 6, "b")};
    QVERIFY(!write(page.get()).isEmpty());
    const PagePtr back = readPage(fileBytes(path(QStringLiteral("page.sca"))));
    QVERIFY(back);
    QCOMPARE(back->layers.size(), 2);
    // An empty field in a comma-separated list can easily shift those after it, so the id,
    // visibility and zoom limits are checked along with the name. Each differs between the two
    // layers.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(back->layers.at(i).id, page->layers.at(i).id);
        QCOMPARE(back->layers.at(i).name, ScaFileProcessor::tr("New Layer"));
        QCOMPARE(back->layers.at(i).visible, page->layers.at(i).visible);
        QCOMPARE(back->layers.at(i).minZoom, page->layers.at(i).minZoom);
        QCOMPARE(back->layers.at(i).maxZoom, page->layers.at(i).maxZoom);
    }
}

// The attribute is written for the object with an explicit order and left out for the one never
// given any. The reader then supplies {0} for the missing attribute, while {4, 0} travels as "4;0"
// and keeps its order.
void tst_PageFileWriter::indexOrderAttribute()
{
    PagePtr page(new ScaFileData);
    auto *none = withRoot(new ScadaObjectLoadData_t, 1, 0, "none");
    auto *two = withRoot(new ScadaObjectLoadData_t, 2, 0, "two");
    two->indexOrder = {4, 0};
    page->scadaObjects = {none, two};
    const QString text = write(page.get());
    QCOMPARE(text.count(QStringLiteral("indexOrder=")), 1);
    QVERIFY(text.contains(QStringLiteral("indexOrder=\"4;0\"")));
    const PagePtr back = readPage(text.toUtf8());
    QCOMPARE(back->scadaObjects.at(0)->indexOrder, QList<int>{0});
    QCOMPARE(back->scadaObjects.at(1)->indexOrder, (QList<int>{4, 0}));
}

// Supplies the rows for textPixelSizeRoundTrip(), which Qt Test finds by the name without _data.
// The values -1 and 0 make sure that sizes which are not positive are written and read as they
// are, not replaced.
void tst_PageFileWriter::textPixelSizeRoundTrip_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("-1") << -1;
    QTest::newRow("0") << 0;
    QTest::newRow("22") << 22;
}

void tst_PageFileWriter::textPixelSizeRoundTrip()
{
    QFETCH(int, pixelSize);
    PagePtr page(new ScaFileData);
    auto *text = withRoot(new TextItemLoadData_t, 1, 0, "t");
    text->TextPixelSize = pixelSize;
    // Replaces the -1 that withRoot() derives from x = 1, so the check below looks for a value set
    // on purpose.
    text->rootData->GZVAL = 4;
    page->textItems = {text};
    const QString written = write(page.get());
    QVERIFY(written.contains(QStringLiteral("<TextPixelSize>%1</TextPixelSize>").arg(pixelSize)));
    // The same size is written under two element names, and both must follow the field.
    QVERIFY(written.contains(QStringLiteral("<TextSize>%1</TextSize>").arg(pixelSize)));
    QVERIFY(written.contains(QStringLiteral("<GZVal>4</GZVal>")));
    const PagePtr back = readPage(written.toUtf8());
    QCOMPARE(back->textItems.at(0)->TextPixelSize, pixelSize);
    QCOMPARE(back->textItems.at(0)->rootData->GZVAL, 4);
}

void tst_PageFileWriter::valueForms()
{
    PagePtr page(new ScaFileData);
    auto *object = withRoot(new ScadaObjectLoadData_t, 1, 0, "o");
    object->lowLimit = 0.1f;
    object->highLimit = 100;
    object->MacroText = QStringLiteral("a ]]> b");
    auto *gauge = withRoot(new GaugeItemLoadData_t, 1, 0, "g");
    gauge->Threshold = 12.345678;
    gauge->MaxValue = 2000000;
    gauge->MinValue = 0.00001;
    // The alpha of 128 has no place in the #rrggbb form, so the colour comes back fully opaque.
    gauge->Foreground = QColor(255, 0, 0, 128);
    auto *table = withRoot(new TableItemLoadData_t, 1, 0, "t");
    // Widened to double, 0.3f is about 0.300000012; six digits bring it back to 0.3.
    table->columnWidths = {double(0.3f)};
    page->scadaObjects = {object};
    page->gaugeItems = {gauge};
    page->tableItems = {table};

    const QString text = write(page.get());
    const QStringList expected = {"<lowLimit>0.1</lowLimit>",       "<highLimit>100</highLimit>",
                                  "<Threshold>12.3457</Threshold>", "<MaxValue>2e+06</MaxValue>",
                                  "<MinValue>1e-05</MinValue>",     "<Foreground>#ff0000</Foreground>",
                                  "<Column width=\"0.3\"/>",        "<LedGlowColor>#0000ff</LedGlowColor>",
                                  "<TagIDs tagID_image=\"-1\"",     "<TableWidth>0</TableWidth>"};
    for (const QString &form : expected)
        QVERIFY2(text.contains(form), qPrintable(form));

    const PagePtr back = readPage(text.toUtf8());
    QVERIFY(back);
    QCOMPARE(back->scadaObjects.at(0)->MacroText, QStringLiteral("a ]]> b"));
    // The stored precision is what comes back, so the reloaded threshold is the rounded 12.3457
    // and not the original 12.345678.
    QCOMPARE(back->gaugeItems.at(0)->Threshold, 12.3457);
    QCOMPARE(back->gaugeItems.at(0)->Foreground, QColor(255, 0, 0));
}

// Each save here must report failure through its return value: no page, a missing folder, a folder
// given as the file, and a name too long for a temporary file beside it. The last case also checks
// that the earlier contents are still there.
void tst_PageFileWriter::writeFailureLeavesOldFile()
{
    ScaFileData page;
    QVERIFY(!ScaFileProcessor::saveFileData(nullptr, path(QStringLiteral("x.sca"))));
    QVERIFY(!ScaFileProcessor::saveFileData(&page, path(QStringLiteral("no/such/folder/x.sca"))));
    QVERIFY(!ScaFileProcessor::saveFileData(&page, m_dir->path())); // a folder

    // A name so long that no temporary file can be made beside it: the write
    // fails before the old file is touched.
    const QString longName = path(QString(250, QLatin1Char('p')));
    QFile old(longName);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    // Closing flushes the text to disk before the failing save, so the comparison at the end reads
    // the full old contents.
    old.close();
    QVERIFY(!ScaFileProcessor::saveFileData(&page, longName));
    QCOMPARE(fileBytes(longName), QByteArray("old contents"));
}

// Supplies main(), which creates the test object and runs its slots. The .moc include after it is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_PageFileWriter)
#include "tst_pagefilewriter.moc"
