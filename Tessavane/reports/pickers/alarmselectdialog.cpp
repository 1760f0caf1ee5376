/*
 * Shows all alarms as a filtered tree beside the list of chosen ones, and copies or removes
 * entries between them. The chosen list is the caller's model, so changes take effect at once and
 * not only on Done. The constructor hides the list's check states, and AlarmlistDialog asks for
 * them back through hideChecks(false) after acceptance.
 */
#include "alarmselectdialog.h"

#include "alarms/alarmfiltermodel.h"
#include "ui_alarmselectdialog.h"
#include "widgets/kit/fieldwidths.h"

#include <QAction>
#include <QStandardItemModel>

AlarmSelectDialog::AlarmSelectDialog(AlarmFilterModel *allAlarms, QStandardItemModel *chosen, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AlarmSelectDialog)
    , m_allAlarms(allAlarms)
    , m_chosen(chosen)
{
    ui->setupUi(this);
    FieldWidths::keepWhole(this);
    hideChecks(true);
    if (m_allAlarms) {
        // Column 1 holds the alarm name, which the filter text is matched against.
        m_allAlarms->setFilterColumn(1);
        ui->treeView_alltags->setModel(m_allAlarms);
        m_allAlarms->setHeaderData(0, Qt::Horizontal, tr("Class"));
        m_allAlarms->setHeaderData(1, Qt::Horizontal, tr("AlarmName"));
    }
    ui->treeView_alltags->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->listView_selecteds->setModel(m_chosen);
    ui->listView_selecteds->setModelColumn(1);
    ui->listView_selecteds->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *deleteAction =
        new QAction(QIcon(QStringLiteral(":/images/remove-icon.png")), tr("Delete Alarm"), this);
    deleteAction->setShortcut(QKeySequence::Delete);
    // A shortcut works only if its action belongs to a widget, hence the list gets it.
    ui->listView_selecteds->addAction(deleteAction);
    connect(deleteAction, &QAction::triggered, this, &AlarmSelectDialog::onDeleteTag);
}

AlarmSelectDialog::~AlarmSelectDialog()
{
    // The filter is shared with the caller: show every alarm again.
    if (m_allAlarms)
        m_allAlarms->setFilterRegExp(QString());
    delete ui;
}

// Restoring relies on the hide done in the constructor, since m_checks carries the states from one
// call to the other.
void AlarmSelectDialog::hideChecks(bool hide)
{
    if (!m_chosen)
        return;
    if (hide)
        m_checks.hide(m_chosen);
    else
        m_checks.restore(m_chosen);
}

// The list view shows m_chosen without a proxy, so these indexes can go straight to
// PickedItemList::removeRows.
QModelIndexList AlarmSelectDialog::selectedTags() const
{
    return ui->listView_selecteds->selectionModel()
               ? ui->listView_selecteds->selectionModel()->selectedIndexes()
               : QModelIndexList();
}

QModelIndexList AlarmSelectDialog::checkedTags() const
{
    return m_chosen ? PickedItemList::checkedIndexes(m_chosen) : QModelIndexList();
}

void AlarmSelectDialog::on_lineEdit_filter_textChanged(const QString &text)
{
    if (!m_allAlarms)
        return;
    m_allAlarms->setFilterRegExp(text);
    // Matches sit below their class rows and would stay out of sight in a collapsed tree.
    ui->treeView_alltags->expandAll();
}

void AlarmSelectDialog::on_pushButton_addTags_clicked()
{
    if (!ui->treeView_alltags->selectionModel())
        return;
    // There is one index per selected cell, so a row selected across two columns is passed on
    // twice with the same id and name.
    for (const QModelIndex &index : ui->treeView_alltags->selectionModel()->selectedIndexes()) {
        bool isNumber = false;
        // A cell reading -1 is passed over; "17" or a text that is no number goes on to the parent
        // test.
        const int value = index.data().toString().toInt(&isNumber);
        // Class rows have no parent; only the alarms under them are added.
        if ((!isNumber || value != -1) && index.parent().isValid())
            addIndexIntoSelecteds(index);
    }
}

void AlarmSelectDialog::addIndexIntoSelecteds(const QModelIndex &index)
{
    if (!m_allAlarms || !m_chosen || !index.isValid())
        return;
    // Id and name are read from columns 0 and 1 of the index's row, so any cell of the row will
    // do. The index must come from m_allAlarms, whose rows differ from its source's while a filter
    // is set.
    const QString id = m_allAlarms->index(index.row(), 0, index.parent()).data().toString();
    const QString name = m_allAlarms->index(index.row(), 1, index.parent()).data().toString();
    PickedItemList::addItem(m_chosen, id, name);
}

void AlarmSelectDialog::on_pushButton_remove_clicked()
{
    onDeleteTag();
}

void AlarmSelectDialog::onDeleteTag()
{
    if (m_chosen)
        PickedItemList::removeRows(m_chosen, selectedTags());
}

void AlarmSelectDialog::on_pushButton_done_clicked()
{
    accept();
}
