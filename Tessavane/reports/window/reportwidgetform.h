/*
 * Gathers pointers to the report window's widgets, grouped by the page they belong to, so that
 * other code reaches them all through one object. Two methods go with them: setupUi comes first,
 * since retranslateUi needs the widgets to exist. Ui::ReportWidget at the end adds no members and
 * only offers the same class inside the Ui namespace.
 */
#pragma once

#include <QtCore/QObject>

// Pointers need no more than these names; code that calls a widget's methods includes that
// widget's header itself, as reportwidgetform.cpp does for QPushButton.
class AlarmReporting;
class AnimatedTreeView;
class MTreeView;
class NavBar;
class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
class ReportPlotWidget;
class SlidingStackedWidget;

// The report window's widget tree, built in code; ReportWidget connects its controls.
class Ui_ReportWidget
{
public:
    // No pointer here has a default value: after plain default initialization each is
    // indeterminate until assigned, so a null test cannot tell whether the form has been set up.
    QAction *actionOptions, *actionConnect, *actionExit, *actionTurkish, *actionEnglish, *actionClear_Logs,
        *actionBackup_Logs;
    QGridLayout *gridLayout, *gridLayout_savedFilters, *gridLayout_6;
    QStackedWidget *stackedWidget;
    QWidget *widget_savedContainer, *widget_pholder;
    QPushButton *pushButton_showHideSF;

    // Home.
    QWidget *page_0, *widget_headerMain;
    QLabel *label_4;
    QLabel *label_logoSubtitle; // the logo's subtitle, a text so that it is translated
    QToolButton *toolButton_tags, *toolButton_alarms, *toolButton_events, *toolButton_reportTemplates;

    // Tag logs.
    QWidget *page_tag_logs;
    QLabel *label_2;
    SlidingStackedWidget *stackedWidget_tagReport;
    QPushButton *pushButton_backToMain, *pushButton_stations, *pushButton_allTags;
    QPushButton *pushButton_backToReportselection;
    QLineEdit *lineEdit_chfilter;
    QCheckBox *checkBox_hideCh;
    MTreeView *treeView_channels;
    QPushButton *pushButton_backToChannels;
    QSplitter *splitter;
    QComboBox *comboBox_tagFilterType;
    QLineEdit *lineEdit_tagFilter;
    QCheckBox *checkBox_hdTags;
    MTreeView *treeView_tags, *treeView_selectedTags;
    QPushButton *pushButton_addSelectedTags, *pushButton_clearSelectedTags, *pushButton_reportSelectedTags;
    QLabel *label_13;

    // Results.
    QPushButton *pushButton_backToTagSelection, *pushButton_viewTableOrChart, *pushButton_print;
    QWidget *widget_valueAxis;
    // Radio buttons sharing a parent exclude one another by default, so each set here and below
    // needs its own parent or button group to be chosen independently of the others.
    QRadioButton *radioButton_fixValAxis, *radioButton_dynamicValAxis, *radioButton_ucValAxis;
    QSpinBox *spinBox_valHigh, *spinBox_valLow;
    QLabel *label_8;
    QWidget *widget_timeAxis;
    QPushButton *pushButton_drawerupdown, *pushButton_goInterval, *pushButton_saveFilter;
    QRadioButton *radioButton_dt_interval, *radioButton_dt_winlast, *radioButton_dt_ondt;
    QStackedWidget *stackedWidget_datetime;
    QLabel *label_7, *label_9;
    // dateEdit_multi is a QDateTimeEdit like the other two, so its value carries a time as well as
    // a date.
    QDateTimeEdit *dateTimeEdit_start, *dateTimeEdit_end, *dateEdit_multi;
    QSpinBox *spinBox_lastval, *spinBox_thisShift;
    QComboBox *comboBox_lastunit, *comboBox_dateType;
    QRadioButton *radioButton_thisDateTime, *radioButton_specDateTime;
    QWidget *widget_stats;
    QRadioButton *radioButton_alldata, *radioButton_stats;
    QComboBox *comboBox_statsPeriod, *comboBox_statsType;
    QWidget *widget_pholder_fortview;
    QStackedWidget *stackedWidget_dataView;
    QScrollArea *scrollArea;
    QVBoxLayout *layout_plots;
    ReportPlotWidget *widget_plot;
    QWidget *widget_filterSettings, *widget_fileExport;
    // A tree view despite its name: it offers QTreeView's calls, not those of QTableView such as
    // setSpan.
    AnimatedTreeView *tableView_tagPeriodFilter;
    QPushButton *pushButton_prevRecords, *pushButton_nextRecords;
    QLabel *label_pageIndicator;
    QToolButton *toolButton_export_filter_period_html, *toolButton_export_filter_period_xml,
        *toolButton_export_filter_period_excell, *toolButton_export_filter_period_csv;

    // Alarm logs.
    QWidget *page_alarmLogs;
    AlarmReporting *widget_alarmReporting;

    // Event logs.
    QWidget *page_eventLogs;
    QPushButton *pushButton_back2_2;
    QLabel *label_6;
    NavBar *widget_navbarEvents;
    AnimatedTreeView *treeView_eventLogs;
    QToolButton *toolButton_applyEventFilter, *toolButton_export_filter_eventLogs_html,
        *toolButton_export_filter_eventLogs_xml, *toolButton_export_filter_eventLogs_xls,
        *toolButton_export_filter_eventLogs_csv;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

namespace Ui {
// A class rather than an alias, so a header can forward-declare Ui::ReportWidget and hold a
// pointer to it without including this one.
class ReportWidget : public Ui_ReportWidget
{};
} // namespace Ui
