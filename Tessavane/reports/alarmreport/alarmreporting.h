#pragma once

#include "QorvexApi/user/reportquerydata.h"

#include <QList>
#include <QWidget>

class AlarmFilterModel;
class LiveTimeRange;
class QAbstractButton;
class QAbstractItemModel;
class QModelIndex;
class QStandardItemModel;
class ReportDataEngine;
class ReportWidget;

namespace Ui {
class AlarmReporting;
}

// The report window's page for the server's alarm log: picking alarms, the
// time range of an alarm-log query, its run and the result tree with exports.
// The page reaches its window only through its signals, which the window
// connects when it sets the page up.
class AlarmReporting : public QWidget
{
    Q_OBJECT
public:
    // Indexes of the page's own stack.
    enum StackIndex
    {
        SelectionPage = 0,
        HistoryPage = 1
    };
    // The window's page ids this page answers to.
    enum PageIds
    {
        PageMain = 0,
        PageAlarmSelection = 6,
        PageAlarmHistory = 7
    };
    // One alarm run asks for at most this many rows: the newest of the period, so a busy
    // period never hides its latest alarms; "Older Alarms" pages back from there.
    static constexpr int AlarmRowLimit = 500;

    explicit AlarmReporting(QWidget *parent = nullptr);
    ~AlarmReporting() override;

    // The Excel and CSV export buttons: the report window handles them.
    QAbstractButton *excelExportButton() const;
    QAbstractButton *csvExportButton() const;
    void setReportWidget(ReportWidget *window) { m_reportWidget = window; }
    ReportWidget *reportWidget() const { return m_reportWidget; }
    void setReportEngine(ReportDataEngine *engine) { m_reportEngine = engine; }
    void setAlarmModel(AlarmFilterModel *model);
    void setSelectedAlarmModel(QStandardItemModel *model);

    void navigateTo(int pageId);
    void updateGuiForAlarmFilter(const ReportQueryData *query);
    void applyFilterAlarms(const ReportQueryData *query);
    void setAlarmOutputModel(QAbstractItemModel *model);

    ReportQueryData getLatestAlarmQuery() const { return m_latestAlarmQuery; }

    // Reads the picked alarms and the time controls into the latest alarm query
    // (the run's first steps); returns the query's validity.
    bool buildAlarmQuery();

    // Writes the engine's alarm-log model as HTML or XML (ModelExporter::Format)
    // without the columns hidden in the result tree; "Report Generation Failure"
    // while no alarm answer is at hand. False when the file cannot be written.
    bool writeAlarmLogs(int format, const QString &fileName) const;

    // The page request of "Older Alarms": `query` (a run's query, its times resolved)
    // ending at the oldest time `shown` holds in column 0. False when nothing is shown.
    static bool olderPageRequest(ReportQueryData &query, const QAbstractItemModel *shown);

signals:
    // Asks the window to show one of its pages.
    void navigateRequested(int pageId);
    // Sent right before an alarm query goes out: the window routes the next
    // answer here and starts its query timeout.
    void alarmRunStarted();
    // "Save This Filter": the query of the last run, to be named and stored.
    void saveQueryRequested(const ReportQueryData &query);

private slots:
    void on_radioButton_dt_interval_alarms_clicked(bool checked);
    void on_radioButton_dt_winlast_alarms_clicked(bool checked);
    void on_radioButton_dt_ondt_alarms_clicked(bool checked);
    void on_radioButton_thisDateTime_alarms_clicked(bool checked);
    void on_radioButton_specDateTime_alarms_clicked(bool checked);
    void on_pushButton_reportSelectedAlarms_clicked();
    void on_pushButton_applyAlarmFilter_clicked();
    void on_pushButton_saveFilter_alarms_clicked();
    void on_pushButton_addSelectedAlarms_clicked();
    void on_toolButton_export_filter_alarmLogs_html_clicked();
    void on_toolButton_export_filter_alarmLogs_xml_clicked();
    void on_lineEdit_alarmFilter_textChanged(const QString &text);
    void on_comboBox_tagFilterType_2_currentIndexChanged(int index);
    void on_pushButton_backToAlarmSelection_clicked();
    void on_pushButton_backToReportMain_clicked();
    void on_pushButton_olderAlarms_clicked();
    void onDoubleclickAlarmTree(const QModelIndex &index);

private:
    bool readAlarmGuiSettingsIntoQuery();
    void getSelectedAlarmsIntoQuery();
    void addSelectedAlarms();
    void addIndexIntoSelectedAlarms(const QModelIndex &index);
    void runFromControls();
    void exportAlarmLogs(int format);
    QList<int> hiddenResultColumns() const;

    Ui::AlarmReporting *ui;
    AlarmFilterModel *m_alarmModel = nullptr;
    QStandardItemModel *m_selectedAlarmModel = nullptr;
    ReportQueryData m_latestAlarmQuery;
    ReportDataEngine *m_reportEngine = nullptr;
    ReportWidget *m_reportWidget = nullptr;
    LiveTimeRange *m_range = nullptr;
    LiveTimeRange *m_multiDate = nullptr;
};
