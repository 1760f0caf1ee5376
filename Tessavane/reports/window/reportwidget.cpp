/*
 * Runs the report window: pages for choosing tags, alarms or events, the query read from the
 * controls, and the chart or table that shows the answer. Page changes go through navigateTo,
 * which keeps the Back history. The query in m_latestTagQuery goes to the plots, or through
 * updateRecords to the server as one table page. beginRun notes the kind awaited,
 * displayReportData has the engine parse the answer, and showReportResult hands the model to the
 * matching view; endRunUnanswered closes a run that got none. Construction can be spread over
 * buildStep calls, whose later steps use what earlier ones made.
 */
#include "reports/window/reportwidget.h"
#include "projectfiles/settingvalue.h"

#include "alarms/alarmfiltermodel.h"
#include "charts/plot/myqcplotwidget.h"
#include "charts/plot/plotterwidget.h"
#include "core/comm.h"
#include "core/fileexport.h"
#include "core/serverclock.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "reports/alarmreport/alarmreporting.h"
#include "reports/engine/addnewchartdialog.h"
#include "reports/engine/reportdataengine.h"
#include "reports/engine/reportplotwidget.h"
#include "reports/engine/reportproxymodel.h"
#include "reports/engine/resultcolumns.h"
#include "reports/engine/slidingstackedwidget.h"
#include "reports/pickers/channelfiltermodel.h"
#include "reports/pickers/tagfiltermodel.h"
#include "reports/queries/messagehandler.h"
#include "reports/queries/reportqueries.h"
#include "reports/queries/savedqueries.h"
#include "reports/queries/taglogqueryform.h"
#include "reports/queries/timeintervalwidget.h"
#include "reports/window/navbar.h"
#include "widgets/kit/animatedtreeview.h"
#include "widgets/kit/currentpagesize.h"
#include "widgets/kit/datetimetyping.h"
#include "widgets/kit/enteractivates.h"
#include "widgets/kit/fieldwidths.h"
#include "widgets/kit/interfacelocale.h"
#include "widgets/kit/mtreeview.h"
#include "widgets/kit/nestedloop.h"
#include "widgets/kit/openpopups.h"
#include "widgets/kit/slicedcolumnfit.h"
#include "widgets/kit/sortwhenshown.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <mutex>

namespace {

constexpr int TooltipDelayMs = 1500;
constexpr int MinimumPlotHeight = 250;
constexpr int RawReport = 0;       // repTip of a query of all raw values
constexpr int RangeReport = 28;    // repTip a raw query takes once the chart sets its range
constexpr int IntervalBetween = 2; // interval kind: between two times
// Together with RawReport, the kinds from 21 to 26, both ends included, are the ones pageRequest
// accepts for the table.
constexpr int FirstStatisticReport = 21;
constexpr int LastStatisticReport = 26;
// Sent as the row limit of a table query and compared with the rows that come back, so a shorter
// answer can be told from a full page.
constexpr int MaxTableRows = 10000; // rows of one table page
constexpr int EventColumnWidth = 150;
// Must match the text in the first column of a tag result, since pageRequest reads the shown times
// back with it. Rows in another format are skipped there. It stops at whole seconds, so
// milliseconds are lost on the way.
const QString RowTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

// Makes the list of chosen tags or alarms, with the id in column 0, where addSelectedTags looks
// for duplicates, and the name in column 1. The parent owns the model.
QStandardItemModel *chosenModel(QObject *parent, const QString &idHeader, const QString &nameHeader)
{
    auto *model = new QStandardItemModel(0, 2, parent);
    model->setHorizontalHeaderLabels({idHeader, nameHeader});
    return model;
}

} // namespace

// Outside the namespace: the resource initialiser is declared where it is named.
static void initReportWindowResources()
{
    static std::once_flag once;
    // However many report windows are made, the resources are registered once per process, and a
    // second thread arriving here waits for the first.
    std::call_once(once, [] { Q_INIT_RESOURCE(reportwindow); });
}

// Joins the form's signals to the slots by member pointer, so a wrong name or argument fails to
// compile. Call it once for a form: a second round of the same connections would run each slot
// twice per click.
void ReportWidget::connectForm()
{
    const auto clicked = [this](QAbstractButton *button, void (ReportWidget::*slot)()) {
        connect(button, &QAbstractButton::clicked, this, slot);
    };
    // Listens to clicked, not to the button's toggled signal, so only a click runs the slot and
    // setChecked does not. runQuery depends on this: it sets the table or chart button to match a
    // query, and with toggled that would start a second navigation and a second run.
    const auto toggled = [this](QAbstractButton *button, void (ReportWidget::*slot)(bool)) {
        connect(button, &QAbstractButton::clicked, this, slot);
    };
    connect(ui->actionTurkish, &QAction::triggered, this, &ReportWidget::on_actionTurkish_triggered);
    connect(ui->actionEnglish, &QAction::triggered, this, &ReportWidget::on_actionEnglish_triggered);
    connect(ui->actionExit, &QAction::triggered, this, &ReportWidget::on_actionExit_triggered);

    // Home and selection pages.
    clicked(ui->toolButton_tags, &ReportWidget::on_toolButton_tags_clicked);
    clicked(ui->toolButton_alarms, &ReportWidget::on_toolButton_alarms_clicked);
    clicked(ui->toolButton_events, &ReportWidget::on_toolButton_events_clicked);
    clicked(ui->pushButton_backToMain, &ReportWidget::on_pushButton_backToMain_clicked);
    clicked(ui->pushButton_backToReportselection, &ReportWidget::on_pushButton_backToReportselection_clicked);
    clicked(ui->pushButton_backToChannels, &ReportWidget::on_pushButton_backToChannels_clicked);
    clicked(ui->pushButton_backToTagSelection, &ReportWidget::on_pushButton_backToTagSelection_clicked);
    clicked(ui->pushButton_back2_2, &ReportWidget::on_pushButton_back2_2_clicked);
    clicked(ui->pushButton_stations, &ReportWidget::on_pushButton_stations_clicked);
    clicked(ui->pushButton_allTags, &ReportWidget::on_pushButton_allTags_clicked);
    connect(ui->lineEdit_chfilter, &QLineEdit::textChanged, this,
            &ReportWidget::on_lineEdit_chfilter_textChanged);
    toggled(ui->checkBox_hideCh, &ReportWidget::on_checkBox_hideCh_clicked);
    connect(ui->lineEdit_tagFilter, &QLineEdit::textChanged, this,
            &ReportWidget::on_lineEdit_tagFilter_textChanged);
    toggled(ui->checkBox_hdTags, &ReportWidget::on_checkBox_hdTags_clicked);
    connect(ui->comboBox_tagFilterType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ReportWidget::on_comboBox_tagFilterType_currentIndexChanged);
    clicked(ui->pushButton_addSelectedTags, &ReportWidget::on_pushButton_addSelectedTags_clicked);
    clicked(ui->pushButton_clearSelectedTags, &ReportWidget::on_pushButton_clearSelectedTags_clicked);
    toggled(ui->pushButton_showHideSF, &ReportWidget::on_pushButton_showHideSF_clicked);
    toggled(ui->pushButton_viewTableOrChart, &ReportWidget::on_pushButton_viewTableOrChart_clicked);

    // Runs, paging and exports; the alarm page's Excel and CSV buttons are this window's.
    clicked(ui->pushButton_reportSelectedTags, &ReportWidget::on_pushButton_reportSelectedTags_clicked);
    clicked(ui->pushButton_goInterval, &ReportWidget::on_pushButton_goInterval_clicked);
    clicked(ui->pushButton_saveFilter, &ReportWidget::on_pushButton_saveFilter_clicked);
    clicked(ui->pushButton_nextRecords, &ReportWidget::on_pushButton_nextRecords_clicked);
    clicked(ui->pushButton_prevRecords, &ReportWidget::on_pushButton_prevRecords_clicked);
    clicked(ui->toolButton_applyEventFilter, &ReportWidget::on_toolButton_applyEventFilter_clicked);
    clicked(ui->toolButton_export_filter_period_excell,
            &ReportWidget::on_toolButton_export_filter_period_excell_clicked);
    clicked(ui->toolButton_export_filter_period_csv,
            &ReportWidget::on_toolButton_export_filter_period_csv_clicked);
    clicked(ui->toolButton_export_filter_period_html,
            &ReportWidget::on_toolButton_export_filter_period_html_clicked);
    clicked(ui->toolButton_export_filter_period_xml,
            &ReportWidget::on_toolButton_export_filter_period_xml_clicked);
    clicked(ui->toolButton_export_filter_eventLogs_xls,
            &ReportWidget::on_toolButton_export_filter_eventLogs_xls_clicked);
    clicked(ui->toolButton_export_filter_eventLogs_csv,
            &ReportWidget::on_toolButton_export_filter_eventLogs_csv_clicked);
    clicked(ui->toolButton_export_filter_eventLogs_html,
            &ReportWidget::on_toolButton_export_filter_eventLogs_html_clicked);
    clicked(ui->toolButton_export_filter_eventLogs_xml,
            &ReportWidget::on_toolButton_export_filter_eventLogs_xml_clicked);
    clicked(ui->widget_alarmReporting->excelExportButton(),
            &ReportWidget::on_toolButton_export_filter_alarmLogs_xls_clicked);
    clicked(ui->widget_alarmReporting->csvExportButton(),
            &ReportWidget::on_toolButton_export_filter_alarmLogs_csv_clicked);

    // Chart tools.
    toggled(ui->radioButton_fixValAxis, &ReportWidget::on_radioButton_fixValAxis_clicked);
    toggled(ui->radioButton_dynamicValAxis, &ReportWidget::on_radioButton_dynamicValAxis_clicked);
    toggled(ui->radioButton_ucValAxis, &ReportWidget::on_radioButton_ucValAxis_clicked);
    connect(ui->spinBox_valHigh, qOverload<int>(&QSpinBox::valueChanged), this,
            &ReportWidget::on_spinBox_valHigh_valueChanged);
    // The low limit's slot reads the text the box shows.
    connect(ui->spinBox_valLow, &QSpinBox::textChanged, this, &ReportWidget::on_spinBox_valLow_valueChanged);
    toggled(ui->pushButton_drawerupdown, &ReportWidget::on_pushButton_drawerupdown_clicked);
    clicked(ui->pushButton_print, &ReportWidget::on_pushButton_print_clicked);
}

// Builds the form and its controls only. finishConstruction is not run, so this window gets no tag
// database, filter models or engine and asks the server for nothing; the tests of m_tagFilter and
// m_engine in the slots cover that state.
ReportWidget::ReportWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ReportWidget)
{
    ui->setupUi(this);
    finishForm();
    connectForm();
    initClass();
    ui->toolButton_reportTemplates->hide();
    ui->tableView_tagPeriodFilter->setUniformRowHeights(true);
    FieldWidths::keepWhole(this);
}

// Only the frame exists after this unless making is MadeAtOnce. Otherwise the caller has to go on
// calling buildStep until it returns false; before that the controls, models and engine may still
// be absent.
ReportWidget::ReportWidget(TagChannelItemModel *tagDatabase, QWidget *parent, Making making)
    : QWidget(parent)
    , ui(new Ui::ReportWidget)
    , m_givenDatabase(tagDatabase)
{
    ui->setupFrame(this);
    if (making == MadeAtOnce) {
        while (buildStep()) {
        }
    }
}

// Does one piece of the construction and tells whether more is left, so that a caller can return
// to its event loop between pieces. The parts of the form come first, one a call, then the three
// steps of the switch.
bool ReportWidget::buildStep()
{
    if (ui->setupNextPart())
        return true;
    // The form whole, the construction goes on in its order, a piece a step.
    switch (m_setupStepsDone) {
    case 0:
        finishForm();
        connectForm();
        break;
    case 1:
        initClass();
        break;
    case 2:
        finishConstruction();
        break;
    default:
        return false;
    }
    // Counting from 0, the first two steps return true (1 and 2 are below 3) and the third returns
    // false. A further call falls into the default branch and changes nothing. A step added to the
    // switch needs this number raised too, or it is never reached.
    return ++m_setupStepsDone < 3;
}

// The last step, which needs the whole form and the panels made by initClass. The models come
// first, then the engine, then initClassFinal, which asks the engine for its report model. A null
// database skips the models, while the engine is made all the same.
void ReportWidget::finishConstruction()
{
    m_tagDatabase = m_givenDatabase;
    initProjectDbModels();

    m_engine = new ReportDataEngine(this);
    connect(m_engine, &ReportDataEngine::reportModelReady, this, &ReportWidget::showReportResult);
    ui->widget_plot->setReportEngine(m_engine);
    ui->widget_alarmReporting->setReportEngine(m_engine);

    // The protocol client times every report query (the one table of
    // requests waiting for answers) and says when one got none.
    connect(Comm::instance(), &Comm::reportQueryUnanswered, this, [this](int why) {
        // Every branch ends in endRunUnanswered, so the busy animation stops and a text takes the
        // result's place whatever the reason. A reason not named here counts as a timeout.
        switch (why) {
        case Comm::ReportNotSent:
            endRunUnanswered(tr("The query was not sent: the client is not logged in to the server."));
            break;
        case Comm::ReportConnectionEnded:
            endRunUnanswered(
                tr("The connection to the server ended before the answer came. Run the query again."));
            break;
        default:
            onQueryTimeout();
            break;
        }
    });

    ui->toolButton_reportTemplates->hide();
    initClassFinal();
    ui->tableView_tagPeriodFilter->setUniformRowHeights(true);
}

ReportWidget::~ReportWidget()
{
    // Frees the object that holds the form's pointers. The widgets themselves are children of this
    // window and are destroyed after it by the QWidget base.
    delete ui;
}

// Sets up all that needs no tag database, so both constructors can use it. The resources are
// registered ahead of the first ":/" path used below.
void ReportWidget::initClass()
{
    initReportWindowResources();
    DateTimeTyping::installAll(this);
    InterfaceLocale::applyToDateFields(this);
    // The query form gets pointers to this window's own controls and makes none itself. What the
    // operator sets there is what readGuiSettingsIntoQuery reads, and updateGuiForFilter writes a
    // saved query back into the same controls.
    TagLogControls controls;
    controls.radioButton_dt_interval = ui->radioButton_dt_interval;
    controls.radioButton_dt_winlast = ui->radioButton_dt_winlast;
    controls.radioButton_dt_ondt = ui->radioButton_dt_ondt;
    controls.stackedWidget_datetime = ui->stackedWidget_datetime;
    controls.dateTimeEdit_start = ui->dateTimeEdit_start;
    controls.dateTimeEdit_end = ui->dateTimeEdit_end;
    controls.spinBox_lastval = ui->spinBox_lastval;
    controls.comboBox_lastunit = ui->comboBox_lastunit;
    controls.comboBox_dateType = ui->comboBox_dateType;
    controls.radioButton_thisDateTime = ui->radioButton_thisDateTime;
    controls.radioButton_specDateTime = ui->radioButton_specDateTime;
    controls.spinBox_thisShift = ui->spinBox_thisShift;
    controls.dateEdit_multi = ui->dateEdit_multi;
    controls.radioButton_alldata = ui->radioButton_alldata;
    controls.radioButton_stats = ui->radioButton_stats;
    controls.comboBox_statsPeriod = ui->comboBox_statsPeriod;
    controls.comboBox_statsType = ui->comboBox_statsType;
    m_queryForm = new TagLogQueryForm(controls, this);

    m_tagSavedPanel = new SavedFilters(ui->widget_savedContainer);
    m_tagSavedPanel->setParentWin(this);
    ui->gridLayout_savedFilters->addWidget(m_tagSavedPanel, 0, 1, 4, 1);
    // Its preferred width while there is room; where a long translation leaves
    // the page little, it gives way down to what its search field and list
    // need before the tab has to scroll sideways.
    m_tagSavedPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_tagSavedPanel->hide();
    // Both saved panels lead to runQuery, which picks the page by the query's content type and not
    // by the panel it came from.
    connect(m_tagSavedPanel, &SavedFilters::applyFilter, this, &ReportWidget::runQuery);

    m_eventSavedPanel = new SavedFilters(this);
    m_eventSavedPanel->setParentWin(this);
    connect(m_eventSavedPanel, &SavedFilters::applyFilter, this, &ReportWidget::runQuery);
    m_eventTimeEditor = new TimeIntervalWidget(this);

    NavBar *bar = ui->widget_navbarEvents;
    bar->addPage(m_eventSavedPanel, tr("Saved Filters"), QIcon(QStringLiteral(":/images/savedfilters.png")));
    bar->addPage(m_eventTimeEditor, tr("Time Interval"), QIcon(QStringLiteral(":/images/tinterval.png")));
    bar->setVisibleRows(2);
    bar->setStyleSheet(NavBar::loadStyle(QStringLiteral("office2007silver")));
    bar->setAutoPopup(true);
    bar->setShowOptionsMenu(false);

    // The animation is loaded and hidden here, so a run only has to show it: queryResultOnTable
    // does so for the tag table and applyFilterEvents for the event list. stopBusyAnimations hides
    // both again.
    for (AnimatedTreeView *view : {ui->tableView_tagPeriodFilter, ui->treeView_eventLogs}) {
        view->setAnimation(QStringLiteral(":/images/load.gif"));
        view->stopAndHideAnimation();
        view->setSortingEnabled(true);
    }
    ui->tableView_tagPeriodFilter->header()->setStretchLastSection(true);
    // Sized to the contents by the sliced fit of each result (showReportResult): the
    // header's own contents mode would measure a thousand rows at every sort in one go.
    ui->stackedWidget->setCurrentIndex(0);

    applyReportLocale();

    connect(ui->widget_plot, &ReportPlotWidget::addNewPlot, this, &ReportWidget::onAddNewPlot);
    if (PlotterWidget *plot = ui->widget_plot->plot()) {
        if (MyQCPlotWidget *canvas = plot->canvas()) {
            connect(canvas, &MyQCPlotWidget::requestRangeData, this, &ReportWidget::onPlotRangeChanged);
            connect(canvas, &MyQCPlotWidget::plotEvent, this, &ReportWidget::onPlotEvent);
            canvas->setAnimation(QStringLiteral(":/images/load.gif"));
            canvas->stopAndHideAnimation();
        }
        plot->setValueAxisLimits(ui->spinBox_valLow->value(), ui->spinBox_valHigh->value());
        // 1 is the value the dynamic axis button passes to applyValueAxis, so the limits set above
        // are stored but the chart starts with that kind of axis.
        plot->setVxControlType(ValAxisControl(1));
    }
    connect(ui->stackedWidget_tagReport, &SlidingStackedWidget::animationFinished, this,
            &ReportWidget::onSlideFinished);
    // With a single-shot timer, each visit to the channel page starts the wait afresh and the hint
    // appears at most once a visit.
    m_tooltipTimer.setSingleShot(true);
    connect(&m_tooltipTimer, &QTimer::timeout, this, &ReportWidget::onShowTooltipText);

    switchToChartView(true);
    ui->comboBox_statsPeriod->setEnabled(false);
    ui->comboBox_statsType->setEnabled(false);
    ui->stackedWidget_tagReport->setCurrentIndex(0);
    ui->stackedWidget_datetime->setCurrentIndex(0);

    // The history holds the home page from here on and is never emptied: navigateTo removes an
    // entry only when there are at least two. Its calls to last() rely on that.
    m_history = {PageHome};
    ui->widget_alarmReporting->setReportWidget(this);
    connect(ui->widget_alarmReporting, &AlarmReporting::navigateRequested, this, &ReportWidget::navigateTo);
    // The alarm page sends its own queries, so it has to report the start of a run here. Without
    // that the answer would be shown as the kind of the run before it.
    connect(ui->widget_alarmReporting, &AlarmReporting::alarmRunStarted, this,
            [this] { beginRun(RC_ALARMLOGS); });
    connect(ui->widget_alarmReporting, &AlarmReporting::saveQueryRequested, this,
            &ReportWidget::saveLatestQuery);
    // The window's own navigation (a button, an answer that brings its
    // result page, a linked query, the event navigation bar's page buttons) switches its
    // stacks' pages: each takes the popups opened from it along, as a tab of
    // the main window does. Watched once every page is in its stack.
    for (QStackedWidget *stack : findChildren<QStackedWidget *>()) {
        for (int i = 0; i < stack->count(); ++i)
            OpenPopups::closeWhenHidden(stack->widget(i));
    }
    // Its parts keep their fields whole (the saved panels and the alarm page
    // among them) before the pages take their sizes.
    FieldWidths::keepWhole(this);
    // The window scrolls on a small screen: each page asks for its own room
    // only, so the home tiles do not scroll for the width of a query form.
    CurrentPageSize::followAll(this);
}

// Changes the default locale of the whole process, not only of this window: each QLocale made
// without arguments afterwards follows it. The file name is relative, so the settings are looked
// for in the current working directory.
void ReportWidget::applyReportLocale()
{
    QSettings reporter(QStringLiteral("reporter.ini"), QSettings::IniFormat);
    const QLocale system = QLocale::system();
    const int language = SettingValue::integer(reporter, QStringLiteral("LocaleLang"), int(system.language()),
                                               QLocale::AnyLanguage, QLocale::LastLanguage);
    const int country =
        SettingValue::integer(reporter, QStringLiteral("LocaleCountry"), int(system.country()),
                              QLocale::AnyCountry, QLocale::LastCountry);
    QLocale::setDefault(QLocale(QLocale::Language(language), QLocale::Country(country)));
}

// Puts a filter model between each of the database's models and its view. The filters and the two
// lists of chosen items belong to this window, and the source models are only borrowed. Without a
// database nothing is made, and the slots find m_tagFilter and m_channelFilter unset.
void ReportWidget::initProjectDbModels()
{
    if (!m_tagDatabase)
        return;
    m_tagModel = m_tagDatabase->getTagModel();
    m_alarmModel = m_tagDatabase->getAlarmModel();
    m_channelModel = m_tagDatabase->getChModel();

    m_tagFilter = new TagFilterModel(this);
    m_tagFilter->setSourceModel(m_tagModel);
    m_tagFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_alarmFilter = new AlarmFilterModel(this, 0);
    m_alarmFilter->setSourceModel(m_alarmModel);
    m_alarmFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // A plant's tags and alarms are many: their lists fill over a few turns of the
    // event loop instead of holding it for the first pass over all of them.
    m_tagFilter->filterInSlices();
    m_alarmFilter->filterInSlices();
    m_channelFilter = new ChannelFilterModel(this);
    m_channelFilter->setSourceModel(m_channelModel);
    m_channelFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    ui->widget_alarmReporting->setAlarmModel(m_alarmFilter);

    m_chosenTags = chosenModel(this, tr("Tag ID"), tr("Tag Name"));
    m_chosenAlarms = chosenModel(this, tr("Alarm ID"), tr("Alarm Name"));
    ui->treeView_selectedTags->setModel(m_chosenTags);
    ui->treeView_selectedTags->setDeleteEnabled(true);
    ui->widget_alarmReporting->setSelectedAlarmModel(m_chosenAlarms);

    // Header texts go in before the views take the models: a text changed under a
    // view that sizes its columns to their contents lays out every row again (all
    // of a plant's tags), even while the view is hidden.
    if (m_channelModel) {
        m_channelModel->setHeaderData(1, Qt::Horizontal, tr("Channel Name"));
        m_channelModel->setHeaderData(18, Qt::Horizontal, tr("Station Name"));
        m_channelModel->setHeaderData(21, Qt::Horizontal, tr("Description"));
    }
    m_tagFilter->setHeaderData(0, Qt::Horizontal, tr("Tag ID"));
    m_tagFilter->setHeaderData(1, Qt::Horizontal, tr("Tag Name"));

    ui->treeView_channels->setModel(m_channelFilter);
    // Has to follow setModel: a Qt view gets a new selection model with each model it is given,
    // and a connection to the former one would not hear of selections in this list.
    connect(ui->treeView_channels->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ReportWidget::itemSelected);
    connect(ui->treeView_channels, &QTreeView::doubleClicked, this, &ReportWidget::onDoubleclickChannelsTree);
    connect(ui->treeView_tags, &QTreeView::doubleClicked, this, &ReportWidget::onDoubleclickTagsTree);
    EnterActivates::install(ui->treeView_channels);
    EnterActivates::install(ui->treeView_tags);
    ui->treeView_tags->setModel(m_tagFilter);
    for (QTreeView *tree :
         {static_cast<QTreeView *>(ui->treeView_channels), static_cast<QTreeView *>(ui->treeView_tags)}) {
        // A plant's tags: fitted to their contents in slices, not in one step per change.
        SlicedColumnFit::of(tree)->followContents();
        enableSortingWhenShown(tree);
    }
    ui->stackedWidget_dataView->setCurrentIndex(0);
    ui->widget_plot->setTchModel(m_tagDatabase);
}

void ReportWidget::initClassFinal()
{
    if (m_engine && m_engine->reportModel())
        ui->tableView_tagPeriodFilter->setModel(m_engine->reportModel());
    if (Comm *comm = Comm::instance())
        comm->requestGetReports();
    // The panels keep working on this window's own list, which is still empty here;
    // onGetReadFilterSettings fills it and adds the rows when the server's answer comes.
    m_tagSavedPanel->setSavedQueries(RC_TAGLOGS, &m_savedQueries);
    m_eventSavedPanel->setSavedQueries(RC_EVENTLOGS, &m_savedQueries);
    // All extra height or width goes to the first part of the splitter, and the second keeps its
    // size. plotSelectedTags sets the same shares again.
    ui->splitter->setStretchFactor(0, 100);
    ui->splitter->setStretchFactor(1, 0);
    ui->widget_plot->setMinimumHeight(MinimumPlotHeight);
    ui->widget_plot->setPermanent();
}

// Navigation.

void ReportWidget::navigateTo(int page)
{
    // Example: with Home, Report kind, Tags and Chart in the history, going to the table turns the
    // last entry into Table, and one Back then shows Tags. At the first entry there is nothing to
    // remove, so Back goes straight to the home page and still emits pageChanged.
    if (page == PageBack) {
        if (m_history.size() <= 1) {
            m_currentPage = PageHome;
            ui->stackedWidget->setCurrentIndex(0);
            emit pageChanged(PageHome);
            return;
        }
        m_history.removeLast();
        m_currentPage = m_history.last();
    } else {
        // Chart and table are two views of one result: switching between them is
        // no step of its own, so one Back from either leaves the result.
        const auto isResult = [](int id) {
            return id == PageChart || id == PageTable;
        };
        m_currentPage = page;
        if (isResult(page) && isResult(m_history.last()))
            m_history.last() = page;
        else
            m_history.append(page);
    }
    // Showing a page sends no query. Back to a result therefore shows what its view still holds,
    // and callers that want fresh data run the query themselves afterwards.
    showPage(m_currentPage);
    emit pageChanged(m_currentPage);
}

void ReportWidget::slideTagReport(int index)
{
    ui->stackedWidget->setCurrentIndex(1);
    // Noted before the slide is asked for, as the stack may ignore the request. If page 1 is
    // sliding in when page 3 is wanted, the slide ends on 1, onSlideFinished finds 3 here and
    // starts another one.
    m_wantedSlide = index;
    ui->stackedWidget_tagReport->slideInIdx(index, SlidingStackedWidget::AUTOMATIC);
}

void ReportWidget::onSlideFinished()
{
    // The stack ignores changes while it slides: catch up with the page asked for
    // meanwhile, or the shown page would differ from the current one.
    if (ui->stackedWidget_tagReport->currentIndex() != m_wantedSlide)
        ui->stackedWidget_tagReport->slideInIdx(m_wantedSlide, SlidingStackedWidget::AUTOMATIC);
}

void ReportWidget::showPage(int page)
{
    // The outer stack has the home page at 0, the sliding tag report at 1, the alarm page at 2 and
    // the events at 3. Chart and table share slide 3 and differ only in the inner data view. An
    // unknown id leaves the display as it was.
    switch (page) {
    case PageHome:
        ui->stackedWidget->setCurrentIndex(0);
        break;
    case PageReportKind:
        slideTagReport(0);
        break;
    case PageChannels:
        slideTagReport(1);
        m_tooltipTarget = ui->treeView_channels;
        m_tooltipText =
            tr("<h1 style=\"color: #5e9ca0;\"><span style=\"color: #ff6600;\">Double click on the station "
               "to view sub tags</span></h1>");
        // The hint waits until the page has been open for a while. onShowTooltipText checks the
        // page again when the time is up, so leaving early shows nothing.
        m_tooltipTimer.start(TooltipDelayMs);
        break;
    case PageTags:
        slideTagReport(2);
        break;
    case PageChart:
    case PageTable:
        slideTagReport(3);
        ui->stackedWidget_dataView->setCurrentIndex(page == PageChart ? 0 : 1);
        break;
    case PageAlarmSelection:
    case PageAlarmHistory:
        ui->stackedWidget->setCurrentIndex(2);
        // Both alarm pages share one page of the outer stack; the alarm widget is told which of
        // its own to show.
        ui->widget_alarmReporting->navigateTo(page);
        break;
    case PageEventLogs:
        ui->stackedWidget->setCurrentIndex(3);
        break;
    default:
        break;
    }
}

void ReportWidget::onShowTooltipText()
{
    // Only while the channel page is still the one shown.
    if (!m_tooltipTarget || m_currentPage != PageChannels)
        return;
    QToolTip::showText(m_tooltipTarget->mapToGlobal(QPoint(200, 300)), m_tooltipText, m_tooltipTarget);
}

void ReportWidget::on_toolButton_tags_clicked()
{
    navigateTo(PageReportKind);
}
void ReportWidget::on_toolButton_alarms_clicked()
{
    navigateTo(PageAlarmSelection);
}
void ReportWidget::on_toolButton_events_clicked()
{
    navigateTo(PageEventLogs);
}
void ReportWidget::on_pushButton_backToMain_clicked()
{
    navigateTo(PageBack);
}
void ReportWidget::on_pushButton_backToReportselection_clicked()
{
    navigateTo(PageBack);
}
void ReportWidget::on_pushButton_backToChannels_clicked()
{
    navigateTo(PageBack);
}
void ReportWidget::on_pushButton_backToTagSelection_clicked()
{
    navigateTo(PageBack);
}
void ReportWidget::on_pushButton_back2_2_clicked()
{
    navigateTo(PageBack);
}
void ReportWidget::on_pushButton_stations_clicked()
{
    navigateTo(PageChannels);
}

void ReportWidget::on_pushButton_allTags_clicked()
{
    if (m_tagFilter) {
        // Replaces the restriction to one channel that onDoubleclickChannelsTree may have left,
        // while the text typed in the filter box still applies.
        m_tagFilter->setFilterForColumn(-1, QVariant());
        m_tagFilter->setFilterRegExp(ui->lineEdit_tagFilter->text());
    }
    navigateTo(PageTags);
}

// Channel page.

void ReportWidget::on_lineEdit_chfilter_textChanged(const QString &text)
{
    if (!m_channelFilter)
        return;
    // The selection is cleared while its rows are still in the list, so itemSelected hears of the
    // change before the new filter takes rows away.
    ui->treeView_channels->clearSelection();
    m_channelFilter->setFilterRegExp(text);
}

void ReportWidget::on_checkBox_hideCh_clicked(bool checked)
{
    if (!m_channelFilter)
        return;
    m_channelFilter->hideChannelsWithNoStation(checked);
    m_channelFilter->setFilterRegExp(QString());
}

void ReportWidget::onDoubleclickChannelsTree(const QModelIndex &index)
{
    if (!m_tagFilter || !m_channelModel)
        return;
    // The list is filtered and sorted, so row 3 of the view can be any row of the channel model.
    // Reading the id with the view's own row number would pick another channel.
    const QModelIndex source = m_channelFilter->mapToSource(index);
    // A channel id that is not a number reads as 0.
    const int channelId = m_channelModel->index(source.row(), 0, source.parent()).data().toString().toInt();
    // Two filters work together here: column 2 must equal the channel's id, and the typed text is
    // matched against column 1, the tag name.
    m_tagFilter->setFilterForColumn(2, channelId);
    m_tagFilter->setFilterRegexColumn(1);
    m_tagFilter->setFilterRegExp(ui->lineEdit_tagFilter->text());
    navigateTo(PageTags);
}

// Tag page.

void ReportWidget::on_comboBox_tagFilterType_currentIndexChanged(int index)
{
    if (!m_tagFilter)
        return;
    // The index in the combo box serves directly as the column number of the tag model, so its
    // entries have to stay in the order of the columns. The heading of column 2 then takes the
    // text of the chosen entry.
    m_tagFilter->setFilterRegexColumn(index);
    m_tagFilter->setFilterRegExp(ui->lineEdit_tagFilter->text());
    m_tagFilter->setHeaderData(2, Qt::Horizontal, ui->comboBox_tagFilterType->currentText());
}

void ReportWidget::on_lineEdit_tagFilter_textChanged(const QString &text)
{
    if (m_tagFilter)
        m_tagFilter->setFilterRegExp(text);
}

void ReportWidget::on_checkBox_hdTags_clicked(bool checked)
{
    if (!m_tagFilter)
        return;
    m_tagFilter->hideTagsWithNoDescription(checked);
    m_tagFilter->setFilterRegExp(QString());
}

void ReportWidget::addSelectedTags()
{
    if (!m_tagFilter || !ui->treeView_tags->selectionModel())
        return;
    // Gives one index for each selected cell, so a row selected over several columns turns up
    // several times. The id check below lets only the first of them add the tag.
    const QModelIndexList selected = ui->treeView_tags->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        bool isNumber = false;
        // Skips a cell whose own text is the number -1. Text that is no number gives 0 and passes.
        if (index.data().toString().toInt(&isNumber) == -1 && isNumber)
            continue;
        const QString id = m_tagFilter->index(index.row(), 0, index.parent()).data().toString();
        const QString name = m_tagFilter->index(index.row(), 1, index.parent()).data().toString();
        // Keeps each id once in the list of chosen tags, by an exact match in column 0, so adding
        // the same tag twice has no effect.
        if (!m_chosenTags->findItems(id, Qt::MatchExactly, 0).isEmpty())
            continue;
        auto *idItem = new QStandardItem(id);
        idItem->setEditable(false);
        auto *nameItem = new QStandardItem(name);
        nameItem->setEditable(false);
        m_chosenTags->appendRow({idItem, nameItem});
    }
}

void ReportWidget::on_pushButton_addSelectedTags_clicked()
{
    addSelectedTags();
}

void ReportWidget::onDoubleclickTagsTree(const QModelIndex &)
{
    addSelectedTags();
}

void ReportWidget::on_pushButton_clearSelectedTags_clicked()
{
    // Removing the rows keeps the column headings; clear() would take the translated headings away
    // as well.
    if (m_chosenTags)
        m_chosenTags->removeRows(0, m_chosenTags->rowCount());
}

void ReportWidget::on_pushButton_showHideSF_clicked(bool checked)
{
    m_tagSavedPanel->setVisible(checked);
}

void ReportWidget::on_pushButton_viewTableOrChart_clicked(bool checked)
{
    // The button is checked while the chart is shown.
    navigateTo(checked ? PageChart : PageTable);
    // In vtype 1 stands for the chart and 0 for the table. runQuery reads it the same way, so a
    // query saved from either view opens in that view again.
    m_latestTagQuery.vtype = checked ? 1 : 0;
    switchToChartView(checked);
    readGuiSettingsIntoQuery();
    if (!NestedLoop::processEvents(this))
        return;
    // Runs only if the event processing above returned true; on false the slot ends with no member
    // touched after the nested events.
    runLatestQueryOnPage();
}

// Answers, saved and linked queries.

void ReportWidget::runQuery(ReportQueryData *query)
{
    // The common way in for queries from both saved panels and for a linked one. The page is
    // opened and its controls are filled from the query before anything is sent, so what the
    // operator sees agrees with what is run.
    if (!query)
        return;
    switch (query->contentType) {
    case RC_ALARMLOGS:
        navigateTo(PageAlarmHistory);
        ui->widget_alarmReporting->updateGuiForAlarmFilter(query);
        break;
    case RC_EVENTLOGS:
        navigateTo(PageEventLogs);
        m_eventTimeEditor->setTimeinterval(query->timeinterval);
        break;
    case RC_TAGLOGS:
    case RC_TAGSTATISTICS: {
        const bool chart = query->vtype == 1;
        const int page = chart ? PageChart : PageTable;
        if (m_currentPage != page)
            navigateTo(page);
        switchToChartView(chart);
        ui->pushButton_viewTableOrChart->setChecked(chart);
        m_queryForm->updateGuiForFilter(query);
        break;
    }
    default:
        break;
    }
    // Copied after the controls are filled, so the stored query is the one given, whatever slots
    // the switch above set off. The caller's object need not outlive the call for the sake of this
    // copy.
    m_latestTagQuery = *query;
    // An alarm or event query only fills its page: it is sent from there.
    runLatestQueryOnPage();
}

void ReportWidget::runLatestQueryOnPage()
{
    if (m_currentPage == PageChart)
        queryResultOnChart(&m_latestTagQuery);
    else if (m_currentPage == PageTable)
        queryResultOnTable(&m_latestTagQuery);
}

bool ReportWidget::readGuiSettingsIntoQuery()
{
    // The page now shown is passed along, so the outcome can depend on whether this is called
    // before or after navigateTo.
    return m_queryForm->readGuiSettingsIntoQuery(m_latestTagQuery, m_currentPage);
}

void ReportWidget::plotSelectedTags()
{
    m_queryForm->initFilterView();
    // The chosen tags go into the query first, then the time and report settings from the
    // controls. The chart page opens even if the query turns out invalid; in that case no plot is
    // given it.
    ReportQueries::getSelectedTagsIntoQuery(m_chosenTags, m_tagModel, m_latestTagQuery);
    readGuiSettingsIntoQuery();
    navigateTo(PageChart);
    if (m_latestTagQuery.valid) {
        for (ReportPlotWidget *plot : allPlots())
            plot->initPlot(m_latestTagQuery);
    }
    ui->splitter->setStretchFactor(0, 100);
    ui->splitter->setStretchFactor(1, 0);
}

void ReportWidget::on_pushButton_reportSelectedTags_clicked()
{
    plotSelectedTags();
}

void ReportWidget::on_pushButton_goInterval_clicked()
{
    // Marks the next range change reported by the chart as a result of this button and not of the
    // operator moving the chart. onPlotRangeChanged then keeps the interval chosen in the
    // controls, and clears the mark.
    m_applyFlag = true;
    readGuiSettingsIntoQuery();
    runLatestQueryOnPage();
}

void ReportWidget::on_pushButton_saveFilter_clicked()
{
    saveLatestQuery(m_latestTagQuery);
}

void ReportWidget::saveLatestQuery(const ReportQueryData &query)
{
    // One path for the tag page and the alarm page: both save into the tag page's panel.
    AddNewFilterDialog dialog;
    if (!NestedLoop::accepted(this, &dialog))
        return;
    // For the tag page, query refers to m_latestTagQuery itself, so the copy is taken after the
    // dialog closes and has any change made while it was open. The new name also goes to
    // m_latestTagQuery, except for an alarm query, which is not the one kept there.
    ReportQueryData copy = query;
    copy.queryname = dialog.filterName();
    if (query.contentType != RC_ALARMLOGS)
        m_latestTagQuery.queryname = copy.queryname;
    // A query that did not reach the server is not listed; saveFilter has
    // told the operator why.
    m_tagSavedPanel->addNewSavedFilter(copy);
}

void ReportWidget::queryResultOnChart(ReportQueryData *query)
{
    if (!query)
        return;
    for (ReportPlotWidget *plot : allPlots())
        plot->plotQuery(*query);
}

void ReportWidget::queryResultOnTable(ReportQueryData *query)
{
    // Starts a new table run from its first page. query often points to m_latestTagQuery itself,
    // which makes the assignment below a self-assignment and the row limit a change to the stored
    // query.
    if (!query || !query->valid)
        return;
    ui->tableView_tagPeriodFilter->showAndStartAnimation();
    query->limitRowCount = MaxTableRows;
    m_latestTagQuery = *query;
    if (m_engine)
        m_engine->setQueryData(m_latestTagQuery);
    // An interval such as the last hour would move on between two clicks. It is fixed once, by the
    // server's time, and all pages of this run are cut from that same window.
    m_pageWindow = ReportQueries::fixedWindow(m_latestTagQuery.timeinterval, ServerClock::instance().nowMs());
    m_pageCounter = 0;
    m_endOfData = false;
    updateRecords(FirstPage);
    // Comes after updateRecords. For a report kind the table cannot page, that call only queues
    // onQueryTimeout, which runs later, finds the kind noted here and puts its text in the tag
    // table.
    beginRun(RC_TAGLOGS);
}

void ReportWidget::applyFilterEvents(ReportQueryData *query)
{
    if (!query)
        return;
    m_eventTimeEditor->setTimeinterval(query->timeinterval);
    // Off while an event query is waiting, so it cannot be sent twice. Both ways a run can end
    // switch it on again: showReportResult and the event branch of endRunUnanswered.
    ui->toolButton_applyEventFilter->setEnabled(false);
    ui->treeView_eventLogs->showAndStartAnimation();
    m_eventQuery = *query;
    // The kind is noted before the request goes out, so an answer or a refusal finds it in place
    // however soon it comes.
    beginRun(RC_EVENTLOGS);
    if (Comm *comm = Comm::instance())
        comm->requestReport(m_eventQuery);
}

void ReportWidget::on_toolButton_applyEventFilter_clicked()
{
    ReportQueryData query = ReportQueries::collectFilterData_events(m_eventTimeEditor->timeinterval());
    if (query.valid)
        applyFilterEvents(&query);
}

// Narrows the query to the page before or after the shown one. Returns false, with the query
// untouched, for a report kind the table cannot page: 0 and 21 to 26 pass, while RangeReport, 28,
// does not.
bool ReportWidget::pageRequest(ReportQueryData &query, int dir, const QAbstractItemModel *shown)
{
    const int repTip = query.reptypedef.repTip;
    if (repTip != RawReport && (repTip < FirstStatisticReport || repTip > LastStatisticReport))
        return false;
    // The shown page's time span. Every row counts, not only the first and the
    // last: the table sorts, and its date texts do not sort in time order. An
    // empty table or unreadable times leave the interval as it is.
    qint64 first = -1;
    qint64 last = -1;
    const int rows = shown ? shown->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        const QDateTime t = QDateTime::fromString(shown->index(row, 0).data().toString(), RowTimeFormat);
        if (!t.isValid())
            continue;
        // -1 stands for no time read yet, so the first valid row sets both ends and the others
        // widen the span.
        const qint64 at = t.toMSecsSinceEpoch();
        first = first < 0 ? at : qMin(first, at);
        last = qMax(last, at);
    }
    TimeIntervalDef &t = query.timeinterval;
    // Example: window 08:00 to 12:00, shown rows from 10:00 to 11:00. Next moves the start to
    // 11:00, Previous moves the end to 10:00. qMin and qMax keep the new bound inside the window.
    if (dir == PreviousPage) {
        if (first >= 0)
            t.endTime = qMin(t.endTime, first);
        // A negative limit asks for rows counted back from the end of the interval, 10000 becoming
        // -10000. The query here is a copy made by updateRecords, so the stored limit stays
        // positive for the comparison in showReportResult.
        query.limitRowCount = -query.limitRowCount;
    } else if (dir == NextPage) {
        if (last >= 0)
            t.startTime = qMax(t.startTime, last);
    }
    return true;
}

void ReportWidget::updateRecords(int dir)
{
    // Works on a copy, so the stored query keeps its own interval and limit, and each page is cut
    // anew from the fixed window, not from the cut of the page before.
    ReportQueryData copy = m_latestTagQuery;
    copy.timeinterval = m_pageWindow;
    // A page is counted from the one shown: pressed again before its answer came, a
    // button asks for the same page anew.
    if (dir != FirstPage)
        m_pageCounter = m_paging.shownPage();
    if (dir == PreviousPage) {
        // The test uses the number before the decrement. From page 2 it goes on with 1; from page
        // 0 it would reach -1, so it is put back to 0 and the operator is told there is nothing
        // earlier.
        if (m_pageCounter-- <= 0) {
            m_pageCounter = 0;
            ui->tableView_tagPeriodFilter->stopAndHideAnimation();
            NestedLoop::message(this, QMessageBox::Information, this, tr("No more data"),
                                tr("No more previous data on this interval"));
            return;
        }
    } else if (dir == NextPage) {
        // Set by showReportResult once the data has run out, so no request is sent for a page
        // known to be empty.
        if (m_endOfData) {
            ui->tableView_tagPeriodFilter->stopAndHideAnimation();
            NestedLoop::message(this, QMessageBox::Information, this, tr("No more data"),
                                tr("No more new data on this interval"));
            return;
        }
        ++m_pageCounter;
    } else {
        m_pageCounter = 0;
        m_endOfData = false;
    }
    // A page reached going forwards is asked again as it was then: counted back from
    // the shown page's first time, it would lose the rows of that time it holds.
    TablePaging::Start start;
    // When the page's start is known, going back is sent with FirstPage as its direction: the
    // limit stays positive and the shown rows do not cut the interval.
    const bool again = dir == PreviousPage && m_paging.startOf(m_pageCounter, &start);
    if (!pageRequest(copy, again ? int(FirstPage) : dir, ui->tableView_tagPeriodFilter->model())) {
        // A run of a report kind the table cannot page asks for nothing, so
        // no answer will come: it ends as unanswered once it has started.
        if (dir == FirstPage)
            QMetaObject::invokeMethod(this, &ReportWidget::onQueryTimeout, Qt::QueuedConnection);
        return;
    }
    // Example: the window starts at 08:00 and the page first began at 09:30, so the request starts
    // at 09:30. A negative time means no start was noted, and the window's own start stays.
    if (again && start.time >= 0)
        copy.timeinterval.startTime = qMax(copy.timeinterval.startTime, start.time);
    // Records direction and page number before the request leaves, because the answer is later
    // judged by them in m_paging.take.
    m_paging.requested(dir, m_pageCounter);
    // Only the answer to this request is the page's: one still being read is dropped.
    if (m_engine)
        m_engine->dropAnswerInProgress();
    if (Comm *comm = Comm::instance())
        comm->requestReport(copy);
}

void ReportWidget::on_pushButton_nextRecords_clicked()
{
    updateRecords(NextPage);
}

void ReportWidget::on_pushButton_prevRecords_clicked()
{
    updateRecords(PreviousPage);
}

void ReportWidget::stopBusyAnimations()
{
    ui->tableView_tagPeriodFilter->stopAndHideAnimation();
    ui->treeView_eventLogs->stopAndHideAnimation();
}

void ReportWidget::onQueryTimeout()
{
    endRunUnanswered(tr("Query Timed Out! No reply from server..."));
}

// Ends the run by showing the text as a one-cell result in the view that was waiting, so an old
// result does not pass for the new one. Used for timeouts, unsent queries and lost connections.
void ReportWidget::endRunUnanswered(const QString &text)
{
    m_runPending = false;
    stopBusyAnimations();
    // Only the latest message model is kept. A Qt item view still showing the old one falls back
    // to an empty model when it is destroyed.
    delete m_timeoutModel;
    m_timeoutModel = new QStandardItemModel(1, 1, this);
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    m_timeoutModel->setItem(0, 0, item);
    // Goes by the kind of the run last begun and not by the page shown, as the operator may have
    // moved on while waiting.
    switch (m_pendingContent) {
    case RC_ALARMLOGS:
        ui->widget_alarmReporting->setAlarmOutputModel(m_timeoutModel);
        break;
    case RC_EVENTLOGS:
        ui->treeView_eventLogs->setModel(m_timeoutModel);
        ui->toolButton_applyEventFilter->setEnabled(true);
        break;
    default:
        ui->tableView_tagPeriodFilter->setModel(m_timeoutModel);
        break;
    }
}

// Called once for each new run. Paging within a table run does not come through here;
// updateRecords drops the unfinished answer itself for each page it asks for.
void ReportWidget::beginRun(int content)
{
    m_pendingContent = content;
    m_runPending = true;
    // An earlier run's answer still being built belongs to that run.
    if (m_engine)
        m_engine->dropAnswerInProgress();
}

void ReportWidget::displayReportData(const QByteArray &answer)
{
    if (!m_engine)
        return;
    // The kind is copied when the answer arrives because the model is reported ready by a signal
    // of its own. A run begun in between changes m_pendingContent, but not what this answer is
    // shown as.
    m_answerContent = m_pendingContent;
    m_engine->parseDataToModel(answer);
}

void ReportWidget::showReportResult()
{
    // Reached through the engine's reportModelReady signal, once an answer is fully read into its
    // model. The model is wrapped in a new proxy together with the tag database, and the kind
    // noted in displayReportData picks the view.
    m_runPending = false;
    QStandardItemModel *model = m_engine->reportModel();
    // A table page loses the rows its neighbours show; only a page asked for forwards
    // can end the data.
    m_endOfData = m_answerContent == RC_TAGLOGS ? m_paging.take(model, m_latestTagQuery.limitRowCount)
                                                : model && model->rowCount() < m_latestTagQuery.limitRowCount;
    // Deleted later and not at once, because a view may still be showing the old proxy. The switch
    // below gives the view its new model before the event loop gets to the deletion.
    if (m_resultProxy)
        m_resultProxy->deleteLater();
    m_resultProxy = new ReportProxyModel;
    m_resultProxy->setParent(this);
    m_resultProxy->setModels(m_tagDatabase, model);
    switch (m_answerContent) {
    case RC_ALARMLOGS:
        // The engine is given the same proxy that the page shows, for this kind and for events; a
        // tag result goes to its view alone.
        m_engine->setAlarmLogsModel(m_resultProxy);
        ui->widget_alarmReporting->setAlarmOutputModel(m_resultProxy);
        break;
    case RC_EVENTLOGS:
        m_engine->setEventLogsModel(m_resultProxy);
        ui->treeView_eventLogs->setModel(m_resultProxy);
        fitResultColumns(ui->treeView_eventLogs, EventColumnWidth);
        break;
    default:
        ui->tableView_tagPeriodFilter->setModel(m_resultProxy);
        fitResultColumns(ui->tableView_tagPeriodFilter, 0);
        break;
    }
    ui->toolButton_applyEventFilter->setEnabled(true);
    stopBusyAnimations();
}

// Exports: each writes the engine's last parsed result of its kind; one that fails says
// so. With no result of that kind yet, or an answer that held no row (and so names no
// column), there is no file to write: they say so at once (the alarm HTML and XML exports
// write a file that says it). A result with columns but no rows writes its empty form.

void ReportWidget::exportResult(ReportDataEngine::ResultKind kind, ReportEngine::ExportFormat format)
{
    // Without an engine a null model is tested, which leads to the same message as a missing
    // result.
    if (!ReportEngine::hasColumnsToWrite(m_engine ? m_engine->resultModel(kind) : nullptr, {})) {
        FileExport::tellNothingToExport(this, this);
        return;
    }
    // The lambda runs only once a file has been chosen, so it holds kind and format by value and
    // tests the engine again. Its return value tells saveAs whether the writing worked.
    FileExport::saveAs(this, this, ReportEngine::fileFilter(format),
                       [this, kind, format](const QString &file) {
                           return m_engine && m_engine->writeResult(kind, format, file);
                       });
}

// Writes the last answer received, which for a tag table is one page and not the whole interval; a
// longer interval has to be paged and exported piece by piece.
void ReportWidget::on_toolButton_export_filter_period_excell_clicked()
{
    exportResult(ReportDataEngine::TagLogs, ModelExporter::Xlsx);
}

void ReportWidget::on_toolButton_export_filter_period_csv_clicked()
{
    exportResult(ReportDataEngine::TagLogs, ModelExporter::Csv);
}

void ReportWidget::on_toolButton_export_filter_period_html_clicked()
{
    exportResult(ReportDataEngine::TagLogs, ModelExporter::Html);
}

void ReportWidget::on_toolButton_export_filter_period_xml_clicked()
{
    exportResult(ReportDataEngine::TagLogs, ModelExporter::Xml);
}

void ReportWidget::on_toolButton_export_filter_eventLogs_xls_clicked()
{
    exportResult(ReportDataEngine::EventLogs, ModelExporter::Xlsx);
}

void ReportWidget::on_toolButton_export_filter_eventLogs_csv_clicked()
{
    exportResult(ReportDataEngine::EventLogs, ModelExporter::Csv);
}

void ReportWidget::on_toolButton_export_filter_eventLogs_html_clicked()
{
    exportResult(ReportDataEngine::EventLogs, ModelExporter::Html);
}

void ReportWidget::on_toolButton_export_filter_eventLogs_xml_clicked()
{
    exportResult(ReportDataEngine::EventLogs, ModelExporter::Xml);
}

void ReportWidget::on_toolButton_export_filter_alarmLogs_xls_clicked()
{
    exportResult(ReportDataEngine::AlarmLogs, ModelExporter::Xlsx);
}

void ReportWidget::on_toolButton_export_filter_alarmLogs_csv_clicked()
{
    exportResult(ReportDataEngine::AlarmLogs, ModelExporter::Csv);
}

void ReportWidget::onGetReadFilterSettings(const QString &text)
{
    // Appended, never cleared: the panels' links point into this list.
    const int firstNew = m_savedQueries.size();
    for (const QString &json : SavedQueries::splitServerList(text))
        m_savedQueries.append(SavedQueries::loadFilter(json));
    // Rows for the new entries only, so a second list adds no twin rows. The tag page's
    // panel lists statistics first, then raw tag queries, then the alarm queries that the
    // alarm page saves into it too; the event page's panel lists event queries.
    const auto addRows = [this, firstNew](SavedFilters *panel, ReportContent kind) {
        // The panel receives the address of the entry in the list. The list must therefore keep
        // its entries in place when it grows, and an entry must not be removed while a row points
        // to it.
        for (int i = firstNew; i < m_savedQueries.size(); ++i)
            if (m_savedQueries.at(i).contentType == int(kind))
                panel->addLinkFor(&m_savedQueries[i]);
    };
    // The order of the kinds here is the order of the groups in the panel, since each pass adds
    // its rows behind those already there.
    for (ReportContent kind : {RC_TAGSTATISTICS, RC_TAGLOGS, RC_ALARMLOGS})
        addRows(m_tagSavedPanel, kind);
    addRows(m_eventSavedPanel, RC_EVENTLOGS);
}

bool ReportWidget::applyFilterFromJson(const QString &json)
{
    ReportQueryData query;
    // Text that holds no linked query leaves the window as it was, and the caller learns it from
    // the false result.
    if (!SavedQueries::linkedQuery(json, &query))
        return false;
    runQuery(&query);
    return true;
}

bool ReportWidget::saveFilter(ReportQueryData query)
{
    Comm *comm = Comm::instance();
    // With no client object, or one that is not connected, the message is that the query was not
    // saved; a refusal while connected gives the message about its size. The false result lets the
    // caller leave the query off its list.
    if (comm && comm->requestSaveReport(query))
        return true;
    // Refused while connected: the frame was too long for the wire.
    MessageHandler::show(comm && comm->isConnected() ? MessageHandler::FilterTooLarge
                                                     : MessageHandler::FilterNotSaved);
    return false;
}

bool ReportWidget::deleteFilter(const QString &name)
{
    Comm *comm = Comm::instance();
    // Unlike saveFilter, this gives one message for every failure, whether there is no client or
    // the request was refused.
    if (comm && comm->requestRemoveReport(name))
        return true;
    MessageHandler::show(MessageHandler::FilterNotRemoved);
    return false;
}

// Chart tools.

void ReportWidget::switchToChartView(bool chart)
{
    // Changes only what is visible around the result; it neither navigates nor sends a query, so
    // callers do both themselves. The button's text and icon name the view a click leads to, not
    // the one shown.
    ui->widget_pholder_fortview->setVisible(!chart);
    ui->widget_valueAxis->setVisible(chart);
    ui->widget_filterSettings->setVisible(!chart);
    ui->pushButton_print->setVisible(chart);
    ui->pushButton_viewTableOrChart->setText(chart ? tr("Table\nView") : tr("Chart\nView"));
    ui->pushButton_viewTableOrChart->setIcon(
        QIcon(chart ? QStringLiteral(":/images/table-icon.png") : QStringLiteral(":/images/chart-icon.png")));
}

QList<ReportPlotWidget *> ReportWidget::allPlots() const
{
    // The form's own plot comes first and is never part of m_extraPlots. Loops that should reach
    // every chart use this list, while those meant for the added ones go through m_extraPlots
    // directly.
    return QList<ReportPlotWidget *>{ui->widget_plot} + m_extraPlots;
}

// control is cast to ValAxisControl as it stands: the three buttons pass 0 for fixed, 1 for
// dynamic and 2 for the third kind. Only the fixed axis sends the two limits along.
void ReportWidget::applyValueAxis(int control, bool withLimits)
{
    for (ReportPlotWidget *w : allPlots()) {
        PlotterWidget *plot = w->plot();
        if (!plot)
            continue;
        plot->setVxControlType(ValAxisControl(control));
        if (withLimits)
            plot->setValueAxisLimits(ui->spinBox_valLow->value(), ui->spinBox_valHigh->value());
    }
}

void ReportWidget::on_radioButton_fixValAxis_clicked(bool)
{
    applyValueAxis(0, true);
}
void ReportWidget::on_radioButton_dynamicValAxis_clicked(bool)
{
    applyValueAxis(1, false);
}
void ReportWidget::on_radioButton_ucValAxis_clicked(bool)
{
    applyValueAxis(2, false);
}

void ReportWidget::on_spinBox_valHigh_valueChanged(int)
{
    for (ReportPlotWidget *w : allPlots())
        if (PlotterWidget *plot = w->plot())
            plot->setValueAxisLimits(ui->spinBox_valLow->value(), ui->spinBox_valHigh->value());
}

void ReportWidget::on_spinBox_valLow_valueChanged(const QString &)
{
    // Both limits are always passed on together, so the slot of the other box does the work for
    // either one.
    on_spinBox_valHigh_valueChanged(ui->spinBox_valHigh->value());
}

void ReportWidget::onAddNewPlot()
{
    AddNewChartDialog dialog;
    if (NestedLoop::accepted(this, &dialog))
        addPlotWithTimespan(dialog.prevDef());
}

void ReportWidget::addPlotWithTimespan(const TimespanDifference &span)
{
    // The engine and the tag database are set before plotQuery, which needs to find them in place.
    // The new chart takes the first chart's kind of value axis and runs the latest query at once,
    // with its own time span given by the dialog.
    auto *plot = new ReportPlotWidget(span, this);
    plot->setMinimumHeight(MinimumPlotHeight);
    plot->setReportEngine(m_engine);
    plot->setTchModel(m_tagDatabase);
    if (plot->plot() && ui->widget_plot->plot())
        plot->plot()->setVxControlType(ui->widget_plot->plot()->getVxControlType());
    plot->plotQuery(m_latestTagQuery);
    ui->layout_plots->addWidget(plot);
    connect(plot, &ReportPlotWidget::deleteMe, this, &ReportWidget::removePlotWidget);
    connect(plot, &ReportPlotWidget::addNewPlot, this, &ReportWidget::onAddNewPlot);
    m_extraPlots.append(plot);
}

void ReportWidget::removePlotWidget(ReportPlotWidget *plot)
{
    // False for the form's own plot, which is not in this list, and for one already taken out, so
    // a repeated deleteMe does nothing.
    if (!m_extraPlots.removeOne(plot))
        return;
    ui->layout_plots->removeWidget(plot);
    // The call comes from a signal of the plot itself. Deleting it directly would destroy the
    // sender while it is still emitting.
    plot->deleteLater();
}

void ReportWidget::onPlotRangeChanged(double lower, double upper)
{
    // The chart counts in seconds and the query in milliseconds: 1700000000.5 becomes
    // 1700000000500. The conversion comes after the multiplication, so the fraction of a second is
    // kept.
    const qint64 start = qint64(lower * 1000);
    const qint64 end = qint64(upper * 1000);
    ui->dateTimeEdit_start->setDateTime(QDateTime::fromMSecsSinceEpoch(start));
    ui->dateTimeEdit_end->setDateTime(QDateTime::fromMSecsSinceEpoch(end));
    // The operator moved the chart. The controls switch to an interval between two times, the
    // stored query takes the new range, and the added charts are run again to follow it. After the
    // apply button this part is skipped and only the two date fields change.
    if (!m_applyFlag) {
        ui->stackedWidget_datetime->setCurrentIndex(0);
        ui->radioButton_dt_ondt->setChecked(false);
        ui->radioButton_dt_winlast->setChecked(false);
        ui->radioButton_dt_interval->setChecked(true);
        m_latestTagQuery.timeinterval.intervaltip = IntervalBetween;
        m_latestTagQuery.timeinterval.startTime = start;
        m_latestTagQuery.timeinterval.endTime = end;
        if (ui->widget_plot->plot())
            ui->widget_plot->plot()->setActiveQuery(m_latestTagQuery);
        // Done before the added charts are run, so they already ask for the range kind. The same
        // test after this block covers a range change that came from the apply button.
        if (m_latestTagQuery.reptypedef.repTip == RawReport)
            m_latestTagQuery.reptypedef.repTip = RangeReport;
        for (ReportPlotWidget *plot : qAsConst(m_extraPlots))
            plot->plotQuery(m_latestTagQuery);
    }
    if (m_latestTagQuery.reptypedef.repTip == RawReport)
        m_latestTagQuery.reptypedef.repTip = RangeReport;
    // The mark counts for one range change only; the next one is again taken as the operator's
    // own.
    m_applyFlag = false;
}

void ReportWidget::onPlotEvent(QEvent *event)
{
    // Zooming with the wheel turns a relative interval into one between two times, so the stored
    // query no longer follows the clock.
    if (event && event->type() == QEvent::Wheel)
        m_latestTagQuery.timeinterval.intervaltip = IntervalBetween;
}

void ReportWidget::on_pushButton_drawerupdown_clicked(bool down)
{
    ui->widget_timeAxis->setVisible(!down);
    ui->pushButton_drawerupdown->setIcon(
        QIcon(down ? QStringLiteral(":/images/drawer-down.png") : QStringLiteral(":/images/drawer-up.png")));
}

void ReportWidget::on_pushButton_print_clicked()
{
    // Prints the form's own chart; charts added below it are not part of the printout.
    if (PlotterWidget *plot = ui->widget_plot->plot())
        plot->printPlot();
}

void ReportWidget::setLanguage(const QString &code)
{
    {
        // The block ends before the message is shown, and the destructor of QSettings writes the
        // change out, so the choice is stored while the message is still open. Nothing here
        // changes the texts of the running program.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVARIN"),
                           QStringLiteral("LocaleSettings"));
        settings.beginWriteArray(QStringLiteral("Other"));
        settings.setValue(QStringLiteral("Language"), code);
        settings.endArray();
    }
    MessageHandler::show(MessageHandler::LanguageChanged);
}

void ReportWidget::on_actionTurkish_triggered()
{
    setLanguage(QStringLiteral("tr"));
}
void ReportWidget::on_actionEnglish_triggered()
{
    setLanguage(QStringLiteral("en"));
}
void ReportWidget::on_actionExit_triggered()
{
    // Ends the event loop of the whole application, not just this window.
    QCoreApplication::exit(0);
}

void ReportWidget::printModel(QStandardItemModel *model)
{
    if (!model)
        return;
    // Starts a printout of the model's tree in the debug log, one top row at a time and by column
    // 0 only.
    for (int r = 0; r < model->rowCount(); ++r)
        printSubItems(model->item(r, 0), 0);
}

void ReportWidget::printSubItems(QStandardItem *item, int depth)
{
    if (!item)
        return;
    // The dashes show the depth: four for a top row, eight for its child, twelve below that. The
    // value in brackets comes from the role that QStandardItem's setData uses by default.
    qDebug().noquote() << QStringLiteral("----").repeated(depth + 1) + item->text() + QLatin1Char('(') +
                              item->data(Qt::UserRole + 1).toString() + QLatin1Char(')');
    for (int r = 0; r < item->rowCount(); ++r)
        printSubItems(item->child(r, 0), depth + 1);
}
