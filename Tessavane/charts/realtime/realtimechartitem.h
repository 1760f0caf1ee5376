#pragma once

#include "QorvexApi/user/taglog.h"
#include "charts/plot/plottrace.h"
#include "core/sessionrequest.h"
#include "pages/items/rootitem.h"

#include <QGraphicsProxyWidget>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <functional>

class Comm;
class PlotterWidget;
class QCPGraph;
class ScadaScene;
class TrendDecodeJob;
struct TrendDecodeResult;

// The page item of a line-trend chart: fills its plot once with the logged
// history of its tags, then appends live values every second, keeps the
// newest value in view while following, asks for more history when the view
// leaves what is loaded, and opens a copy of itself in a detach window.
// A record whose view type is not 0 gives a static placeholder picture that
// opens the live chart in a detach window when clicked.
class RealTimeChartItem : public QGraphicsProxyWidget, public RootItem
{
    Q_OBJECT
public:
    enum
    {
        Type = QGraphicsItem::UserType + 7
    };
    static constexpr int PollMs = 1000;
    static constexpr int LiveMs = 1000;
    static constexpr double StartMargin = 600.0;

    RealTimeChartItem(ScadaScene *scene, RealTimeChartItemLoadData_t *record);
    ~RealTimeChartItem() override;

    static constexpr int LayerIdDataKey = 259;

    int type() const override { return Type; }
    using QGraphicsProxyWidget::data; // the graphics item's keyed data stays reachable
    RealTimeChartItemLoadData_t *data() const { return m_record; }
    void setdata(RealTimeChartItemLoadData_t *record) { m_record = record; }
    PlotterWidget *getWidget_plot() const { return m_plot; }
    void setIsReplica(bool replica);
    bool isReplica() const { return m_replica; }
    bool isPlaceholder() const;

    void scadaobj_update();
    // While the page is hidden, live values are still collected but the plot
    // is not redrawn; showing it redraws once.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // Decodes one joined trend answer into the margin and the decoded trend, off the GUI
    // thread from the trend as it stands; applyTrend() takes the result.
    void parseTrendData(QByteArray *bytes);
    QPair<double, double> plotTrendData(int tag, const QList<TagLog> &samples);
    // As plotTrendData, with the tag's line made where its answer was decoded.
    QPair<double, double> plotTrace(int tag, const PlotTrace &trace);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Never called by the page runtime; kept for the item's editor side.
    static int correctAngle(int angle);
    void flipHorizontal(bool flip);
    void flipVertical(bool flip);
    QString colorOfTag(int tag) const;
    int styleOfTag(int tag) const;
    bool isDataInsideOfRange(double lower, double upper) const;

    // State seen by the owner and by tests.
    qint64 transaction() const { return m_transaction; }
    bool trendPlotted() const { return m_trendPlotted; }
    bool isPolling() const { return m_pollTimer.isActive(); }
    // A taken answer is being decoded and is not plotted yet.
    bool isDecodingTrend() const;
    bool isLive() const { return m_liveTimer.isActive(); }
    // For tests: live values are appended only when addNewGraphData() is called.
    void stopLiveSteps() { m_liveTimer.stop(); }
    double margin() const { return m_margin; }
    QPair<double, double> loadedRange() const { return {m_loadedStart, m_loadedEnd}; }
    QPair<double, double> viewRange() const { return {m_viewStart, m_viewEnd}; }
    QList<int> plottedTags() const { return m_tags; }
    QList<QCPGraph *> plottedGraphs() const { return m_graphs; }
    const QHash<int, QList<TagLog>> &decodedTrend() const { return m_trend; }
    QList<int> lineTags() const { return m_lineTags; }
    // The clock of live steps and requests (milliseconds since 1970, by
    // default the server's); tests replace it to step time.
    void setClock(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }

public slots:
    void onClicked() {}
    void onPlotEvent(QEvent *event);
    void onRangeChanged(double lower, double upper);
    void pollTrendData();
    void addNewGraphData();
    void detachChart();
    QPair<QVector<double>, QVector<double>> logsToXY(const QList<TagLog> &samples);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void placeOnPage();
    // The time axis over the chart's live window, ending now.
    void showOwnWindow();
    void applyTrend(const TrendDecodeResult &result);
    // The first request's answer is plotted or the request ended: the next
    // live step anchors the window again.
    void firstHistoryEnded();
    // What each plotted tag's graph holds, with its live state, across a
    // rebuild of the graphs from an answer.
    struct LiveLine
    {
        QVector<QCPGraphData> points;
        unsigned long long lastTime = 0;
        bool outage = false;
    };
    using LivePoints = QHash<int, LiveLine>;
    LivePoints takeLivePoints() const;
    void restoreLivePoints(const LivePoints &live);
    // A graph per pen from the decoded trend, of the lines made with it where
    // there are; sets the loaded range.
    void plotPens(const PlotTraces &traces = PlotTraces());
    // The request got no usable answer: polling for it ends, the plot says
    // why, and live values go on.
    void endRequest(const QString &reason);
    void requestTrend(qint64 startMs, qint64 endMs);
    // The last request again, up to now: the connection ended it.
    void askTrendAgain();
    // Whether the request on its way, or waiting to be asked again, brings
    // the data of this view (seconds).
    bool askedFor(double lower, double upper) const;
    // Takes the slot of the current request out of the connection's list.
    void dropOutstandingRequest();
    void paintPlaceholder(QPainter *painter);
    const ChartLineData *lineOf(int tag) const;
    bool hasLimits() const { return m_record->UpperLimit != 0 || m_record->LowerLimit != 0; }
    qint64 nowSeconds() const { return m_nowMs() / 1000; }

    RealTimeChartItemLoadData_t *m_record;
    ScadaScene *m_scene;
    PlotterWidget *m_plot = nullptr;
    qint64 m_transaction = 0;
    qint64 m_askedStartMs = 0;
    qint64 m_askedEndMs = 0;
    bool m_askedUpToNow = false; // the last request ends at the time it was asked
    SessionRequest m_session;
    bool m_trendPlotted = false;
    bool m_takeRange = true;
    bool m_mouseDown = false;
    bool m_shown = true;
    bool m_replotPending = false;
    double m_margin = StartMargin;
    QTimer m_pollTimer;
    QTimer m_liveTimer;
    QList<int> m_tags;
    QList<QCPGraph *> m_graphs;
    QList<int> m_lastTags;
    QList<unsigned long long> m_lastTimes;
    QList<bool> m_outage; // per plotted tag: no value since its last point
    // Per plotted tag: the newest sample its history answer gave (-inf without one);
    // only points after it came live.
    QList<double> m_historyNewest;
    QHash<int, QList<TagLog>> m_trend;
    bool m_reanchor = true;
    bool m_historyEnded = false; // the first request was answered or ended
    int m_windowCopy = 0;
    double m_loadedStart = 0.0;
    double m_loadedEnd = 0.0;
    double m_viewStart = 0.0;
    double m_viewEnd = 0.0;
    bool m_replica = false;
    QList<int> m_lineTags;
    std::function<qint64()> m_nowMs;
    QPointer<Comm> m_trendComm;          // where the current request's slot waits
    TrendDecodeJob *m_decoder = nullptr; // a child: dies with the item
};
