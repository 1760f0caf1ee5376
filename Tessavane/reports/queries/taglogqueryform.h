#pragma once

#include "QorvexApi/user/reportquerydata.h"

#include <QObject>

class LiveTimeRange;
class QComboBox;
class QDateTimeEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

// The time and statistics controls of the tag-log page, owned by the report
// window's form.
struct TagLogControls
{
    QRadioButton *radioButton_dt_interval = nullptr;
    QRadioButton *radioButton_dt_winlast = nullptr;
    QRadioButton *radioButton_dt_ondt = nullptr;
    QStackedWidget *stackedWidget_datetime = nullptr;
    QDateTimeEdit *dateTimeEdit_start = nullptr;
    QDateTimeEdit *dateTimeEdit_end = nullptr;
    QSpinBox *spinBox_lastval = nullptr;
    QComboBox *comboBox_lastunit = nullptr;
    QComboBox *comboBox_dateType = nullptr;
    QRadioButton *radioButton_thisDateTime = nullptr;
    QRadioButton *radioButton_specDateTime = nullptr;
    QSpinBox *spinBox_thisShift = nullptr;
    QDateTimeEdit *dateEdit_multi = nullptr;
    QRadioButton *radioButton_alldata = nullptr;
    QRadioButton *radioButton_stats = nullptr;
    QComboBox *comboBox_statsPeriod = nullptr;
    QComboBox *comboBox_statsType = nullptr;
};

// Turns the tag-log form into a query and shows a query on it again. Connects
// itself to the controls' signals; every control must be given.
class TagLogQueryForm : public QObject
{
    Q_OBJECT
public:
    // Pages of the report window whose view decides the query's vtype.
    enum
    {
        ChartPage = 4,
        TablePage = 5
    };

    TagLogQueryForm(const TagLogControls &controls, QObject *parent = nullptr);

    // Reads the form into the query; returns its validity.
    bool readGuiSettingsIntoQuery(ReportQueryData &query, int currentPage);
    bool readGuiSettingsIntoQuery(ReportQueryData &query, int currentPage, qint64 nowMs);
    void updateGuiForFilter(const ReportQueryData *query);
    void initFilterView();

private slots:
    void onIntervalClicked();
    void onWithinLastClicked();
    void onOnDateClicked();
    void onThisDateTimeClicked();
    void onSpecDateTimeClicked();
    void onAllDataClicked(bool checked);
    void onStatsClicked(bool checked);
    void onDateTypeChanged(int index);

private:
    void showTimePage(int page);
    void enableStats(bool enabled);

    TagLogControls c;
    LiveTimeRange *m_range;
    LiveTimeRange *m_multiDate;
};
