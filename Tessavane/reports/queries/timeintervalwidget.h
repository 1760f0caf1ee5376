#pragma once

#include "QorvexApi/user/reportquerydata.h"

#include <QWidget>

class LiveTimeRange;

namespace Ui {
class TimeIntervalWidget;
}

// Editor of a query's time part: within the last N units, more than N units
// ago, or between two date-times. A count and its unit travel as one length in
// milliseconds in timeValue.
class TimeIntervalWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TimeIntervalWidget(QWidget *parent = nullptr);
    ~TimeIntervalWidget() override;

    TimeIntervalDef timeinterval();
    void setTimeinterval(const TimeIntervalDef &def);

private slots:
    void on_radioButton_withinlast_clicked(bool checked);
    void on_radioButton_morethan_clicked(bool checked);
    void on_radioButton_betrween_clicked(bool checked);

private:
    void enableRows(bool lastRow, bool moreRow, bool dates);

    Ui::TimeIntervalWidget *ui;
    TimeIntervalDef m_def;
    LiveTimeRange *m_range;
};
