/*
 * Gathers picked alarm ids and a time range into a query, sends it through Comm and shows the
 * answer in a tree. A run goes from runFromControls() over buildAlarmQuery(), which fills
 * m_latestAlarmQuery, to applyFilterAlarms(), which sends it; setAlarmOutputModel() later takes
 * the answer and ends the waiting state. The stored query also feeds "save filter" and the paging
 * to older alarms, so paging works on a copy of it. Models and the report engine are set from
 * outside and may be absent.
 */
#include "alarmreporting.h"

#include "projectfiles/safefilewriter.h"
#include "widgets/kit/fieldwidths.h"

#include "alarms/alarmfiltermodel.h"
#include "core/comm.h"
#include "core/fileexport.h"
#include "core/serverclock.h"
#include "reports/engine/reportdataengine.h"
#include "reports/engine/resultcolumns.h"
#include "reports/pickers/pickeditemlist.h"
#include "reports/queries/reportqueries.h"
#include "ui_alarmreporting.h"
#include "widgets/kit/datetimetyping.h"
#include "widgets/kit/enteractivates.h"
#include "widgets/kit/iconcontrast.h"
#include "widgets/kit/interfacelocale.h"
#include "widgets/kit/livetimerange.h"
#include "widgets/kit/nestedloop.h"
#include "widgets/kit/rowwrap.h"
#include "widgets/kit/slicedcolumnfit.h"
#include "widgets/kit/sortwhenshown.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>

namespace {
// What the HTML and XML exports write while no alarm answer is at hand.
const char *const NoAnswerText = "Report Generation Failure";
// Result columns are at least this wide, and wider where their texts need it.
constexpr int ResultColumnWidth = 150;
} // namespace

AlarmReporting::AlarmReporting(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AlarmReporting)
{
    // Also connects the slots named on_<object>_<signal>, so renaming a widget or such a slot
    // breaks the connection without a build error.
    ui->setupUi(this);
    FieldWidths::keepWhole(this);
    DateTimeTyping::installAll(this);
    InterfaceLocale::applyToDateFields(this);
    ui->treeView_alarmHistory->setAnimation(QStringLiteral(":/images/load.gif"));
    ui->treeView_alarmHistory->stopAndHideAnimation();
    ui->treeView_alarmHistory->setSortingEnabled(true);
    // Stays off until an answer fills a whole page, see setAlarmOutputModel().
    ui->pushButton_olderAlarms->setEnabled(false);
    for (QAbstractButton *back : {ui->pushButton_backToReportMain, ui->pushButton_backToAlarmSelection})
        IconContrast::fit(back);
    // Translated texts can make the time bar and the export row wider than a
    // small screen leaves the page: their last buttons then go under the rest.
    new RowWrap(
        ui->horizontalLayout_timeAxis,
        {ui->pushButton_applyAlarmFilter, ui->widget_pholder_fortview_2, ui->pushButton_saveFilter_alarms});
    new RowWrap(ui->horizontalLayout_exports,
                {ui->toolButton_export_filter_alarmLogs_xls, ui->toolButton_export_filter_alarmLogs_csv,
                 ui->pushButton_olderAlarms});

    // The server's last hour, as its history, until the operator picks other times.
    m_range = new LiveTimeRange(ui->dateTimeEdit_start_alarms, ui->dateTimeEdit_end_alarms, 3600,
                                &ServerClock::currentTime);
    // There is no start field here, just the single date of the "on date" choice. It is refreshed
    // together with m_range before the controls are read.
    m_multiDate = new LiveTimeRange(nullptr, ui->dateEdit_multi_alarms, 0, &ServerClock::currentTime);

    // This slot's name does not follow the pattern that setupUi() connects by itself.
    connect(ui->treeView_alarms, &QAbstractItemView::doubleClicked, this,
            &AlarmReporting::onDoubleclickAlarmTree);
    EnterActivates::install(ui->treeView_alarms);
}

AlarmReporting::~AlarmReporting()
{
    delete ui;
}

void AlarmReporting::setAlarmModel(AlarmFilterModel *model)
{
    // The page does not take ownership, and null is accepted: it empties the tree and turns the
    // filter slots into no-ops.
    m_alarmModel = model;
    // Filter on the column the combo shows from the start, not only after its first change.
    if (model) {
        // The combo's index is used directly as the column number, so its entries must stay in the
        // order of the model's columns.
        model->setFilterColumn(ui->comboBox_tagFilterType_2->currentIndex());
        // The project's alarm model has no header texts of its own.
        model->setHeaderData(0, Qt::Horizontal, tr("Alarm ID"));
        model->setHeaderData(1, Qt::Horizontal, tr("Alarm Name"));
    }
    ui->treeView_alarms->setModel(model);
    // A plant's alarms: fitted to their contents in slices, not in one step per change.
    SlicedColumnFit::of(ui->treeView_alarms)->followContents();
    enableSortingWhenShown(ui->treeView_alarms);
}

void AlarmReporting::setSelectedAlarmModel(QStandardItemModel *model)
{
    m_selectedAlarmModel = model;
    ui->treeView_selectedAlarms->setModel(model);
    ui->treeView_selectedAlarms->setDeleteEnabled(true);
}

// Other page ids leave the current page as it is.
void AlarmReporting::navigateTo(int pageId)
{
    if (pageId == PageAlarmSelection)
        ui->stackedWidget_alarmReport->setCurrentIndex(SelectionPage);
    else if (pageId == PageAlarmHistory)
        ui->stackedWidget_alarmReport->setCurrentIndex(HistoryPage);
}

// The reverse of readAlarmGuiSettingsIntoQuery(): it puts a query's time range back into the
// controls. A change to the interval kinds or to the unit numbering has to be made in both.
void AlarmReporting::updateGuiForAlarmFilter(const ReportQueryData *query)
{
    if (!query)
        return;
    const TimeIntervalDef &interval = query->timeinterval;
    switch (interval.intervaltip) {
    case 0:
        ui->radioButton_dt_winlast_alarms->setChecked(true);
        // setChecked() does not emit clicked(), so the slot that switches the time page does not
        // run and the page is set by hand.
        ui->stackedWidget_datetime_alarms->setCurrentIndex(1);
        // The unit combo counts from 0, the query's period from 1.
        ui->spinBox_lastval_alarms->setValue(
            int(interval.timeValue / timeUnitLength(interval.timePeriod - 1)));
        // A period of 2 selects entry 1 of the combo, and a time value of three such units shows
        // as 3 in the spin box.
        ui->comboBox_lastunit_alarms->setCurrentIndex(interval.timePeriod - 1);
        break;
    case 2:
        ui->radioButton_dt_interval_alarms->setChecked(true);
        ui->stackedWidget_datetime_alarms->setCurrentIndex(0);
        // The times are milliseconds since the epoch and are shown in local time.
        ui->dateTimeEdit_start_alarms->setDateTime(QDateTime::fromMSecsSinceEpoch(interval.startTime));
        ui->dateTimeEdit_end_alarms->setDateTime(QDateTime::fromMSecsSinceEpoch(interval.endTime));
        break;
    case 3:
        ui->radioButton_dt_ondt_alarms->setChecked(true);
        ui->stackedWidget_datetime_alarms->setCurrentIndex(2);
        ui->radioButton_specDateTime_alarms->setChecked(true);
        ui->dateEdit_multi_alarms->setDateTime(QDateTime::fromMSecsSinceEpoch(interval.timeValue));
        ui->comboBox_dateType_alarms->setCurrentIndex(interval.timePeriod - 1);
        break;
    case 4:
        ui->radioButton_dt_ondt_alarms->setChecked(true);
        ui->stackedWidget_datetime_alarms->setCurrentIndex(2);
        ui->radioButton_thisDateTime_alarms->setChecked(true);
        ui->spinBox_thisShift_alarms->setValue(int(interval.timeValue));
        ui->comboBox_dateType_alarms->setCurrentIndex(interval.timePeriod - 1);
        break;
    // Kinds without controls on this page leave everything as it was.
    default:
        break;
    }
}

void AlarmReporting::applyFilterAlarms(const ReportQueryData *query)
{
    if (!query)
        return;
    // Copy first: the caller may hand in the latest query itself.
    const ReportQueryData run = *query;
    updateGuiForAlarmFilter(&run);
    // Blocks a second run while this one is under way; setAlarmOutputModel() enables the button
    // again.
    ui->pushButton_applyAlarmFilter->setEnabled(false);
    ui->treeView_alarmHistory->showAndStartAnimation();
    // Kept before sending, since paging and saving start from this query, also when the run came
    // from outside and not from the controls.
    m_latestAlarmQuery = run;
    // Has to come before the request, so that the receiver is ready when the answer arrives.
    emit alarmRunStarted();
    if (Comm *comm = Comm::instance())
        comm->requestReport(run);
}

void AlarmReporting::setAlarmOutputModel(QAbstractItemModel *model)
{
    ui->treeView_alarmHistory->setModel(model);
    // Newest first: a run asks for the latest alarms of its period.
    if (model && model->columnCount() > 0)
        ui->treeView_alarmHistory->sortByColumn(0, Qt::DescendingOrder);
    // Comes after setModel(), because the columns to fit are those of the new model.
    fitResultColumns(ui->treeView_alarmHistory, ResultColumnWidth);
    // A full page suggests that more rows lie further back: 500 rows enable the button, 499 mean
    // that the period is exhausted. Without a model it stays off.
    ui->pushButton_olderAlarms->setEnabled(model && model->rowCount() >= AlarmRowLimit);
    // Reached for a null model too, so passing null also ends the waiting state.
    ui->treeView_alarmHistory->stopAndHideAnimation();
    ui->pushButton_applyAlarmFilter->setEnabled(true);
}

bool AlarmReporting::olderPageRequest(ReportQueryData &query, const QAbstractItemModel *shown)
{
    // Stays -1 until a row gives a usable time.
    qint64 oldest = -1;
    const int rows = shown ? shown->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = shown->index(row, 0);
        // The typed value is preferred; the shown text is parsed only where that value is no valid
        // time. A row with neither is skipped.
        QDateTime time = index.data(ReportEngine::CellValueRole).toDateTime();
        if (!time.isValid())
            time = QDateTime::fromString(index.data().toString(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        // Looks at every row instead of taking the last one, because the operator can sort the
        // tree in another order.
        if (time.isValid() && (oldest < 0 || time.toMSecsSinceEpoch() < oldest))
            oldest = time.toMSecsSinceEpoch();
    }
    if (oldest < 0)
        return false;
    // Rows of the oldest shown time come again rather than be lost behind the limit: the
    // page ends just after it, whether the server counts the end in or not.
    query.timeinterval.intervaltip = 2;
    // The end can move back but not forward: with an end of 5000 and an oldest row at 1000 the new
    // end is 1001. The start is left alone, so paging stays within the period of the run.
    query.timeinterval.endTime = qMin(query.timeinterval.endTime, oldest + 1);
    // The negative sign asks for the newest rows before the end; a positive limit would not give
    // the page that joins on to the shown one.
    query.limitRowCount = -AlarmRowLimit;
    return true;
}

void AlarmReporting::on_pushButton_olderAlarms_clicked()
{
    // Each click measures from the rows shown now, so repeated clicks walk further back although
    // the stored query does not change.
    ReportQueryData page = m_latestAlarmQuery;
    // Leaves before any button is disabled, so a click that sends nothing does not lock the page.
    if (!page.valid || !olderPageRequest(page, ui->treeView_alarmHistory->model()))
        return;
    // The latest query stays the operator's: Apply brings the newest alarms back.
    ui->pushButton_applyAlarmFilter->setEnabled(false);
    ui->pushButton_olderAlarms->setEnabled(false);
    ui->treeView_alarmHistory->showAndStartAnimation();
    emit alarmRunStarted();
    if (Comm *comm = Comm::instance())
        comm->requestReport(page);
}

bool AlarmReporting::buildAlarmQuery()
{
    // The ids go in first, because the second step ends by judging the validity of the whole
    // query.
    getSelectedAlarmsIntoQuery();
    return readAlarmGuiSettingsIntoQuery();
}

void AlarmReporting::getSelectedAlarmsIntoQuery()
{
    // Starts empty and replaces the old filter as a whole, so alarms removed from the list do not
    // linger. Without a model the id list is empty.
    AlarmFilterDef filter;
    if (m_selectedAlarmModel) {
        for (int row = 0; row < m_selectedAlarmModel->rowCount(); ++row) {
            bool ok = false;
            // Column 0 holds the id as decimal text; a row whose text is no number or is negative
            // is passed over.
            const int id = m_selectedAlarmModel->index(row, 0).data().toString().toInt(&ok, 10);
            if (ok && id >= 0)
                filter.itemIdList.append(id);
        }
    }
    m_latestAlarmQuery.alarmfilter = filter;
}

bool AlarmReporting::readAlarmGuiSettingsIntoQuery()
{
    ReportQueryData &query = m_latestAlarmQuery;
    TimeIntervalDef &interval = query.timeinterval;
    // Both ranges are brought up to date before any field is read, otherwise the query would take
    // the times of an earlier refresh.
    m_range->refresh();
    m_multiDate->refresh();
    query.limitRowCount = -AlarmRowLimit; // the newest rows before the end
    // If none of the three choices is checked, the interval of the previous query stays in use.
    if (ui->radioButton_dt_interval_alarms->isChecked()) {
        interval.intervaltip = 2;
        interval.startTime = ui->dateTimeEdit_start_alarms->dateTime().toMSecsSinceEpoch();
        interval.endTime = ui->dateTimeEdit_end_alarms->dateTime().toMSecsSinceEpoch();
    } else if (ui->radioButton_dt_winlast_alarms->isChecked()) {
        const int unit = ui->comboBox_lastunit_alarms->currentIndex();
        interval.intervaltip = 0;
        interval.timePeriod = unit + 1;
        // Widened before the multiplication, so a large count times a long unit does not overflow
        // an int. A value of 3 with combo entry 1 gives period 2 and three times the length of
        // unit 1.
        interval.timeValue = qint64(ui->spinBox_lastval_alarms->value()) * timeUnitLength(unit);
    } else if (ui->radioButton_dt_ondt_alarms->isChecked()) {
        // Both kinds of the date choice share this unit; they differ in whether the time value
        // holds a shift count or a date.
        interval.timePeriod = ui->comboBox_dateType_alarms->currentIndex() + 1;
        if (ui->radioButton_thisDateTime_alarms->isChecked()) {
            interval.intervaltip = 4;
            interval.timeValue = ui->spinBox_thisShift_alarms->value();
        } else {
            interval.intervaltip = 3;
            interval.timeValue = ui->dateEdit_multi_alarms->dateTime().toMSecsSinceEpoch();
        }
    }
    // Must follow the choice above, since it works from the kind and values set there.
    // olderPageRequest() later relies on the resolved start and end.
    ReportQueries::convertTimeDefToTimeInterval(interval);
    query.contentType = RC_ALARMLOGS;
    query.vtype = 0;
    return ReportQueries::updateValidity(query);
}

void AlarmReporting::runFromControls()
{
    const bool valid = buildAlarmQuery();
    // The history page is shown even when nothing is sent; the window's page
    // history is left alone.
    ui->stackedWidget_alarmReport->setCurrentIndex(HistoryPage);
    // Passes the member itself, which applyFilterAlarms() copies before it changes anything.
    if (valid)
        applyFilterAlarms(&m_latestAlarmQuery);
}

void AlarmReporting::addSelectedAlarms()
{
    if (!m_alarmModel || !m_selectedAlarmModel)
        return;
    // A view without a model has no selection model yet, and an empty list then adds nothing.
    const QModelIndexList selected = ui->treeView_alarms->selectionModel()
                                         ? ui->treeView_alarms->selectionModel()->selectedIndexes()
                                         : QModelIndexList();
    for (const QModelIndex &index : selected)
        addIndexIntoSelectedAlarms(index);
}

void AlarmReporting::addIndexIntoSelectedAlarms(const QModelIndex &index)
{
    bool ok = false;
    const int value = index.data().toString().toInt(&ok);
    if (ok && value == -1)
        return;
    // Looks up name and id by row under the same parent, so it does not matter which column of the
    // row was selected.
    const QString name = m_alarmModel->index(index.row(), 1, index.parent()).data().toString();
    const QString id = m_alarmModel->index(index.row(), 0, index.parent()).data().toString();
    // A row selection gives one index per column: the list keeps one row per id.
    PickedItemList::addItem(m_selectedAlarmModel, id, name);
}

// Column numbers in rising order, as the result tree shows them now; empty while it has no model.
QList<int> AlarmReporting::hiddenResultColumns() const
{
    QList<int> hidden;
    const QAbstractItemModel *model = ui->treeView_alarmHistory->model();
    const int columns = model ? model->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        if (ui->treeView_alarmHistory->isColumnHidden(column))
            hidden.append(column);
    }
    return hidden;
}

QAbstractButton *AlarmReporting::excelExportButton() const
{
    return ui->toolButton_export_filter_alarmLogs_xls;
}

QAbstractButton *AlarmReporting::csvExportButton() const
{
    return ui->toolButton_export_filter_alarmLogs_csv;
}

void AlarmReporting::exportAlarmLogs(int format)
{
    // The writing is handed over as a callback that receives the chosen file name, so the dialog
    // and the writing stay separate.
    FileExport::saveAs(this, nullptr, ReportEngine::fileFilter(ReportEngine::ExportFormat(format)),
                       [this, format](const QString &fileName) { return writeAlarmLogs(format, fileName); });
}

bool AlarmReporting::writeAlarmLogs(int format, const QString &fileName) const
{
    // The engine's exports: its alarm-log model is gone once a tag or event answer
    // replaced the window's result, and then the file says so.
    if (m_reportEngine) {
        // Any format other than Xml is written as HTML.
        return format == ModelExporter::Xml
                   ? m_reportEngine->writeAlarmLogsXmlOutput(fileName, hiddenResultColumns())
                   : m_reportEngine->writeAlarmLogsHtmlOutput(fileName, hiddenResultColumns());
    }
    // Without an engine the file is still created, holding just the failure text, and this counts
    // as success if it could be written.
    QString error;
    if (!SafeFileWriter::writeFile(fileName, NoAnswerText, &error)) {
        qWarning().noquote() << error;
        return false;
    }
    return true;
}

void AlarmReporting::on_radioButton_dt_interval_alarms_clicked(bool)
{
    ui->stackedWidget_datetime_alarms->setCurrentIndex(0);
}

void AlarmReporting::on_radioButton_dt_winlast_alarms_clicked(bool)
{
    ui->stackedWidget_datetime_alarms->setCurrentIndex(1);
}

// This page serves both date kinds; the two slots below decide which of its fields can be edited.
void AlarmReporting::on_radioButton_dt_ondt_alarms_clicked(bool)
{
    ui->stackedWidget_datetime_alarms->setCurrentIndex(2);
}

// The two buttons are not auto-exclusive, so a click on the checked one would
// uncheck it and leave the run reading neither; keep the clicked one checked.
void AlarmReporting::on_radioButton_thisDateTime_alarms_clicked(bool)
{
    // Exactly one of the two fields is left enabled, matching the button that decides the interval
    // kind in the next run.
    ui->radioButton_thisDateTime_alarms->setChecked(true);
    ui->dateEdit_multi_alarms->setEnabled(false);
    ui->spinBox_thisShift_alarms->setEnabled(true);
    ui->radioButton_specDateTime_alarms->setChecked(false);
}

void AlarmReporting::on_radioButton_specDateTime_alarms_clicked(bool)
{
    ui->radioButton_specDateTime_alarms->setChecked(true);
    ui->dateEdit_multi_alarms->setEnabled(true);
    ui->spinBox_thisShift_alarms->setEnabled(false);
    // setChecked() emits no clicked(), so the slot of the other button does not run and undo this.
    ui->radioButton_thisDateTime_alarms->setChecked(false);
}

void AlarmReporting::on_pushButton_reportSelectedAlarms_clicked()
{
    runFromControls();
}

void AlarmReporting::on_pushButton_applyAlarmFilter_clicked()
{
    runFromControls();
}

void AlarmReporting::on_pushButton_saveFilter_alarms_clicked()
{
    // Sends the query as it was last stored; changes made to the controls since then are not part
    // of it.
    emit saveQueryRequested(m_latestAlarmQuery);
}

void AlarmReporting::on_pushButton_addSelectedAlarms_clicked()
{
    addSelectedAlarms();
}

void AlarmReporting::onDoubleclickAlarmTree(const QModelIndex &)
{
    // Adds the whole selection, not just the row that was double-clicked.
    addSelectedAlarms();
}

void AlarmReporting::on_toolButton_export_filter_alarmLogs_html_clicked()
{
    exportAlarmLogs(ModelExporter::Html);
}

void AlarmReporting::on_toolButton_export_filter_alarmLogs_xml_clicked()
{
    exportAlarmLogs(ModelExporter::Xml);
}

void AlarmReporting::on_lineEdit_alarmFilter_textChanged(const QString &text)
{
    if (m_alarmModel)
        m_alarmModel->setFilterRegExp(text);
}

void AlarmReporting::on_comboBox_tagFilterType_2_currentIndexChanged(int index)
{
    // The combo can change before a model is set; setAlarmModel() then picks up the current entry
    // itself.
    if (!m_alarmModel)
        return;
    m_alarmModel->setFilterColumn(index);
    // The typed text is applied again, now against the newly chosen column.
    m_alarmModel->setFilterRegExp(ui->lineEdit_alarmFilter->text());
    // The third column's header takes the name of the chosen entry, so it tells what is being
    // filtered.
    m_alarmModel->setHeaderData(2, Qt::Horizontal, ui->comboBox_tagFilterType_2->currentText(), Qt::EditRole);
}

void AlarmReporting::on_pushButton_backToAlarmSelection_clicked()
{
    // Switches only this page's own stack; the window is not told.
    ui->stackedWidget_alarmReport->setCurrentIndex(SelectionPage);
}

void AlarmReporting::on_pushButton_backToReportMain_clicked()
{
    // The main page belongs to the window, so the page can only ask for it.
    emit navigateRequested(PageMain);
}
