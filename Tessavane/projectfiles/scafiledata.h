#ifndef SCAFILEDATA_H
#define SCAFILEDATA_H

#include "projectfiles/components/imagedata.h"
#include "projectfiles/tablecelldata.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

// The page model: one operator page in memory as the page file reader fills it
// and the page file writer writes it. Plain records; fields are named after the
// page-file element or attribute that fills them.

// Item kind kept in every geometry record. 4 is not used.
enum ScadaItemType : int
{
    SCADA_ITEM_NONE = 0,
    SCADA_ITEM_OBJECT = 1,       // process object; also a schedule object as read from a file
    SCADA_ITEM_TEXT = 2,         // text item
    SCADA_ITEM_SCHEDULE = 3,     // the kind a schedule item builds its object base with
    SCADA_ITEM_CHART = 5,        // chart; also a database-query text as read from a file
    SCADA_ITEM_DBQUERY_TEXT = 6, // set by the database-query text item when it is built
    SCADA_ITEM_TABLE = 7,
    SCADA_ITEM_IMAGE = 8,
    SCADA_ITEM_WEB_FRAME = 9,
    SCADA_ITEM_GAUGE = 10,
};

// The address a web frame loads when its page file names none (a deployment setting).
QString defaultWebLink();
void setDefaultWebLink(const QString &link);

// Geometry record at the head of every item's load data: all numbers 0, flags
// false, kind none until the reader fills it.
struct RootScadaData
{
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    int ZVAL = 0;
    int GZVAL = 0;
    int Rot = 0; // as written in the file; text, chart and query-text items multiply it by 90
    bool HFlip = false;
    bool VFlip = false;
    quint64 GroupId = 0;
    quint64 LayerId = 0;
    QString Name;
    ScadaItemType scadaItemType = SCADA_ITEM_NONE;
};

struct LayerData
{
    QString name;
    quint64 id = 0;
    bool visible = false;
    int minZoom = 0; // percent; -1 = no limit
    int maxZoom = 0;
};

struct ScrollingText
{
    int tagId = 0; // -1: text shown as is; otherwise a printf format for the tag's value
    QString text;
};

struct SceneLoadData_t
{
    QString pageName;
    QString fileName;
    QString relativePath;
    int pageID = 0;
    QSize pageGeometry; // invalid (-1 by -1) until set
    QString pageBgImage;
    QString pageIcon;
    int pageType = 0;
    bool geoView = false;
    QString geoData;
    QString markerCategories;
    QString geoCenterPos; // latitude,longitude,zoom
    bool customPageSize = false;
    bool addScrollingText = false;
    qint64 pageAccessRights = 0;
    qint64 pageAccessRights2 = 0;
    int scaleToWindow = 0;
    QList<ScrollingText> scrollingTexts;
};

struct ScadaObjectLoadData_t
{
    RootScadaData *rootData = nullptr;
    int Type = 0;
    int Uid = 0;
    int tagID_image = -1;
    int tagID_label = -1;
    int tagID_posx = -1;
    int tagID_posy = -1;
    int tagID_width = -1;
    int tagID_height = -1;
    int tagID_rotAng = -1;
    int tagID_txtColor = -1;
    int tagID_maskColor = -1;
    int tagID_maskOpac = -1;
    int tagID_cusProp1 = -1;
    int tagID_cusProp2 = -1;
    int tagID_cusProp3 = -1;
    int tagID_cusProp4 = -1;
    int tagID_cusProp5 = -1;
    int tagID_cusProp6 = -1;
    int tagID_cusProp7 = -1;
    int tagID_eventTarget = -1;
    int eventType = 0;
    int eventAction = 0;
    int lofx = 0;
    int lofy = 0;
    QString labelText = QStringLiteral("%.3f");
    QString labelStyleSheet = QStringLiteral("font: 22px \"Arial\";");
    int userConst1 = 0;
    int userConst2 = 0;
    bool showChildAlarms = true;
    QString componentCategory; // set by the page runtime from the component store
    QString MacroText;
    QString Tooltip;
    bool weblinkActive = false;
    QString weblink;
    bool limitsActive = false;
    float lowLimit = 0;
    float highLimit = 0;
    QList<ImageData *> images; // the component's images; owned by the component store
    QString componentUid;
    QList<int> indexOrder;
};

struct TextItemLoadData_t
{
    RootScadaData *rootData = nullptr;
    QString ItemText;
    QString TextColor;
    QString BgColor;
    QString SvgElement;
    int Alignment = 0;
    int TextPixelSize = 0;
    QString Family;
    bool IsBold = false;
    bool IsItalic = false;
    bool IsUnderlined = false;
    bool DrawPaper = false;
};

struct ScheduleItemLoadData_t
{
    RootScadaData *rootData = nullptr;
    QList<int> tagIds;
};

struct ChartLineData
{
    int tagId = -1;
    QString lineColor;
    int lineStyle = 0;
};

struct RealTimeChartItemLoadData_t
{
    RootScadaData *rootData = nullptr;
    QList<ChartLineData> lines;
    QString BgColor;
    QString TxtColor;
    QString PaColor;
    QString ChartTitle;
    int ChartViewType = 0;
    int ChartType = 0;
    int ChartOrientation = 0;
    int LegendAlignment = 0;
    bool ShowDescription = false;
    bool IsAnimated = false;
    bool ShowLegend = false;
    bool FollowLastVal = false;
    bool RescaleValAxis = false;
    int ShowLastSeconds = 0;
    int UpperLimit = 0;
    int LowerLimit = 0;
    int LegendFontSize = 0;
    int AxisFontSize = 0;
};

struct DbQueryTextItemLoadData_t
{
    RootScadaData *rootData = nullptr;
    QString bgColor;
    QString txtColor;
    QString labelText;
    QString labelStyleSheet;
    int lofx = 0;
    int lofy = 0;
    int txtPixelSize = 0;
    int reportUnit = 0;
    int reportType = 0;
    int timeFactor = 0;
    int updateInterval = 0; // minutes
    int reportTag = 0;      // -1 = none
};

struct TableItemLoadData_t
{
    RootScadaData *rootData = nullptr;
    QList<QList<TableCellData>> rows;
    int TableWidth = 0;
    int TableHeight = 0;
    QString StyleSheet;
    QList<double> columnWidths; // each column's share of TableWidth
};

struct GaugeItemLoadData_t
{
    RootScadaData *rootData = nullptr;
    int GaugeStyle = 0;
    double MaxValue = 0;
    double MinValue = 0;
    int Precision = 0;
    int PrecisionNumeric = 0;
    QString Tooltip;
    QString Units;
    QString Label;
    int Steps = 0;
    double StartAngle = 0;
    double EndAngle = 0;
    double Threshold = 0;
    bool ThresholdEnabled = false;
    bool NumericIndicatorEnabled = false;
    QColor Foreground;
    QBrush backgroundBrush; // set by the gauge item when it is built
    QColor Background1 = QColor(0x78, 0x78, 0x78);
    QColor Background2 = QColor(0x04, 0x04, 0x04);
    QColor LedColor = QColor(0xFF, 0xFF, 0xFF);
    QColor LedGlowColor = QColor(0x00, 0x00, 0xFF);
    int TagId = -1;
};

struct ImageItemLoadData_t
{
    RootScadaData *rootData = nullptr;
    QString ImageFile; // relative to the project folder
};

struct WebFrameItemLoadData_t
{
    RootScadaData *rootData = nullptr;
    QString Weblink = defaultWebLink();
};

// One page. Owns its lists but none of the load-data records in them: the page
// runtime deletes the records after it has destroyed the items built on them.
class ScaFileData
{
public:
    ScaFileData();
    ~ScaFileData();

    // Deletes the process-object records (not their geometry records, not the
    // component images they share) and empties the list.
    void erase();
    // Empties the process-object list without deleting its records.
    void clear();
    // The first process object with the given uid, or null.
    ScadaObjectLoadData_t *getBlock(int uid) const;

    // Deletes every load-data record of every kind together with its geometry
    // record and empties the lists. For owners that built no page items on the
    // records (tools, the editor side, tests); the page runtime must not call it.
    void deleteAllItemRecords();

    QList<ScadaObjectLoadData_t *> scadaObjects;
    QList<TextItemLoadData_t *> textItems;
    QList<ScheduleItemLoadData_t *> scheduleItems;
    QList<RealTimeChartItemLoadData_t *> chartItems;
    QList<DbQueryTextItemLoadData_t *> dbqTextItems;
    QList<TableItemLoadData_t *> tableItems;
    QList<GaugeItemLoadData_t *> gaugeItems;
    QList<ImageItemLoadData_t *> imageItems;
    QList<WebFrameItemLoadData_t *> webFrameItems;
    QList<int> tagIdsInUse;   // tagID_label of every process object, in file order
    QList<int> linkedPageIds; // filled by the page store
    QList<int> layerIds;      // parallel to layers
    QList<LayerData> layers;
    bool ownAlarm = false;
    bool linkedAlarm = false;
    SceneLoadData_t sceneData;
};

#endif // SCAFILEDATA_H
