#pragma once

#include "pages/items/rootitem.h"

#include "QorvexApi/user/taglog.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

class Comm;
class StaleLookItem;
class ScadaScene;
class TrendDecodeJob;
struct TrendDecodeResult;

// The bar, pie and line chart page item drawn with Qt Charts. Bars and slices
// follow the live values of the record's tags every second; the line variant
// shows the logged history of one trend request. A preview item (view type
// not 0) opens a full copy of itself in a detach window when pressed.
class QGraphicsSimpleTextItem;

class QtChartItem : public QtCharts::QChart, public RootItem
{
    Q_OBJECT
public:
    enum
    {
        Type = QGraphicsItem::UserType + 13
    };
    static constexpr int LiveIntervalMs = 1000;
    static constexpr int TrendPollIntervalMs = 1000;
    // The page file's default: legend on the right.
    static constexpr Qt::Alignment DefaultLegendAlignment = Qt::AlignRight;
    // Qt's pie size: the share of the plot area's shorter side the pie spans.
    static constexpr qreal DefaultPieSize = 0.7;

    QtChartItem(ScadaScene *scene, RealTimeChartItemLoadData_t *record);
    ~QtChartItem() override;

    int type() const override { return Type; }
    using QGraphicsItem::data;
    RealTimeChartItemLoadData_t *data() const { return m_record; }
    void setdata(RealTimeChartItemLoadData_t *record) { m_record = record; }
    void setIsReplica(bool replica) { m_replica = replica; }
    bool isReplica() const { return m_replica; }

    // Reads every line's tag once so the client polls them; values dropped.
    void scadaobj_update();
    // Bars and slices follow their tags only while the page is shown.
    void setShown(bool shown);

    void createChartWidget();
    void createBarChartWidget();
    void createPieChartWidget();
    void createLineChartWidget();
    QString getTagDisplayString(int tagId) const;
    static QPair<QVector<double>, QVector<double>> logsToXY(const QList<TagLog> &logs);
    // A line's points of logged samples: times in ms and values; none of no samples.
    static QVector<QPointF> linePointsOf(const QList<TagLog> &logs);
    QString colorOfTag(int tagId) const;
    bool isDataInsideOfRange(double min, double max) const;
    // The side a stored legend alignment puts the legend on.
    static Qt::Alignment legendAlignment(int stored);

    QtCharts::QAbstractSeries *currentSeries() const { return m_currentSeries; }
    QtCharts::QBarSeries *barSeries() const { return m_barSeries; }
    QtCharts::QHorizontalBarSeries *horizontalBarSeries() const { return m_hBarSeries; }
    QtCharts::QPieSeries *pieSeries() const { return m_pieSeries; }
    const QList<QtCharts::QLineSeries *> &lineSeries() const { return m_lineSeries; }
    qint64 transactionNo() const { return m_transactionNo; }
    double margin() const { return m_margin; }
    QPair<double, double> loadedRange() const { return {m_loadedStart, m_loadedEnd}; }
    bool isTrendPolling() const { return m_trendTimer.isActive(); }
    // A text over the plot area saying why the chart lacks what it asked for
    // (a refused or cut trend answer); empty when there is none.
    QString notice() const;
    // A taken trend answer is being decoded and is not drawn yet.
    bool isDecodingTrend() const;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void onClicked() {}
    void detachChart();
    void addNewGraphData();
    QPair<double, double> plotTrendData(int tagId, const QList<TagLog> &logs);
    QPair<double, double> plotTrendData(int tagId, const QList<TagLog> &logs, QtCharts::QLineSeries *&series);
    // As plotTrendData, with the tag's points made where its answer was decoded (linePointsOf).
    QPair<double, double> plotLine(int tagId, QVector<QPointF> points, QtCharts::QLineSeries *&series);
    // Decodes one joined trend answer into the margin and the decoded trend, off the GUI
    // thread from the trend as it stands; applyTrend() takes the result.
    void parseTrendData(QByteArray *data);
    void pollTrendData();

signals:
    // A detach window was opened with a replica of this chart.
    void detached(QWidget *window);

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void init();
    void applyCommonLook(bool allAnimations);
    // Lays a pie's legend beside it out as wide as its labels need (within bounds).
    void fitSideLegend();
    void changeSeries(QtCharts::QAbstractSeries *series);
    void attachBarAxes(QtCharts::QAbstractBarSeries *series, bool applyFonts);
    QtCharts::QAbstractBarSeries *orientationSeries() const;
    // NaN for a tag without a number; 0 for one still without a value.
    double readTagValue(int tagId) const;
    // The tag's no-value text when the value is no number, else a null text.
    static QString noValueText(int tagId, double value);
    QString barLabel(int tagId, double value) const;
    void requestTrend(qint64 startMs, qint64 endMs);
    TrendDecodeJob *decoder();
    void applyTrend(const TrendDecodeResult &result);
    void setNotice(const QString &text);
    QColor textColor() const;

    RealTimeChartItemLoadData_t *m_record;
    ScadaScene *m_scene;
    bool m_fittingLegend = false;
    QPointer<QtCharts::QBarSeries> m_barSeries;
    QPointer<QtCharts::QHorizontalBarSeries> m_hBarSeries;
    QPointer<QtCharts::QPieSeries> m_pieSeries;
    QPointer<QtCharts::QAbstractSeries> m_currentSeries;
    QList<int> m_plottedTags;
    QList<QtCharts::QLineSeries *> m_lineSeries;
    QList<int> m_plottedTags2;
    QList<qint64> m_lastTimes;
    QHash<int, QList<TagLog>> m_trend;
    qint64 m_transactionNo = 0;
    double m_margin = 600;
    int m_showLastSeconds = 0;
    QList<int> m_lineTags;
    QPointer<QtCharts::QDateTimeAxis> m_timeAxis;
    QPointer<QtCharts::QValueAxis> m_valueAxis;
    QPointer<QtCharts::QBarCategoryAxis> m_categoryAxis;
    double m_loadedStart = 0;
    double m_loadedEnd = 0;
    QTimer m_trendTimer;
    QTimer m_liveTimer;
    bool m_replica = false;
    QPointer<Comm> m_trendComm; // where the trend request's slot waits
    StaleLookItem *m_staleLook = nullptr;
    QGraphicsSimpleTextItem *m_notice = nullptr;
    TrendDecodeJob *m_decoder = nullptr; // a child, made with the first answer
};
