#pragma once

#include "QorvexApi/user/reportquerydata.h"
#include "timespandifference.h"

#include <QWidget>

class PlotterWidget;
class ReportDataEngine;
class TagChannelItemModel;

namespace Ui {
class ReportPlotWidget;
}

// One trend plot of the report window: the main plot, or a comparison plot that
// shows the same query shifted back in time by a fixed span.
class ReportPlotWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPlotWidget(QWidget *parent = nullptr);
    ReportPlotWidget(const TimespanDifference &span, QWidget *parent = nullptr);
    ~ReportPlotWidget() override;

    // The engine's trendReady reaches the plot; the plot's requests reach the engine.
    void setReportEngine(ReportDataEngine *engine);
    void setTchModel(TagChannelItemModel *model);
    PlotterWidget *plot() const;
    void setPermanent();
    bool isShifted() const { return m_shifted; }
    TimespanDifference timespan() const { return m_span; }
    QString title() const;

    void initPlot(ReportQueryData query);
    void plotQuery(ReportQueryData query);
    void applyTimespan(ReportQueryData &query) const;
    static qint64 shiftBack(qint64 msSinceEpoch, const TimespanDifference &span);
    static QString titleFor(const TimespanDifference &span);

signals:
    void deleteMe(ReportPlotWidget *plot);
    void addNewPlot();

public slots:
    void updateLineStyleBox();
    void on_toolButton_removePlot_clicked();
    void on_toolButton_addNewPlot_clicked();
    void on_toolButton_showLegend_clicked(bool checked);

private:
    void setUpForm();

    Ui::ReportPlotWidget *ui;
    TimespanDifference m_span;
    bool m_shifted = false;
    TagChannelItemModel *m_tagModel = nullptr;
};
