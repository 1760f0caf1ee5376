/*
 * Builds the demo project's pages in memory and converts written page files to the forms the demo
 * needs. Each page function creates a page with newPage(), adds items through helpers that append
 * to the page's lists, and wraps it in a Page; pages() then fills in the tags each page uses,
 * which requires finished pages. The page data is held by plain pointers, so whoever calls pages()
 * or variantPages() has to hand the list to release(). rewrite() works apart from this on the XML
 * bytes of a page file, with some rules aimed at the content that table() and legacy() put in.
 */
#include "demopages.h"

#include "demodefinitions.h"

#include "projectfiles/scafiledata.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

using namespace DemoDefinitions;

namespace DemoPages {

const char *const PumpUid = "1700000000001_Pump";
const char *const ValveUid = "1700000000002_Valve";
const char *const LampUid = "1700000000004_Lamp";
const char *const TankUid = "1700000000003_Tank"; // only in the server's library
// table() puts this in front of a cell text to request the plain form, and rewrite() strips it
// again. A hex escape takes in all hex digits that follow it, so it ends here only because "p" is
// not one; a marker text starting with a to f or a digit would change the first character.
const char *const PlainCellMarker = "\x01plain:";

namespace {

// These numbers are also link targets: objects carry them in userConst1 and the map's stations in
// their "link" property, so a changed id has to stay the same constant in all places.
enum PageId
{
    OverviewPage = 1,
    TrendsPage = 2,
    SetpointPage = 3,
    DetailPage = 4,
    RestrictedPage = 5,
    MapPage = 6,
    LatePage = 7,
    LegacyPage = 8,
};

enum PageType
{
    TabPage = 0,
    DialogPage = 1,
    LinkedPage = 2
};
// Label offset that puts a label under an object of the default size.
constexpr int LabelBelow = 100;
// Values for an object's eventAction. EventOpenPage takes its target page from userConst1, and
// EventWebLink goes together with weblinkActive and weblink.
constexpr int EventToggle = 2;
constexpr int EventValueDialog = 3;
constexpr int EventOpenPage = 6;
constexpr int EventWebLink = 7;

} // namespace

// Makes the geometry record that the item keeps in rootData. The item type is left unset here, so
// the caller has to set scadaItemType right after.
RootScadaData *geometry(const QString &name, int x, int y, int w, int h, quint64 layer, int z)
{
    auto *r = new RootScadaData;
    r->Name = name;
    r->X = x;
    r->Y = y;
    r->W = w;
    r->H = h;
    r->ZVAL = z;
    r->LayerId = layer;
    return r;
}

// Creates a page with one layer, "Base", whose id is 1. Items are placed by layer id, so an item
// on layer 1 needs no further set-up. The caller owns the page until it is released.
ScaFileData *newPage(int id, const QString &name, const QString &file, int type, int w, int h)
{
    auto *page = new ScaFileData;
    SceneLoadData_t &s = page->sceneData;
    s.pageName = name;
    s.fileName = file;
    // With "overview.sca" this gives "pages/overview.sca", the path that the page functions copy
    // into their Page.
    s.relativePath = QStringLiteral("pages/") + file;
    s.pageID = id;
    s.pageType = type;
    s.customPageSize = true;
    s.pageGeometry = QSize(w, h);
    s.scaleToWindow = 1;
    page->layers.append(LayerData{QStringLiteral("Base"), 1, true, -1, -1});
    return page;
}

// Appends the new object to the page and returns it only so that the caller can set more fields;
// the page's list keeps the pointer, and the caller must not delete it. The size is 96 x 96, which
// LabelBelow relies on: an offset of 100 puts the label 4 units under the lower edge.
ScadaObjectLoadData_t *object(ScaFileData *page, const QString &name, const char *uid, int x, int y,
                              int uidNo, quint64 layer)
{
    auto *o = new ScadaObjectLoadData_t;
    o->rootData = geometry(name, x, y, 96, 96, layer, 2);
    o->rootData->scadaItemType = SCADA_ITEM_OBJECT;
    o->Uid = uidNo;
    o->componentUid = QString::fromLatin1(uid);
    // Suits components whose tag switches between two pictures. Objects with more states, such as
    // the tank with five, replace the list.
    o->indexOrder = {0, 1};
    o->labelText = QString();
    // Light on the dark pages (the reader's default draws labels black).
    o->labelStyleSheet = QStringLiteral("font: 16px \"Arial\"; color: #e0e0e0;");
    page->scadaObjects.append(o);
    return o;
}

// Text gets z value 3, objects, charts and tables 2, and images 1, so text put over a picture
// stays on top.
TextItemLoadData_t *text(ScaFileData *page, const QString &content, int x, int y, int w, int h, quint64 layer)
{
    auto *t = new TextItemLoadData_t;
    t->rootData = geometry(QStringLiteral("Text"), x, y, w, h, layer, 3);
    t->rootData->scadaItemType = SCADA_ITEM_TEXT;
    t->ItemText = content;
    t->TextColor = QStringLiteral("#e0e0e0");
    t->BgColor = QStringLiteral("#1e2a36");
    t->Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    t->TextPixelSize = 18;
    t->Family = QStringLiteral("Arial");
    page->textItems.append(t);
    return t;
}

RealTimeChartItemLoadData_t *chart(ScaFileData *page, const QString &title, int type, int orientation, int x,
                                   int y, QList<int> tags)
{
    static const char *const colours[] = {"#4fc3f7", "#ffb300", "#66bb6a", "#ef5350"};
    auto *c = new RealTimeChartItemLoadData_t;
    c->rootData = geometry(title, x, y, 560, 300, 1, 2);
    c->rootData->scadaItemType = SCADA_ITEM_CHART;
    // The colour table has four entries, and the size test keeps i within them. With more tags the
    // hue is i * 359 / count: five tags give 0, 71, 143, 215 and 287, staying within QColor's
    // largest hue of 359.
    for (int i = 0; i < tags.size(); ++i) {
        // Beyond four pens, spread the hues so that every pen stays told apart.
        const QString colour = tags.size() <= 4 ? QString::fromLatin1(colours[i])
                                                : QColor::fromHsv(i * 359 / tags.size(), 170, 255).name();
        c->lines.append(ChartLineData{tags[i], colour, 0});
    }
    c->BgColor = QStringLiteral("#263645");
    c->TxtColor = QStringLiteral("#e0e0e0");
    c->PaColor = QStringLiteral("#1e2a36");
    c->ChartTitle = title;
    c->ChartType = type;
    c->ChartOrientation = orientation;
    c->ShowLegend = true;
    c->LegendAlignment = Qt::AlignRight; // the page file's default
    c->FollowLastVal = true;
    c->RescaleValAxis = true;
    c->ShowLastSeconds = 300;
    c->UpperLimit = 100;
    c->LowerLimit = 0;
    c->LegendFontSize = 10;
    c->AxisFontSize = 9;
    page->chartItems.append(c);
    return c;
}

// The tag argument sets TagId alone. Units, label, range and the tooltip, which names tag 3
// directly, are those of the tank temperature, so a caller with another tag has to replace them
// too.
GaugeItemLoadData_t *gauge(ScaFileData *page, int tag, int x, int y)
{
    auto *g = new GaugeItemLoadData_t;
    g->rootData = geometry(QStringLiteral("Gauge"), x, y, 220, 220, 1, 2);
    g->rootData->scadaItemType = SCADA_ITEM_GAUGE;
    g->TagId = tag;
    g->MinValue = 0;
    g->MaxValue = 40;
    g->Precision = 0;
    g->PrecisionNumeric = 1;
    g->Units = QStringLiteral("degC");
    g->Label = QStringLiteral("Temperature");
    g->Tooltip = QStringLiteral("Tank 1 temperature ${3,%.1f} degC");
    g->Steps = 8;
    g->StartAngle = 225;
    g->EndAngle = -45;
    g->Threshold = 30;
    g->ThresholdEnabled = true;
    g->NumericIndicatorEnabled = true;
    g->Foreground = QColor("#e0e0e0");
    page->gaugeItems.append(g);
    return g;
}

// Sets the text and leaves the other cell settings at their defaults, which keeps the rows in
// table() short.
TableCellData cell(const QString &content)
{
    TableCellData c;
    c.text = content;
    return c;
}

TableItemLoadData_t *table(ScaFileData *page, int x, int y)
{
    auto *t = new TableItemLoadData_t;
    t->rootData = geometry(QStringLiteral("Table"), x, y, 600, 200, 1, 2);
    t->rootData->scadaItemType = SCADA_ITEM_TABLE;
    // The size is held twice, here and in rootData; a caller who changes one has to change the
    // other.
    t->TableWidth = 600;
    t->TableHeight = 200;
    // Fractions of the table width that add up to 1, one for each cell of a row. rewrite() turns
    // them into absolute widths for the legacy form: 0.4 * 600 = 240.
    t->columnWidths = {0.4, 0.3, 0.3};
    // Light rows keep the cells' default dark text readable.
    t->StyleSheet = QStringLiteral("alternate-background-color: #EEF2F5; background-color: #FFFFFF;");
    // Formulas count the heading as row 1, so B2 is the level and B3 the temperature. Adding a row
    // above them means changing the formulas. The rows differ in kind on purpose: placeholders,
    // formulas, a text that starts with "/=" and a cell carrying PlainCellMarker.
    t->rows = {
        {cell(QStringLiteral("Quantity")), cell(QStringLiteral("Value")), cell(QStringLiteral("Double"))},
        {cell(QStringLiteral("Level")), cell(QStringLiteral("${2,%.2f}")), cell(QStringLiteral("=B2*2"))},
        {cell(QStringLiteral("Temperature")), cell(QStringLiteral("${3,%.1f}")),
         cell(QStringLiteral("=B3*2"))},
        {cell(QStringLiteral("Sum")), cell(QStringLiteral("=SUM(B2:B3)")),
         cell(QStringLiteral("/=not a formula"))},
        {cell(QStringLiteral("Plain")),
         cell(QString::fromLatin1(PlainCellMarker) + QStringLiteral("Level ${2,%.1f} m")), cell(QString())},
    };
    page->tableItems.append(t);
    return t;
}

// The file path serves as the item's name as well, so two images of one file on a page would share
// a name.
ImageItemLoadData_t *image(ScaFileData *page, const QString &file, int x, int y, int w, int h, quint64 layer)
{
    auto *i = new ImageItemLoadData_t;
    i->rootData = geometry(file, x, y, w, h, layer, 1);
    i->rootData->scadaItemType = SCADA_ITEM_IMAGE;
    i->ImageFile = file;
    page->imageItems.append(i);
    return i;
}

namespace {

// The page with the widest mix of items: most kinds of item and event action appear here at least
// once.
Page overview()
{
    ScaFileData *page =
        newPage(OverviewPage, QStringLiteral("Plant/Overview"), QStringLiteral("overview.sca"), TabPage);
    SceneLoadData_t &s = page->sceneData;
    s.pageBgImage = QStringLiteral("images/bg_overview.png");
    s.pageIcon = QStringLiteral("images/icon_overview.png");
    // The first scrolling text has tag -1 because it shows no value; addUnique() leaves such
    // negative ids out of the page's tag list.
    s.addScrollingText = true;
    s.scrollingTexts = {ScrollingText{-1, QStringLiteral("Welcome")},
                        ScrollingText{TankLevel, QStringLiteral("Level %.1f")}};
    page->layers.append(LayerData{QStringLiteral("Details"), 2, true, 50, 400});
    // Items also sit on layer 3, which the list lacks: the reader names it "New Layer_3".

    ScadaObjectLoadData_t *pumpObject = object(page, QStringLiteral("Pump1"), PumpUid, 80, 120, 101);
    // Picture and click use the same tag, so a toggle shows in the object's own picture. The label
    // shows another tag, the tank level.
    pumpObject->tagID_image = PumpRun;
    pumpObject->tagID_label = TankLevel;
    pumpObject->tagID_eventTarget = PumpRun;
    pumpObject->eventType = 0;
    pumpObject->eventAction = EventToggle;
    pumpObject->Tooltip = QStringLiteral("Level ${2,%.1f} m");
    pumpObject->labelText = QStringLiteral("%.1f m");
    pumpObject->lofy = LabelBelow;

    ScadaObjectLoadData_t *setpoint = object(page, QStringLiteral("Setpoint"), LampUid, 220, 120, 102);
    setpoint->tagID_eventTarget = Setpoint;
    setpoint->tagID_label = Setpoint;
    setpoint->eventAction = EventValueDialog;
    // Limits the value entered in the dialog to the range from 0 to 100.
    setpoint->limitsActive = true;
    setpoint->lowLimit = 0;
    setpoint->highLimit = 100;
    setpoint->labelText = QStringLiteral("SP %.1f");
    setpoint->lofy = LabelBelow;

    // The same value dialog on a tag operator may read but not write: the server refuses
    // the write, and the client tells the operator so.
    ScadaObjectLoadData_t *locked = object(page, QStringLiteral("LockedSetpoint"), LampUid, 980, 0, 110);
    locked->tagID_eventTarget = LockedSetpoint;
    locked->eventAction = EventValueDialog;
    locked->limitsActive = true;
    locked->lowLimit = 0;
    locked->highLimit = 100;

    ScadaObjectLoadData_t *dialog =
        object(page, QStringLiteral("OpenSetpointDialog"), ValveUid, 360, 120, 103);
    dialog->tagID_image = ValvePos;
    dialog->eventAction = EventOpenPage;
    // Names the page that the click opens, here one of type DialogPage.
    dialog->userConst1 = SetpointPage;

    ScadaObjectLoadData_t *linked = object(page, QStringLiteral("OpenDetail"), LampUid, 500, 120, 104);
    linked->eventAction = EventOpenPage;
    // The detail page has a "Back" object whose userConst1 leads here again.
    linked->userConst1 = DetailPage;
    linked->showChildAlarms = true;

    ScadaObjectLoadData_t *web = object(page, QStringLiteral("WebLink"), LampUid, 640, 120, 105);
    web->eventAction = EventWebLink;
    web->weblinkActive = true;
    web->weblink = QStringLiteral("about:blank");

    // Binds a tag to each dynamic property. The ids 5 to 17 cover one tag of each remaining type,
    // after which 2 and 3 fill the last two custom properties.
    ScadaObjectLoadData_t *everySlot = object(page, QStringLiteral("EverySlot"), PumpUid, 780, 120, 106, 2);
    everySlot->tagID_posx = 5;
    everySlot->tagID_posy = 6;
    everySlot->tagID_width = 7;
    everySlot->tagID_height = 8;
    everySlot->tagID_rotAng = 9;
    everySlot->tagID_txtColor = 10;
    everySlot->tagID_maskColor = 11;
    everySlot->tagID_maskOpac = 12;
    everySlot->tagID_cusProp1 = 13;
    everySlot->tagID_cusProp2 = 14;
    everySlot->tagID_cusProp3 = 15;
    everySlot->tagID_cusProp4 = 16;
    everySlot->tagID_cusProp5 = 17;
    everySlot->tagID_cusProp6 = 2;
    everySlot->tagID_cusProp7 = 3;
    everySlot->tagID_image = PumpRun;
    everySlot->tagID_label = TankTemp;
    everySlot->labelText = QStringLiteral("%.1f degC");

    ScadaObjectLoadData_t *tankObject = object(page, QStringLiteral("Tank1"), TankUid, 920, 100, 107);
    // The tank pictures are 96 x 128, so the default height of 96 would not fit their proportions.
    tankObject->rootData->H = 128;
    tankObject->tagID_image = TankLevel;
    // One index for each of the five tank pictures, from empty to full.
    tankObject->indexOrder = {0, 1, 2, 3, 4};

    // The component id matches none of the constants above, so the page also holds an object with
    // an unknown component. The result is not needed, as the page already holds the object.
    object(page, QStringLiteral("Unknown"), "1700000000099_Missing", 1060, 120, 108, 3);

    ScadaObjectLoadData_t *macro = object(page, QStringLiteral("Macro"), LampUid, 1160, 120, 109, 3);
    macro->tagID_image = PumpRun;
    macro->tagID_eventTarget = PumpRun;
    macro->MacroText = QStringLiteral("[w0 = s0 * 100] [E]");
    macro->eventAction = 0;

    // One text item over three lines, so that it stays within the page at any value.
    QString ids;
    // Each step adds one "id=placeholder" pair. The first has nothing in front, id 12 starts a new
    // line and the others follow after two blanks: "5=${5}  6=${6}". The second arg() fills both
    // places of %2.
    for (int id = FirstTypeTag; id <= LastTypeTag; ++id) {
        ids += QStringLiteral("%1%2=${%2}")
                   .arg(id == FirstTypeTag ? QString()
                        : id == 12         ? QStringLiteral("\n")
                                           : QStringLiteral("  "))
                   .arg(id);
    }
    // arg() replaces %1 and leaves "%.2f" alone, since a place marker is a percent sign followed
    // by a digit. The id 64000 lies one past the last tag slot, so addUnique() drops it.
    TextItemLoadData_t *values =
        text(page,
             QStringLiteral("Level ${2,%.2f} m, double #{${2}*2}  secret=${40}  lost=${41}  "
                            "never=${42}  edge=${63999}  none=${64000}\n%1")
                 .arg(ids),
             40, 240, 1200, 84);
    values->TextPixelSize = 16;

    auto *schedule = new ScheduleItemLoadData_t;
    schedule->rootData = geometry(QStringLiteral("Schedule"), 40, 340, 96, 96, 1, 2);
    schedule->rootData->scadaItemType = SCADA_ITEM_OBJECT;
    schedule->tagIds = {ScheduleL1, ScheduleL2};
    page->scheduleItems.append(schedule);

    RealTimeChartItemLoadData_t *tankChart =
        chart(page, QStringLiteral("Tank 1"), 0, 0, 160, 340, {TankLevel, TankTemp});
    // Smaller than the default of 560 x 300: the chart now ends at x 700 and y 580, clear of the
    // text at 740 and the table at 600.
    tankChart->rootData->W = 540;
    tankChart->rootData->H = 240;

    auto *dbq = new DbQueryTextItemLoadData_t;
    dbq->rootData = geometry(QStringLiteral("HourAverage"), 740, 340, 300, 40, 1, 3);
    dbq->rootData->scadaItemType = SCADA_ITEM_CHART;
    dbq->bgColor = QStringLiteral("-1");
    dbq->txtColor = QStringLiteral("#e0e0e0");
    dbq->labelText = QStringLiteral("Level, last hour: %.2f m");
    dbq->labelStyleSheet = QStringLiteral("font: 16px \"Arial\";");
    dbq->txtPixelSize = 16;
    // The tag for the hourly value; tagsUsedBy() picks it up from here, as the label text names no
    // tag id.
    dbq->reportTag = TankLevel;
    dbq->reportType = 21;
    dbq->reportUnit = 1;
    dbq->timeFactor = 60;
    dbq->updateInterval = 1;
    page->dbqTextItems.append(dbq);

    // The bottom 60 units stay free: the scrolling band runs there.
    TableItemLoadData_t *values2 = table(page, 40, 600);
    // Item height and table height are changed together, so the table ends at y 740, level with
    // the web frame beside it.
    values2->rootData->H = 140;
    values2->TableHeight = 140;
    gauge(page, TankTemp, 1020, 340);
    image(page, QStringLiteral("images/logo.png"), 1100, 20, 160, 64);
    image(page, QStringLiteral("images/photo.png"), 740, 390, 240, 150, 2);

    auto *webFrame = new WebFrameItemLoadData_t;
    webFrame->rootData = geometry(QStringLiteral("Web"), 680, 590, 300, 150, 1, 1);
    webFrame->rootData->scadaItemType = SCADA_ITEM_WEB_FRAME;
    // No link of its own: the frame shows the client's default web address.
    webFrame->Weblink = QString();
    page->webFrameItems.append(webFrame);

    // The list with DetailPage names the page of type LinkedPage that this one opens; the setpoint
    // page, a dialog, is not in it. The tag list stays empty until pages() fills it.
    return Page{OverviewPage, s.relativePath, page, {}, {DetailPage}, false, false};
}

Page trends()
{
    ScaFileData *page =
        newPage(TrendsPage, QStringLiteral("Plant/Trends"), QStringLiteral("trends.sca"), TabPage);
    // Two bar charts side by side; below them the pie, the placeholder and the gauge;
    // the table in the last row. Nothing overlaps.
    auto place = [](RealTimeChartItemLoadData_t *c, int w, int h) {
        c->rootData->W = w;
        c->rootData->H = h;
    };
    place(chart(page, QStringLiteral("Vertical bars"), 1, 0, 20, 20, {TankLevel, TankTemp, ValvePos}), 600,
          260);
    place(chart(page, QStringLiteral("Horizontal bars"), 1, 1, 660, 20, {TankLevel, TankTemp, ValvePos}), 600,
          260);
    place(chart(page, QStringLiteral("Pie"), 2, 0, 20, 300, {ValvePos, 5, 11}), 420, 260);
    RealTimeChartItemLoadData_t *placeholder =
        chart(page, QStringLiteral("Placeholder"), 1, 0, 460, 300, {6});
    place(placeholder, 420, 260);
    // Set on this chart alone; the others keep the default view type.
    placeholder->ChartViewType = 1;
    gauge(page, TankTemp, 960, 320);
    table(page, 20, 580);
    return Page{TrendsPage, page->sceneData.relativePath, page, {}, {}, false, false};
}

Page setpointDialog()
{
    // Needs a size of its own because it is a small dialog. The object ends at y 196 and its label
    // starts at 200, so both fit into the height of 280.
    ScaFileData *page = newPage(SetpointPage, QStringLiteral("Plant/Setpoint"),
                                QStringLiteral("setpoint.sca"), DialogPage, 400, 280);
    text(page, QStringLiteral("Setpoint ${30,%.1f} m"), 20, 20, 360, 40);
    ScadaObjectLoadData_t *set = object(page, QStringLiteral("SetValue"), LampUid, 150, 100, 301);
    set->tagID_eventTarget = Setpoint;
    set->tagID_label = Setpoint;
    set->eventAction = EventValueDialog;
    set->labelText = QStringLiteral("%.1f");
    set->lofy = LabelBelow;
    return Page{SetpointPage, page->sceneData.relativePath, page, {}, {}, false, false};
}

Page detail()
{
    ScaFileData *page =
        newPage(DetailPage, QStringLiteral("Plant/Tank detail"), QStringLiteral("detail.sca"), LinkedPage);
    // Shows the valve's picture and position although it is named after the tank; the tank level
    // appears in the label.
    ScadaObjectLoadData_t *tank = object(page, QStringLiteral("Tank1"), ValveUid, 40, 40, 401);
    tank->tagID_image = ValvePos;
    tank->tagID_label = TankLevel;
    tank->labelText = QStringLiteral("%.2f m");
    tank->lofy = LabelBelow;
    text(page, QStringLiteral("Level ${2,%.2f} m, temperature ${3,%.1f} degC"), 180, 60, 600, 40);
    ScadaObjectLoadData_t *back = object(page, QStringLiteral("Back"), LampUid, 240, 200, 402);
    back->eventAction = EventOpenPage;
    back->userConst1 = OverviewPage;
    // A label left of its object: negative offsets.
    back->tagID_label = TankTemp;
    back->labelText = QStringLiteral("Tank %.1f degC");
    // Counted from the object's corner at (240, 200), this puts the label at x 50 and y 230.
    back->lofx = -190;
    back->lofy = 30;
    return Page{DetailPage, page->sceneData.relativePath, page, {}, {}, false, false};
}

Page restricted()
{
    ScaFileData *page = newPage(RestrictedPage, QStringLiteral("Admin/Restricted"),
                                QStringLiteral("restricted.sca"), TabPage);
    // The bit is in neither the operator's rights (0x3) nor the viewer's (0x1), so both lack this
    // page. The tag in its text needs yet another bit, 0x8, so the right to the page does not
    // bring the right to the value.
    page->sceneData.pageAccessRights = 0x4;
    text(page, QStringLiteral("Only for users with right 0x4. Secret ${40,%.0f}"), 40, 40, 600, 40);
    return Page{RestrictedPage, page->sceneData.relativePath, page, {}, {}, false, false};
}

// Wraps a position and its properties as a GeoJSON Feature. GeoJSON puts the longitude first, the
// reverse of the order in the map page's geoCenterPos.
QJsonObject point(double longitude, double latitude, const QJsonObject &properties)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("Feature")},
                       {QStringLiteral("geometry"),
                        QJsonObject{{QStringLiteral("type"), QStringLiteral("Point")},
                                    {QStringLiteral("coordinates"), QJsonArray{longitude, latitude}}}},
                       {QStringLiteral("properties"), properties}};
}

// The map page's GeoJSON as the client reads it: a FeatureCollection with two
// stations (live info texts, alarm icons, links to pages; one icon is only on
// the server) and the plant area drawn as a polygon.
QString mapData()
{
    // arg() fills the numbered markers and leaves "%.1f" in place, so the result reads "${2,%.1f}"
    // and "${3,%.1f}", with a link to "page:2". The ids come from the enum, which keeps the text
    // right if a tag is renumbered.
    const QString tankInfo =
        QStringLiteral("<b>Tank 1</b><br>Level ${%1,%.1f} m\nTemperature <i>${%2,%.1f} degC</i>"
                       "<br><a href=\"page:%3\">Trends</a>")
            .arg(TankLevel)
            .arg(TankTemp)
            .arg(TrendsPage);
    // The link is a page id written as text, not as a JSON number.
    const QJsonObject tankFarm{{QStringLiteral("id"), QStringLiteral("tankfarm")},
                               {QStringLiteral("title"), QStringLiteral("Tank farm")},
                               {QStringLiteral("icon"), QStringLiteral("__Tanks.png")},
                               {QStringLiteral("link"), QString::number(OverviewPage)},
                               {QStringLiteral("showwin"), true},
                               {QStringLiteral("showalarms"), true},
                               {QStringLiteral("showgopage"), true},
                               {QStringLiteral("infocontent"), tankInfo}};
    const QJsonObject pumpStation{
        {QStringLiteral("id"), QStringLiteral("pumpstation")},
        {QStringLiteral("title"), QStringLiteral("Pump station")},
        {QStringLiteral("icon"), QStringLiteral("__Pumps.png")},
        {QStringLiteral("link"), QString::number(DetailPage)},
        {QStringLiteral("showwin"), false},
        {QStringLiteral("showalarms"), true},
        {QStringLiteral("showgopage"), true},
        {QStringLiteral("infocontent"), QStringLiteral("Valve ${%1,%.0f} %").arg(ValvePos)}};
    // The first corner is repeated at the end because a GeoJSON ring has to be closed, so four
    // corners take five points. The tank farm at (13.405, 52.52) lies in the middle of this area,
    // and the pump station lies outside it.
    const QJsonArray area{QJsonArray{13.39, 52.51}, QJsonArray{13.42, 52.51}, QJsonArray{13.42, 52.53},
                          QJsonArray{13.39, 52.53}, QJsonArray{13.39, 52.51}};
    // Written out in full because point() can only make a Feature with a Point geometry.
    const QJsonObject plantArea{
        {QStringLiteral("type"), QStringLiteral("Feature")},
        {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("type"), QStringLiteral("Polygon")},
                                                 {QStringLiteral("coordinates"), QJsonArray{area}}}},
        {QStringLiteral("properties"), QJsonObject{{QStringLiteral("fill"), QStringLiteral("#4fc3f7")},
                                                   {QStringLiteral("name"), QStringLiteral("Plant area")}}}};
    const QJsonObject collection{
        {QStringLiteral("type"), QStringLiteral("FeatureCollection")},
        {QStringLiteral("features"),
         QJsonArray{point(13.405, 52.52, tankFarm), point(13.44, 52.50, pumpStation), plantArea}}};
    // QJsonObject keeps its keys sorted, so the text does not depend on the order in which they
    // are given above.
    return QString::fromUtf8(QJsonDocument(collection).toJson(QJsonDocument::Compact));
}

Page map()
{
    ScaFileData *page = newPage(MapPage, QStringLiteral("Plant/Map"), QStringLiteral("map.sca"), TabPage);
    SceneLoadData_t &s = page->sceneData;
    s.geoView = true;
    // Latitude first, then longitude, the opposite of the coordinates in geoData. The position is
    // that of the tank farm.
    s.geoCenterPos = QStringLiteral("52.52,13.405,12");
    s.geoData = mapData();
    s.markerCategories = QStringLiteral("Tanks");
    return Page{MapPage, s.relativePath, page, {}, {}, false, false};
}

// The one page with the first of the two closing flags of Page set; the second flag is set for the
// legacy page alone.
Page late()
{
    ScaFileData *page = newPage(LatePage, QStringLiteral("Plant/Late"), QStringLiteral("late.sca"), TabPage);
    page->sceneData.pageIcon = QStringLiteral("images/icon_late.png");
    page->sceneData.pageBgImage = QStringLiteral("images/bg_late.png");
    text(page, QStringLiteral("This page arrived on request. Valve ${4,%.0f} %"), 40, 40, 600, 40);
    return Page{LatePage, page->sceneData.relativePath, page, {}, {}, true, false};
}

// Holds a chart, a table and a text because these are the item types that rewrite() changes in the
// legacy form. An item of another type would pass through it without a legacy rule of its own.
Page legacy()
{
    ScaFileData *page =
        newPage(LegacyPage, QStringLiteral("Plant/Legacy"), QStringLiteral("legacy.sca"), TabPage);
    chart(page, QStringLiteral("Old chart"), 0, 0, 20, 20, {TankLevel, ValvePos});
    TableItemLoadData_t *old = table(page, 20, 360);
    // With the table width of 600, the legacy form turns these into 300, 150 and 150.
    old->columnWidths = {0.5, 0.25, 0.25};
    // The size is 0 x 0 because the legacy form leaves out a text item's width and height anyway.
    text(page, QStringLiteral("Old text item ${2,%.1f}"), 660, 40, 0, 0);
    return Page{LegacyPage, page->sceneData.relativePath, page, {}, {}, false, true};
}

// Keeps the list free of duplicates and of ids that are no tag slot: accepted are 0 to 63999, so
// -1 and 64000 are both ignored. Callers can pass unset slots without a test of their own.
void addUnique(QList<int> &list, int id)
{
    if (id >= 0 && id <= Edge && !list.contains(id)) {
        list.append(id);
    }
}

// Tags named by "${id...}" placeholders in a text; ids past the last slot name no tag.
void addPlaceholderTags(QList<int> &list, const QString &text)
{
    // Captures up to six digits after "${", whatever follows them, so "${2}" and "${2,%.1f}" both
    // give 2. Six digits always fit an int, and addUnique() then sorts out numbers that are too
    // large. The expression is static so that it is compiled once.
    static const QRegularExpression placeholder(QStringLiteral("\\$\\{(\\d{1,6})"));
    QRegularExpressionMatchIterator it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        addUnique(list, it.next().captured(1).toInt());
    }
}

} // namespace

// Collects tag ids in two ways: from the id fields of the items and from placeholders inside
// texts. A new item type with a tag, or a new tag field, must be added here, or its tag will be
// missing from the page's list.
QList<int> tagsUsedBy(const ScaFileData &page)
{
    QList<int> ids;
    for (const ScadaObjectLoadData_t *o : page.scadaObjects) {
        for (int id :
             {o->tagID_image, o->tagID_label, o->tagID_posx, o->tagID_posy, o->tagID_width, o->tagID_height,
              o->tagID_rotAng, o->tagID_txtColor, o->tagID_maskColor, o->tagID_maskOpac, o->tagID_cusProp1,
              o->tagID_cusProp2, o->tagID_cusProp3, o->tagID_cusProp4, o->tagID_cusProp5, o->tagID_cusProp6,
              o->tagID_cusProp7, o->tagID_eventTarget}) {
            addUnique(ids, id);
        }
        // The tooltip is searched but not the label text: a label such as "%.1f m" names no id and
        // gets its value through tagID_label, which is covered above.
        addPlaceholderTags(ids, o->Tooltip);
    }
    for (const TextItemLoadData_t *t : page.textItems) {
        addPlaceholderTags(ids, t->ItemText);
    }
    for (const TableItemLoadData_t *t : page.tableItems) {
        for (const QList<TableCellData> &row : t->rows) {
            for (const TableCellData &c : row) {
                addPlaceholderTags(ids, c.text);
            }
        }
    }
    for (const ScheduleItemLoadData_t *s : page.scheduleItems) {
        for (int id : s->tagIds) {
            addUnique(ids, id);
        }
    }
    for (const RealTimeChartItemLoadData_t *c : page.chartItems) {
        for (const ChartLineData &line : c->lines) {
            addUnique(ids, line.tagId);
        }
    }
    for (const DbQueryTextItemLoadData_t *d : page.dbqTextItems) {
        addUnique(ids, d->reportTag);
    }
    for (const GaugeItemLoadData_t *g : page.gaugeItems) {
        addUnique(ids, g->TagId);
        addPlaceholderTags(ids, g->Tooltip);
    }
    for (const ScrollingText &s : page.sceneData.scrollingTexts) {
        addUnique(ids, s.tagId);
    }
    // The ids arrive in the order of the item lists; sorting makes the result independent of it.
    // On the legacy page the finds give 2, 3 and 4, although tag 2 occurs several times.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Each call builds new pages, so two lists never share page data and each needs its own release().
QList<Page> pages()
{
    QList<Page> all = {overview(),   trends(), setpointDialog(), detail(),
                       restricted(), map(),    late(),           legacy()};
    // Goes by reference, since a copy would take the tag list with it and leave the entry in the
    // list empty.
    for (Page &p : all) {
        p.tagIdsInUse = tagsUsedBy(*p.data);
    }
    return all;
}

// Builds the normal pages and changes them: the legacy page is removed and the trends page gets a
// new name.
QList<Page> variantPages()
{
    QList<Page> all = pages();
    // Runs backwards so that removing an entry does not shift the ones still to be visited.
    for (int i = all.size() - 1; i >= 0; --i) {
        Page &p = all[i];
        if (p.id == LegacyPage) {
            // The copy in the temporary list shares the data pointer, so releasing it frees the
            // page itself. The entry in the full list then still holds the old pointer, which is
            // why it must be removed at once, before anything reads it.
            QList<Page> gone{p};
            release(gone);
            all.removeAt(i);
        } else if (p.id == TrendsPage) {
            // Changes the display name alone. Id, file name and path stay, so links to the page by
            // its id still hold.
            p.data->sceneData.pageName = QStringLiteral("Plant/Trend curves");
        }
    }
    return all;
}

// Frees the page data but leaves the entries in the list. The item records go first, while the
// page that lists them still exists.
void release(QList<Page> &pages)
{
    for (Page &p : pages) {
        if (p.data) {
            p.data->deleteAllItemRecords();
            delete p.data;
            // A second call on the same list skips this page. Other copies of the Page keep the
            // old pointer and must not be used any more.
            p.data = nullptr;
        }
    }
}

// Copies the XML token by token and steps in at a few elements. Two changes apply in both forms:
// an empty web frame link is left out, and marked table cells become plain text. The legacy form
// also drops the table and text sizes, shortens chart tags, makes column widths absolute and adds
// a note.
QByteArray rewrite(const QByteArray &pageFile, bool legacyForm)
{
    // A streaming copy keeps the writer's element and attribute order, so the output is
    // the same on every run.
    QXmlStreamReader in(pageFile);
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    // Type of the current item, known only once its ItemType text has been read. The rules below
    // that test it therefore work only for elements that come after ItemType within the item.
    QString itemType;
    // Name of the element started last. An end tag does not reset it, so it is meant for the text
    // that directly follows a start tag.
    QString element;
    // Filled from TableWidth in the legacy form and kept until the next one is read. TableWidth
    // has to come before the columns; while this is 0 they keep their fractions.
    double tableWidth = 0;
    int skipDepth = 0; // > 0 while inside an element that is left out
    while (!in.atEnd()) {
        in.readNext();
        // Leaves out a whole element with its children. The depth starts at 1 for the element
        // itself, each nested start adds 1 and each end takes 1 off, so it returns to 0 at the
        // element's own end tag. That end tag is swallowed too, as the writer never opened the
        // element.
        if (skipDepth > 0) {
            if (in.isStartElement()) {
                ++skipDepth;
            } else if (in.isEndElement()) {
                --skipDepth;
            }
            continue;
        }
        switch (in.tokenType()) {
        case QXmlStreamReader::StartDocument:
            xml.writeStartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            xml.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement: {
            element = in.name().toString();
            // Forgets the type of the item before, so that its rules do not reach into the first
            // elements of this one.
            if (element == QLatin1String("Item")) {
                itemType.clear();
            }
            QXmlStreamAttributes attributes = in.attributes();
            if (legacyForm && itemType == QLatin1String("TableItem") &&
                (element == QLatin1String("TableWidth") || element == QLatin1String("TableHeight"))) {
                // Both sizes are dropped from the output, but the width is read first because the
                // columns need it. Either call moves the reader to the element's end tag, so the
                // copy goes on behind it.
                if (element == QLatin1String("TableWidth")) {
                    tableWidth = in.readElementText().toDouble();
                } else {
                    in.skipCurrentElement();
                }
                break;
            }
            if (itemType == QLatin1String("WebFrameItem") && element == QLatin1String("Weblink")) {
                // A frame without a link of its own names none, so a client shows its
                // default web address there.
                const QString link = in.readElementText();
                // readElementText() has moved the reader to the end tag, where qualifiedName()
                // still gives the same name. The end tag is used up by this, so writeTextElement()
                // has to write the complete element.
                if (!link.isEmpty())
                    xml.writeTextElement(in.qualifiedName().toString(), link);
                break;
            }
            if (legacyForm && itemType == QLatin1String("TextItem") &&
                (element == QLatin1String("Width") || element == QLatin1String("Height"))) {
                skipDepth = 1;
                break;
            }
            if (legacyForm && itemType == QLatin1String("RTChartItem") &&
                element == QLatin1String("TagData")) {
                // Turns an element with attributes into a simple one: TagData with Tag="2" becomes
                // a Tag element with the text 2. Its other attributes, such as a colour, and any
                // children are lost.
                xml.writeTextElement(QStringLiteral("Tag"),
                                     attributes.value(QLatin1String("Tag")).toString());
                skipDepth = 1;
                break;
            }
            // Converts each attribute of the column as a number, so 0.25 in a table of width 600
            // becomes 150. An attribute that is not a number would turn into 0.
            if (legacyForm && element == QLatin1String("Column") && tableWidth > 0) {
                QXmlStreamAttributes absolute;
                for (const QXmlStreamAttribute &a : attributes) {
                    absolute.append(a.qualifiedName().toString(),
                                    QString::number(a.value().toDouble() * tableWidth));
                }
                attributes = absolute;
            }
            // Opens the element without closing it; the matching end tag arrives later as a token
            // of its own and closes it, which keeps the nesting equal to the input.
            xml.writeStartElement(in.qualifiedName().toString());
            xml.writeAttributes(attributes);
            // Written right after the start tag, so the note becomes the first child of
            // PageProperties. The prefixed names are passed as whole strings, and the writer
            // copies them without adding a namespace declaration. Text on both sides of the inner
            // element makes this mixed content.
            if (legacyForm && element == QLatin1String("PageProperties")) {
                // The older editor kept notes of its own under a prefix it never declared.
                xml.writeStartElement(QStringLiteral("ed:Note"));
                xml.writeAttribute(QStringLiteral("ed:by"), QStringLiteral("editor 2.3"));
                xml.writeCharacters(QStringLiteral("Kept "));
                xml.writeTextElement(QStringLiteral("ed:Em"), QStringLiteral("as drawn"));
                xml.writeCharacters(QStringLiteral(" in 2009"));
                xml.writeEndElement();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            xml.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // The writer indents the output itself, so the line breaks and blanks of the input
            // would add up with its own. A text of nothing but blanks is dropped as well.
            if (in.isWhitespace()) {
                break;
            }
            // Remembers the type for the rules above; the text itself is still copied below.
            if (element == QLatin1String("ItemType")) {
                itemType = in.text().toString();
            }
            // CDATA stays CDATA, and other text is escaped again by the writer, since the reader
            // has already resolved its entities.
            if (in.isCDATA()) {
                TableCellData cell;
                // The text is tested only after the JSON was parsed successfully. The marker is 7
                // characters long, one control character and "plain:", and mid() cuts off just
                // that: what remains is "Level ${2,%.1f} m". The cell's other settings are not
                // carried over.
                if (element == QLatin1String("CellText") && cell.fromJsonString(in.text().toString()) &&
                    cell.text.startsWith(QLatin1String(PlainCellMarker))) {
                    // A cell in the plain-text form: its text with no JSON around it.
                    xml.writeCDATA(cell.text.mid(int(qstrlen(PlainCellMarker))));
                } else {
                    // Other CDATA, including cells without the marker, keeps its content
                    // unchanged.
                    xml.writeCDATA(in.text().toString());
                }
            } else {
                xml.writeCharacters(in.text().toString());
            }
            break;
        // Comments, processing instructions and a document type are not copied.
        default:
            break;
        }
    }
    // If the input is not well-formed, the output would break off in the middle, so the caller
    // gets the input back unchanged and not a partial file.
    return in.hasError() ? pageFile : out;
}

} // namespace DemoPages
