#include "activealarmswidget.h"

#include "ackalarmdialog.h"
#include "activealarmcolumns.h"
#include "activealarmmodelmanager.h"
#include "activealarmtable.h"
#include "alarmfiltermodel.h"
#include "alarmhandler.h"
#include "alarmlistdelegate.h"
#include "alarmresources.h"
#include "alarmsortmodel.h"
#include "ui_activealarmswidget.h"

#include "core/fileexport.h"
#include "core/modelexporter.h"
#include "core/projectsettings.h"
#include "widgets/kit/mtreeview.h"
#include "widgets/kit/nestedloop.h"
#include "widgets/kit/steadyheader.h"

#include <QDir>
#include <QGestureEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTapAndHoldGesture>

ActiveAlarmsWidget::ActiveAlarmsWidget(QWidget *parent)
    : QWidget(parent)
    , ui((initAlarmResources(), new Ui::ActiveAlarmsWidget))
{
    ui->setupUi(this);
    m_firstTime = true;

    m_filter = new AlarmFilterModel(this, AlarmFilterModel::AllColumns);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filter->setSourceModel(AlarmHandler::instance()->getActiveAlarmsModel());
    m_filter->setFilterColumn(AAC_Name);
    // Rows that leave above the current row would carry it out of sight. Told by the filter
    // ahead of the sorter below, while the view's rows still stand as they were.
    connect(m_filter, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { holdCurrentRowPlace(); });
    connect(m_filter, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { holdCurrentRowPlace(); });
    // The sorting sits above the filter: a changed alarm moves on its own in the sorted
    // list instead of laying out every row again.
    m_sorter = new AlarmSortModel(this);
    m_sorter->setSourceModel(m_filter);
    MTreeView *view = ui->treeView_alarmBanner;
    view->setModel(m_sorter);
    m_steady = SteadyHeader::of(view->header());
    // The view's fits go through the sliced fit below, which keeps the header steady.
    view->setColumnFitter([this](int column) { fitColumn(column, m_allColumnsDirty); });
    watchColumnFit();
    // Made after the view's selection model, so these run after it handles a new layout.
    connect(m_sorter, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { holdCurrentNeighbours(); });
    connect(m_sorter, &QAbstractItemModel::layoutChanged, this, [this] { passOnLostCurrentRow(); });

    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setSortingEnabled(true);
    // Every row is one line: the view need not measure each row to lay them out.
    view->setUniformRowHeights(true);
    // The grid of every list, with each text measured once for the column fits.
    view->setItemDelegate(new AlarmListDelegate(view));
    connect(view, &QWidget::customContextMenuRequested, this, &ActiveAlarmsWidget::onCustomContextMenu);

    m_ackAction =
        new QAction(QIcon(QStringLiteral(":/images/imageNotFound.png")), tr("Acknowledge the alarm"), view);
    connect(m_ackAction, &QAction::triggered, this, &ActiveAlarmsWidget::onAckAction);
    m_goStationAction =
        new QAction(QIcon(QStringLiteral(":/images/gotation_icon.png")), tr("Open station page"), view);
    connect(m_goStationAction, &QAction::triggered, this, &ActiveAlarmsWidget::onGoStationAction);
    m_modifAckAction = new QAction(QIcon(QStringLiteral(":/images/modifack_icon.png")),
                                   tr("Modify acknowledge message"), view);
    connect(m_modifAckAction, &QAction::triggered, this, &ActiveAlarmsWidget::onModifAckAction);
    m_menu = new QMenu(view);
    m_menu->addAction(m_goStationAction);
    m_menu->addAction(m_ackAction);
    m_menu->addAction(m_modifAckAction);

    grabGesture(Qt::TapAndHoldGesture);
    view->header()->setSectionResizeMode(QHeaderView::Interactive);
    connect(m_steady, &SteadyHeader::released, this, [this] {
        if (m_fitOnRelease)
            fitColumns();
    });
    // The changes are over: the columns may narrow to what they hold now.
    connect(m_steady, &SteadyHeader::settled, this, [this] {
        m_allColumnsDirty = true;
        fitColumns();
    });
    onModelSet();

    m_columnNames = {{AAC_State, tr("State")},
                     {AAC_Acknowledger, tr("Acknowledger")},
                     {AAC_AckMessage, tr("Ack Message")},
                     {AAC_Id, tr("ID")},
                     {AAC_Station, tr("Station")},
                     {AAC_Channel, tr("Channel")},
                     {AAC_Class, tr("Class")},
                     {AAC_Name, tr("Name")},
                     {AAC_Description, tr("Description")},
                     {AAC_DataValue, tr("Data Value")},
                     {AAC_TagName, tr("Tag Name")},
                     {AAC_EventTime, tr("Event Time")}};
    m_visibleColumnNames = m_columnNames;
    fillFilterCombobox();

    const int side = ui->comboBox_filterType->sizeHint().height();
    ui->pushButton_back->setIconSize(QSize(side, side));
    ui->checkBox_disableSound->setChecked(!ProjectSettings::instance()->alarmSoundEnabled());
}

ActiveAlarmsWidget::~ActiveAlarmsWidget()
{
    // The header outlives this part of the widget: a pointer leaving it as the widgets
    // go must not fit the columns of a form already gone.
    disconnect(m_steady, nullptr, this, nullptr);
    delete ui;
}

MTreeView *ActiveAlarmsWidget::treeView() const
{
    return ui->treeView_alarmBanner;
}

QList<int> ActiveAlarmsWidget::getHiddenColumns() const
{
    QList<int> hidden;
    const int columns = m_filter->columnCount();
    for (int column = 0; column < columns; ++column) {
        if (ui->treeView_alarmBanner->isColumnHidden(column))
            hidden.append(column);
    }
    return hidden;
}

void ActiveAlarmsWidget::setHiddenColumns(const QList<int> &columns)
{
    for (int column : columns)
        ui->treeView_alarmBanner->hideColumn(column);
    m_visibleColumnNames = m_columnNames;
    for (int column : columns)
        m_visibleColumnNames.remove(column);
    fillFilterCombobox();
}

void ActiveAlarmsWidget::fillFilterCombobox()
{
    ui->comboBox_filterType->clear();
    for (const QString &name : qAsConst(m_visibleColumnNames))
        ui->comboBox_filterType->addItem(name);
}

void ActiveAlarmsWidget::on_comboBox_filterType_currentIndexChanged(const QString &text)
{
    m_filter->setFilterColumn(m_visibleColumnNames.key(text, 0));
}

void ActiveAlarmsWidget::on_lineEdit_filter_textChanged(const QString &text)
{
    applyFilterText(text);
}

void ActiveAlarmsWidget::on_lineEdit_filter_textEdited(const QString &text)
{
    applyFilterText(text);
}

// A new filter text may take and bring back many rows: the filter judges them in slices,
// and the sorted list puts each row that comes back in its place.
void ActiveAlarmsWidget::applyFilterText(const QString &text)
{
    m_filter->setFilterRegExp(text);
}

void ActiveAlarmsWidget::onModelSet()
{
    MTreeView *view = ui->treeView_alarmBanner;
    if (m_firstTime) {
        // Start at the widths of the headers and rows, then let the user resize.
        QHeaderView *header = view->header();
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        QList<int> widths;
        for (int column = 0; column < header->count(); ++column)
            widths.append(header->sectionSize(column));
        header->setSectionResizeMode(QHeaderView::Interactive);
        for (int column = 0; column < widths.size(); ++column)
            header->resizeSection(column, widths.at(column));
        m_firstTime = false;
    }
    // Later fits measure the rows in sight only: their cost does not grow with the list.
    view->header()->setResizeContentsPrecision(0);
    view->update();
    connect(AlarmHandler::instance(), &AlarmHandler::activeAlarmsUpdated, this,
            &ActiveAlarmsWidget::onModelChanged, Qt::UniqueConnection);
    connect(AlarmHandler::instance(), &AlarmHandler::activeAlarmListApplied, this,
            &ActiveAlarmsWidget::onListApplied, Qt::UniqueConnection);
}

void ActiveAlarmsWidget::onModelChanged()
{
    // The changes of a server's list are one change to the header, whatever their number,
    // and are followed by word that the list is in: the fit waits for it instead of a turn
    // of the event loop.
    const ActiveAlarmModelManager *manager = AlarmHandler::instance()->modelManager();
    if (manager && manager->isApplyingList()) {
        if (!m_listChanging)
            m_steady->noteChange();
        m_listChanging = true;
        if (!m_fitQueued)
            m_fitAfterList = true;
        return;
    }
    m_listChanging = false;
    if (m_fitQueued || m_fitAfterList)
        return;
    m_steady->noteChange();
    m_fitQueued = true;
    QMetaObject::invokeMethod(this, &ActiveAlarmsWidget::fitColumns, Qt::QueuedConnection);
}

void ActiveAlarmsWidget::holdCurrentRowPlace()
{
    MTreeView *view = ui->treeView_alarmBanner;
    const QModelIndex current = view->currentIndex();
    if (m_heldRow.isValid() || !current.isValid() || !isVisible())
        return;
    const QRect place = view->visualRect(current);
    if (!view->viewport()->rect().intersects(place))
        return;
    m_heldRow = current;
    m_heldTop = place.top();
    m_heldKey = sortKeyText(current);
    // After the list's changes, or after whatever else took the rows.
    QMetaObject::invokeMethod(this, &ActiveAlarmsWidget::restoreCurrentRowPlace, Qt::QueuedConnection);
}

void ActiveAlarmsWidget::holdCurrentNeighbours()
{
    // The next few rows each way, then ever farther ones: rows leave scattered, seldom
    // many side by side, and a few persistent indexes cost the new layout little.
    constexpr int Near = 8;
    m_currentNeighbours.clear();
    const QModelIndex current = ui->treeView_alarmBanner->currentIndex();
    m_currentRowBeforeLayout = current.isValid() ? current.row() : -1;
    if (!current.isValid())
        return;
    const int rows = m_sorter->rowCount();
    for (int sign : {1, -1}) {
        for (int step = 1;; step = step < Near ? step + 1 : 2 * step) {
            const int row = current.row() + sign * step;
            if (row < 0 || row >= rows)
                break;
            m_currentNeighbours.append(current.sibling(row, current.column()));
        }
    }
}

void ActiveAlarmsWidget::passOnLostCurrentRow()
{
    const QList<QPersistentModelIndex> neighbours = std::exchange(m_currentNeighbours, {});
    const int before = std::exchange(m_currentRowBeforeLayout, -1);
    MTreeView *view = ui->treeView_alarmBanner;
    if (before < 0 || view->currentIndex().isValid() || !view->selectionModel())
        return;
    QModelIndex next;
    for (const QPersistentModelIndex &neighbour : neighbours) {
        if (neighbour.isValid()) {
            next = neighbour;
            break;
        }
    }
    const int rows = m_sorter->rowCount();
    if (!next.isValid() && rows > 0)
        next = m_sorter->index(std::min(before, rows - 1), 0);
    if (next.isValid())
        view->selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
}

QString ActiveAlarmsWidget::sortKeyText(const QModelIndex &row) const
{
    const int column = m_sorter->sortColumn();
    return column < 0 ? QString() : row.sibling(row.row(), column).data().toString();
}

void ActiveAlarmsWidget::restoreCurrentRowPlace()
{
    const QPersistentModelIndex held = std::exchange(m_heldRow, QPersistentModelIndex());
    if (!held.isValid())
        return;
    // A row whose own sort key changed moved in the sort: the view stays where it is
    // rather than follow it. Only rows leaving above it carry it off its place.
    if (sortKeyText(held) != m_heldKey)
        return;
    MTreeView *view = ui->treeView_alarmBanner;
    const QRect place = view->visualRect(held);
    const int shift = place.top() - m_heldTop;
    if (shift == 0 || place.height() <= 0)
        return;
    QScrollBar *bar = view->verticalScrollBar();
    const bool perItem = view->verticalScrollMode() == QAbstractItemView::ScrollPerItem;
    bar->setValue(bar->value() + (perItem ? shift / place.height() : shift));
}

void ActiveAlarmsWidget::onListApplied()
{
    restoreCurrentRowPlace();
    m_listChanging = false;
    if (!m_fitAfterList)
        return;
    m_fitAfterList = false;
    if (!m_fitQueued)
        fitColumns();
}

// A column's fitted width depends on the header and the rows the fit measures (those in
// sight): only a change among those rows, a change of which rows are in sight or a
// resize of the column by hand can make its fit come out differently.
void ActiveAlarmsWidget::watchColumnFit()
{
    MTreeView *view = ui->treeView_alarmBanner;
    auto touchesRows = [this](int first, int last) {
        return m_fitTop < 0 || (last >= m_fitTop && first <= m_fitBottom + 1);
    };
    connect(m_sorter, &QAbstractItemModel::dataChanged, this,
            [this, touchesRows](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (!touchesRows(topLeft.row(), bottomRight.row()))
                    return;
                for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
                    m_dirtyColumns.insert(column);
            });
    // Rows that come, go or move at or above the last row in sight shift the rows in sight.
    // Every such change asks for a fit itself: a filter or a sort changes the rows shown
    // with no word from the server, whose next change may be long in coming.
    auto shifts = [this](const QModelIndex &, int first) {
        if (m_fitTop < 0 || first <= m_fitBottom + 1) {
            m_allColumnsDirty = true;
            onModelChanged();
        }
    };
    connect(m_sorter, &QAbstractItemModel::rowsInserted, this, shifts);
    connect(m_sorter, &QAbstractItemModel::rowsRemoved, this, shifts);
    // A row moved among the rows in sight, or wholly outside the rows the fit measures,
    // leaves the same rows in sight (a re-sorted alarm, mostly): only its changed cells,
    // told on their own, can change the fit.
    connect(m_sorter, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                const int low = std::min(first, to);
                const int high = std::max(last, to - 1);
                const bool inSight = low >= m_sightTop && high <= m_fitBottom;
                const bool apart = high < m_fitTop || low > m_fitBottom;
                if (m_fitTop < 0 || !(inSight || apart)) {
                    m_allColumnsDirty = true;
                    onModelChanged();
                }
            });
    auto all = [this] {
        m_allColumnsDirty = true;
        onModelChanged();
    };
    connect(m_sorter, &QAbstractItemModel::layoutChanged, this, all);
    connect(m_sorter, &QAbstractItemModel::modelReset, this, all);
    connect(view->header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_fitting) {
            m_dirtyColumns.insert(column);
            m_resizedColumns.insert(column);
        }
    });
    // What the header's widths follow besides the rows.
    connect(m_sorter, &QAbstractItemModel::headerDataChanged, this, all);
}

void ActiveAlarmsWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::LanguageChange)
        m_allColumnsDirty = true;
}

// As the view's own fit to its contents, with the header measured only when the rows'
// widest text changed or the header itself may have.
void ActiveAlarmsWidget::fitColumn(int column, bool whole)
{
    MTreeView *view = ui->treeView_alarmBanner;
    QHeaderView *header = view->header();
    if (column >= header->count())
        return;
    const int contents = static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column);
    if (!whole && !m_resizedColumns.contains(column) && m_contentWidths.value(column, -1) == contents)
        return;
    m_contentWidths.insert(column, contents);
    const int headerWidth = header->isHidden() ? 0 : header->sectionSizeHint(column);
    header->resizeSection(column, m_steady->allowedWidth(column, std::max(contents, headerWidth)));
}

void ActiveAlarmsWidget::fitColumns()
{
    m_fitQueued = false;
    if (!isVisible()) {
        m_fitOnShow = true;
        return;
    }
    m_fitOnShow = false;
    // Not under the operator's pointer: the fit waits until the header is let go.
    m_fitOnRelease = m_steady->isHeld();
    if (m_fitOnRelease)
        return;
    m_sorter->tellRowsChanged(); // rows that changed places mark the columns they touch
    MTreeView *view = ui->treeView_alarmBanner;
    // The rows in sight, widened by a page above: at the end of the list the fit measures
    // the last page of rows.
    const QRect area = view->viewport()->rect();
    const QModelIndex top = view->indexAt(area.topLeft());
    const QModelIndex bottom = view->indexAt(area.bottomLeft());
    const int rows = m_sorter->rowCount();
    const int topRow = top.isValid() ? top.row() : 0;
    const int bottomRow = bottom.isValid() ? bottom.row() : rows - 1;
    const int page = std::max(1, bottomRow - topRow + 1);
    const int fitTop = std::max(0, topRow - page);
    if (fitTop != m_fitTop || bottomRow != m_fitBottom)
        m_allColumnsDirty = true;
    m_fitTop = fitTop;
    m_sightTop = topRow;
    m_fitBottom = bottomRow;
    m_fitting = true;
    // The acknowledge message keeps the width it is given, as in every fit of the view.
    static_assert(AAC_AckMessage == 2, "the view's fit leaves column 2 alone");
    if (m_allColumnsDirty)
        view->arrangeColumnWidths();
    else
        view->arrangeColumnWidths(m_dirtyColumns);
    m_fitting = false;
    m_allColumnsDirty = false;
    m_dirtyColumns.clear();
    m_resizedColumns.clear();
}

void ActiveAlarmsWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_fitOnShow) {
        m_allColumnsDirty = true;
        onModelChanged();
    }
}

bool ActiveAlarmsWidget::prepareContextMenu(const QPoint &pos)
{
    const QModelIndex index = ui->treeView_alarmBanner->indexAt(pos);
    if (!index.isValid())
        return false;
    m_currentAlarmId = index.sibling(index.row(), AAC_Id).data().toString().toInt();
    const QString state = index.sibling(index.row(), AAC_State).data().toString();
    m_ackAction->setEnabled(state.contains(QLatin1String("[TRG]")));
    m_modifAckAction->setEnabled(state.contains(QLatin1String("[ACK]")));
    m_goStationAction->setEnabled(true);
    return true;
}

void ActiveAlarmsWidget::onCustomContextMenu(const QPoint &pos)
{
    if (ui->treeView_alarmBanner->mayOpenMenu() && prepareContextMenu(pos))
        NestedLoop::exec(this, m_menu, ui->treeView_alarmBanner->viewport()->mapToGlobal(pos));
}

bool ActiveAlarmsWidget::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *hold = static_cast<QTapAndHoldGesture *>(gestures->gesture(Qt::TapAndHoldGesture))) {
            if (hold->state() == Qt::GestureFinished) {
                const QPoint pos =
                    ui->treeView_alarmBanner->viewport()->mapFromGlobal(hold->position().toPoint());
                onCustomContextMenu(pos);
                update();
            }
        }
        return true;
    }
    return QWidget::event(event);
}

void ActiveAlarmsWidget::acknowledge(bool modify)
{
    AckAlarmDialog::acknowledge(this, m_currentAlarmId, modify);
}

void ActiveAlarmsWidget::onAckAction()
{
    acknowledge(false);
}

void ActiveAlarmsWidget::onModifAckAction()
{
    acknowledge(true);
}

void ActiveAlarmsWidget::onGoStationAction()
{
    AlarmHandler::instance()->goAlarmStation(m_currentAlarmId);
}

void ActiveAlarmsWidget::on_checkBox_disableSound_clicked(bool checked)
{
    ProjectSettings::instance()->setAlarmSoundEnabled(!checked);
    AlarmHandler::instance()->setSoundDisabled(checked);
}

void ActiveAlarmsWidget::on_pushButton_back_clicked()
{
    emit backClicked();
}

// Exports the rows the view shows (its filter model, in its sort order) without the
// columns hidden in it; a failed or cancelled export is told.
void ActiveAlarmsWidget::exportView(int format, const QString &fileFilter)
{
    FileExport::saveAs(this, this, fileFilter, [this, format](const QString &fileName) {
        // A new filter text still being judged: the file holds the whole outcome.
        m_filter->finishFilterPass();
        return ModelExporter::exportModelTo(static_cast<ModelExporter::Format>(format),
                                            ui->treeView_alarmBanner->model(), fileName, getHiddenColumns());
    });
}

void ActiveAlarmsWidget::on_toolButton_export_filter_period_csv_clicked()
{
    exportView(ModelExporter::Csv, tr("CSV File (*.csv)"));
}

void ActiveAlarmsWidget::on_toolButton_export_filter_period_excell_clicked()
{
    exportView(ModelExporter::Xlsx, tr("XLSX File (*.xlsx)"));
}

void ActiveAlarmsWidget::on_toolButton_export_filter_period_xml_clicked()
{
    exportView(ModelExporter::Xml, tr("XML File (*.xml)"));
}

void ActiveAlarmsWidget::on_toolButton_export_filter_period_html_clicked()
{
    exportView(ModelExporter::Html, tr("HTML File (*.html)"));
}
