#pragma once

#include "QorvexApi/user/reportquerydata.h"
#include "reports/engine/reportdataengine.h"
#include "reports/queries/savedfilters.h"
#include "reports/window/tablepaging.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "reports/window/reportwidgetparts.h"

class AlarmFilterModel;
class ChannelFilterModel;
class QStandardItem;
class QStandardItemModel;
class ReportPlotWidget;
class ReportProxyModel;
class TagLogQueryForm;
class TagChannelItemModel;
class TagFilterModel;
class TimeIntervalWidget;
struct TimespanDifference;

// The page of the Reports tab: picks tags, runs reports on logged values, alarms and
// events, keeps report queries on the server and shows the answers.
class ReportWidget : public QWidget, public SavedFilterHost
{
    Q_OBJECT
public:
    enum PageID
    {
        PageBack = -1,
        PageHome = 0,
        PageReportKind = 1,
        PageChannels = 2,
        PageTags = 3,
        PageChart = 4,
        PageTable = 5,
        PageAlarmSelection = 6,
        PageAlarmHistory = 7,
        PageEventLogs = 8
    };

    // Made whole at once, or only its frame now and the rest a part per
    // buildStep(): a window made ahead of need must not hold the thread long.
    enum Making
    {
        MadeAtOnce,
        MadeInSteps
    };

    ReportWidget(TagChannelItemModel *tagDatabase, QWidget *parent, Making making = MadeAtOnce);
    // Makes the next part of a window made in steps; false once it is whole.
    bool buildStep();
    explicit ReportWidget(QWidget *parent = nullptr);
    ~ReportWidget() override;

    int currentPage() const { return m_currentPage; }
    QList<int> pageHistory() const { return m_history; }
    Ui::ReportWidget *form() const { return ui; }
    ReportDataEngine *engine() const { return m_engine; }
    QStandardItemModel *chosenTagModel() const { return m_chosenTags; }
    TagFilterModel *tagFilter() const { return m_tagFilter; }
    QList<ReportPlotWidget *> extraPlots() const { return m_extraPlots; }
    bool isQueryPending() const { return m_runPending; }
    ReportQueryData latestTagQuery() const { return m_latestTagQuery; }
    int pendingContent() const { return m_pendingContent; }
    int pageCounter() const { return m_pageCounter; }
    bool endOfData() const { return m_endOfData; }

    enum RecordLoadDir
    {
        PreviousPage = 0,
        NextPage = 1,
        FirstPage = 2
    };
    // Moves one bound of `query` to the edge of the page `shown` holds (column 0
    // times, first and last row) for a page request in direction `dir`; false when
    // the query's report kind is not paged and nothing is to be sent.
    static bool pageRequest(ReportQueryData &query, int dir, const QAbstractItemModel *shown);

    // Makes the report locale ("reporter.ini" in the working folder; absent keys
    // keep the system's language and country) the application's default locale.
    static void applyReportLocale();

    // Saved-query panels call these; a request that did not go out is told
    // to the operator and answered false.
    bool saveFilter(ReportQueryData query) override;
    bool deleteFilter(const QString &name) override;

    void printModel(QStandardItemModel *model);

signals:
    void pageChanged(int page);

public slots:
    void navigateTo(int page);
    // Builds the answer's table on a worker; it is shown once built.
    void displayReportData(const QByteArray &answer);
    void onGetReadFilterSettings(const QString &text);
    // A page link's query; false (nothing run) when it is not a usable query object.
    bool applyFilterFromJson(const QString &json);
    void runQuery(ReportQueryData *query);
    void onQueryTimeout();
    // The run ended without an answer; the text says why, where its result would show.
    void endRunUnanswered(const QString &text);
    void queryResultOnTable(ReportQueryData *query);
    void queryResultOnChart(ReportQueryData *query);
    void applyFilterEvents(ReportQueryData *query);
    void updateRecords(int dir);
    void runLatestQueryOnPage();
    void plotSelectedTags();
    void saveLatestQuery(const ReportQueryData &query);

    void switchToChartView(bool chart);
    void addPlotWithTimespan(const TimespanDifference &span);
    void removePlotWidget(ReportPlotWidget *plot);
    void onAddNewPlot();
    void onPlotRangeChanged(double lower, double upper);
    void onPlotEvent(QEvent *event);
    void setLanguage(const QString &code);

    // Home and selection pages.
    void on_toolButton_tags_clicked();
    void on_toolButton_alarms_clicked();
    void on_toolButton_events_clicked();
    void on_pushButton_backToMain_clicked();
    void on_pushButton_backToReportselection_clicked();
    void on_pushButton_backToChannels_clicked();
    void on_pushButton_backToTagSelection_clicked();
    void on_pushButton_back2_2_clicked();
    void on_pushButton_stations_clicked();
    void on_pushButton_allTags_clicked();
    void on_lineEdit_chfilter_textChanged(const QString &text);
    void on_checkBox_hideCh_clicked(bool checked);
    void on_lineEdit_tagFilter_textChanged(const QString &text);
    void on_checkBox_hdTags_clicked(bool checked);
    void on_comboBox_tagFilterType_currentIndexChanged(int index);
    void on_pushButton_addSelectedTags_clicked();
    void on_pushButton_clearSelectedTags_clicked();
    void on_pushButton_showHideSF_clicked(bool checked);
    void on_pushButton_viewTableOrChart_clicked(bool checked);

    // Runs, paging and exports.
    void on_pushButton_reportSelectedTags_clicked();
    void on_pushButton_goInterval_clicked();
    void on_pushButton_saveFilter_clicked();
    void on_pushButton_nextRecords_clicked();
    void on_pushButton_prevRecords_clicked();
    void on_toolButton_applyEventFilter_clicked();
    void on_toolButton_export_filter_period_excell_clicked();
    void on_toolButton_export_filter_period_csv_clicked();
    void on_toolButton_export_filter_period_html_clicked();
    void on_toolButton_export_filter_period_xml_clicked();
    void on_toolButton_export_filter_eventLogs_xls_clicked();
    void on_toolButton_export_filter_eventLogs_csv_clicked();
    void on_toolButton_export_filter_eventLogs_html_clicked();
    void on_toolButton_export_filter_eventLogs_xml_clicked();
    void on_toolButton_export_filter_alarmLogs_xls_clicked();
    void on_toolButton_export_filter_alarmLogs_csv_clicked();

    // Chart tools.
    void on_radioButton_fixValAxis_clicked(bool checked);
    void on_radioButton_dynamicValAxis_clicked(bool checked);
    void on_radioButton_ucValAxis_clicked(bool checked);
    void on_spinBox_valHigh_valueChanged(int value);
    void on_spinBox_valLow_valueChanged(const QString &text);
    void on_pushButton_drawerupdown_clicked(bool down);
    void on_pushButton_print_clicked();
    void on_actionTurkish_triggered();
    void on_actionEnglish_triggered();
    void on_actionExit_triggered();

private slots:
    void itemSelected() {}
    void onDoubleclickChannelsTree(const QModelIndex &index);
    void onDoubleclickTagsTree(const QModelIndex &index);
    void onShowTooltipText();
    void onSlideFinished();

private:
    // Shows the answer the engine has built, where its run's kind puts it.
    void showReportResult();
    // A run of this kind starts: its answer is waited for.
    void beginRun(int content);
    // What the Designer form cannot say: icon tints, wrapping bars, a least width.
    void finishForm();
    // Connects the form's controls to the slots that handle them.
    void connectForm();
    void initClass();
    void initProjectDbModels();
    void initClassFinal();
    void finishConstruction();
    void showPage(int page);
    void slideTagReport(int index);
    void addSelectedTags();
    void applyValueAxis(int control, bool withLimits);
    QList<ReportPlotWidget *> allPlots() const;
    void printSubItems(QStandardItem *item, int depth);
    bool readGuiSettingsIntoQuery();
    void stopBusyAnimations();
    // Asks for the file and writes the engine's result of `kind` in `format`; a failure
    // is told. A result with no row or no column to write (none yet, or an answer without
    // rows) has nothing to export, and no file is asked for.
    void exportResult(ReportDataEngine::ResultKind kind, ReportEngine::ExportFormat format);

    Ui::ReportWidget *ui;
    TagChannelItemModel *m_givenDatabase = nullptr;
    int m_setupStepsDone = 0;
    TagChannelItemModel *m_tagDatabase = nullptr;
    QAbstractItemModel *m_tagModel = nullptr;
    QAbstractItemModel *m_alarmModel = nullptr;
    QAbstractItemModel *m_channelModel = nullptr;
    ChannelFilterModel *m_channelFilter = nullptr;
    TagFilterModel *m_tagFilter = nullptr;
    AlarmFilterModel *m_alarmFilter = nullptr;
    QStandardItemModel *m_chosenTags = nullptr;
    QStandardItemModel *m_chosenAlarms = nullptr;
    ReportDataEngine *m_engine = nullptr;
    SavedFilters *m_tagSavedPanel = nullptr;
    SavedFilters *m_eventSavedPanel = nullptr;
    TimeIntervalWidget *m_eventTimeEditor = nullptr;
    QList<ReportPlotWidget *> m_extraPlots;
    QList<ReportQueryData> m_savedQueries;
    int m_currentPage = PageHome;
    QList<int> m_history{PageHome};
    QTimer m_tooltipTimer;
    QPointer<QWidget> m_tooltipTarget;
    QString m_tooltipText;
    bool m_runPending = false; // a table, event or alarm run awaits its answer

    // Query state.
    ReportQueryData m_latestTagQuery;
    ReportQueryData m_eventQuery;
    int m_pendingContent = RC_TAGLOGS; // the kind of the last run: where its answer goes
    int m_answerContent = RC_TAGLOGS;  // ... as it was when the answer being built came
    bool m_applyFlag = false;
    int m_wantedSlide = 0; // the tag-report page the navigation asked for last
    TagLogQueryForm *m_queryForm = nullptr;
    QPointer<ReportProxyModel> m_resultProxy;
    QStandardItemModel *m_timeoutModel = nullptr;
    int m_pageCounter = 0;
    bool m_endOfData = false;
    // The interval every page of the shown table result asks for, fixed at its run.
    TimeIntervalDef m_pageWindow;
    TablePaging m_paging;
};
