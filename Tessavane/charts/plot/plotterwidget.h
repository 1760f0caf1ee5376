#pragma once

#include "plottrace.h"
#include "plottypes.h"

#include "QorvexApi/user/reportquerydata.h"
#include "QorvexApi/user/taglog.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>

class AutoDrawer;
class LiveTimeRange;
class MyQCPlotWidget;
class QCustomPlot;
class QCPGraph;
class QCPItemText;
class QDateTimeEdit;
class QToolButton;
class TagChannelItemModel;
namespace Ui {
class PlotterWidget;
}

// The trend chart: one graph per tag against a date-time axis, with slide-in
// button panels, a settings popup, value-axis modes and image export. Fed
// directly by the real-time chart item, or driven by an active query whose
// data it asks for with requestTrendDataFromServer.
class PlotterWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HideDrawerMs = 3000;
    static constexpr int LegendEntryPadding = 2; // pixels above and below each legend entry
    static constexpr double TrackerStart = 3e12;
    static const char *const Palette[10];

    explicit PlotterWidget(QWidget *parent = nullptr);
    ~PlotterWidget() override;

    void initWidget(ChartType type);
    QCustomPlot *plot() const;
    MyQCPlotWidget *canvas() const;

    void setBgColor(const QString &color);
    QString getBgColor() const { return m_bgColor; }
    void setPlotBgColor(const QString &color);
    QString getPlotBgColor() const { return m_plotBgColor; }
    void setTxtColor(const QString &color);
    QString getTxtColor() const { return m_txtColor; }
    bool getShowLegend() const { return m_showLegend; }

    void setFollowLastVal(bool on) { m_follow = on; }
    bool getFollowLastVal() const { return m_follow; }
    void setRescaleValAxis(bool on) { m_rescaleValue = on; }
    bool getRescaleValAxis() const { return m_rescaleValue; }
    void setRescaleKeyAxis(bool on) { m_rescaleKey = on; }
    bool getRescaleKeyAxis() const { return m_rescaleKey; }
    void onUserAction();
    int getShowLastSeconds() const { return m_showLastSeconds; }
    int showLatestSeconds() const { return m_showLastSeconds; }
    void setShowDescriptionOnLegend(bool on) { m_showDescription = on; }
    bool getShowDescriptionOnLegend() const { return m_showDescription; }
    void setTchModel(TagChannelItemModel *model) { m_tchModel = model; }

    void setXaxisRange(double lower, double upper);
    void setYaxisRange(double lower, double upper);
    double getMinVal() const { return m_minVal; }
    double getMaxVal() const { return m_maxVal; }
    // Whether a finite value has reached the trackers since they were reset.
    bool hasTrackedValues() const { return m_minVal <= m_maxVal; }
    void setValueAxisLimits(int lower, int upper);
    void setVxControlType(ValAxisControl mode);
    ValAxisControl getVxControlType() const { return m_vxControl; }
    void setBehave(PlotBehaviour behaviour) { m_behaviour = behaviour; }
    PlotBehaviour getBehave() const { return m_behaviour; }
    void setChartType(ChartType type) { m_chartType = type; }
    ChartType getChartType() const { return m_chartType; }
    void setIsReplica(bool replica);
    bool getIsReplica() const { return m_replica; }
    // The report engine that fetches this plot's trends; its
    // trendTracesReady(qint64,PlotTraces) answers onTracesReady or, from an
    // engine without it, its trendReady(qint64,QList<TagLog>) onTrendReady.
    void setReportEngine(QObject *engine);
    QObject *reportEngine() const { return m_reportEngine; }

    void initPlot(const ReportQueryData &query);
    void setActiveQuery(const ReportQueryData &query) { m_activeQuery = query; }
    const ReportQueryData &activeQuery() const { return m_activeQuery; }
    void plotActiveQuery();

    QPair<double, double> plotTrendData(int tag, const QList<TagLog> &samples, QCPGraph *&graph,
                                        const LinePaintProperties &properties);
    // As plotTrendData, with the tag's line made already: the graph takes its points over whole.
    QPair<double, double> plotTrace(int tag, const PlotTrace &trace, QCPGraph *&graph,
                                    const LinePaintProperties &properties);
    // Times in whole seconds and values of the tag's samples. Where the data
    // has an outage, a point without value (NaN) lies between the two
    // samples around it, so the line breaks there instead of bridging it.
    static QPair<QVector<double>, QVector<double>> logsToXY(const QList<TagLog> &samples, int tag);
    // An interval between two samples longer than this many times the usual
    // interval of the series, and longer than MinGapSeconds, is an outage.
    static constexpr double GapPeriods = 5.0;
    static constexpr double MinGapSeconds = 10.0;
    static double gapSeconds(const QVector<double> &times);
    // A text over the plot area that says why the plot lacks what was asked
    // for (a refused trend answer); an empty text removes it.
    void setNotice(const QString &text);
    QString notice() const;
    QCPGraph *getGraphOfTag(int tag) const;
    void setGraphOfTag(int tag, QCPGraph *graph);
    QPair<QList<int>, QList<QCPGraph *>> getTagGraph() const { return {m_tags, m_graphs}; }
    // A per-tag line style table (1 when none); not used by the plotting paths.
    int getLineStyleOfTag(int tag) const { return m_lineStyles.value(tag, 1); }
    void setLineStyleOfTag(int tag, int style) { m_lineStyles.insert(tag, style); }
    // True when both bounds lie in the loaded range.
    bool isDataInsideOfRange(double lower, double upper) const;
    QString getTagDisplayString(int tag) const;
    QString getLegendName() const;
    void startHideTimer();
    void printd(const QString &text) const;
    void clearPlots();
    // Writes the plot as an image or PDF, the format by the name's suffix
    // (png, jpg, bmp, pdf; anything else as PNG).
    bool savePlotTo(const QString &fileName, QString *error = nullptr);

    bool hasTransaction() const { return m_hasTransaction; }
    qint64 lastTransaction() const { return m_lastTransaction; }
    QPair<double, double> loadedRange() const { return {m_loadedStart, m_loadedEnd}; }
    QPair<double, double> requestedWindow() const { return {m_requestedStart, m_requestedEnd}; }
    bool isHideTimerActive() const { return m_hideTimer.isActive(); }
    AutoDrawer *topDrawer() const { return m_topDrawer; }
    AutoDrawer *zoomDrawer() const { return m_zoomDrawer; }
    QToolButton *maximiseButton() const { return m_maximise; }
    QDateTimeEdit *startEdit() const { return m_startEdit; }
    QDateTimeEdit *endEdit() const { return m_endEdit; }

signals:
    void detachChart();
    void killMe();
    void requestTrendDataFromServer(qint64 transactionNo, ReportQueryData query);
    // The request is superseded by a newer one; its answer is not wanted.
    void trendRequestWithdrawn(qint64 transactionNo);
    void plotsReady();

public slots:
    void onRangeChanged(double lower, double upper);
    void onToolButton_settings_clicked();
    void onToolButton_maximise_clicked();
    void onToolButton_zoomIn_clicked();
    void onToolButton_zoomOut_clicked();
    void onTrendReady(qint64 transactionNo, const QList<TagLog> &samples);
    void onTracesReady(qint64 transactionNo, const PlotTraces &traces);
    void onTrendRefused(qint64 transactionNo, const QString &reason);
    void onTrendNotice(qint64 transactionNo, const QString &notice);
    void setShowLastSeconds(int seconds) { m_showLastSeconds = seconds; }
    void requestTrend();
    void printPlot();
    void followLastValue() { m_follow = true; }
    void rescaleValueAxis() { m_rescaleValue = true; }
    void setShowLegend(bool show);
    void setLegendFontSize(int pixels);
    void setAxisFontSize(int pixels);
    void showDrawer();
    void hideDrawer();
    void onRangeApplied();

private:
    void buildInteractivePlot();
    // The legend sits below the plot area, in as many columns as the width
    // allows: however many pens, it never covers the newest data.
    void placeLegend();
    void applyValueAxisMode();

    Ui::PlotterWidget *ui;
    QString m_bgColor;
    QString m_plotBgColor;
    QString m_txtColor;
    bool m_showLegend = true;
    bool m_follow = false;
    bool m_rescaleValue = false;
    bool m_rescaleKey = false;
    int m_showLastSeconds = 3600;
    bool m_showDescription = false;
    ValAxisControl m_vxControl = VAL_AXIS_USER;
    QTimer m_hideTimer;
    double m_minVal = TrackerStart;
    double m_maxVal = -TrackerStart;
    TagChannelItemModel *m_tchModel = nullptr;
    bool m_takeRange = true;
    double m_loadedStart = 0.0;
    double m_loadedEnd = 0.0;
    double m_requestedStart = 0.0;
    double m_requestedEnd = 0.0;
    bool m_pendingRange = false;
    ReportQueryData m_activeQuery;
    int m_upperLimit = 120;
    int m_lowerLimit = -20;
    bool m_replica = false;
    QList<int> m_tags;
    QList<QCPGraph *> m_graphs;
    QHash<int, int> m_lineStyles;
    QDateTimeEdit *m_startEdit = nullptr;
    QDateTimeEdit *m_endEdit = nullptr;
    LiveTimeRange *m_range = nullptr;
    QToolButton *m_maximise = nullptr;
    AutoDrawer *m_topDrawer = nullptr;
    AutoDrawer *m_zoomDrawer = nullptr;
    PlotBehaviour m_behaviour = PLOT_BEHAVE_DEFAULT;
    ChartType m_chartType = CHART_LINE;
    QPointer<QObject> m_reportEngine;
    qint64 m_lastTransaction = 0;
    bool m_hasTransaction = false;
    QCPItemText *m_notice = nullptr;
    QPair<int, int> m_legendShape; // columns and entries the legend was laid out for
};
