/*
 * Shows the chosen alarms through a filter model of its own and works directly on the caller's
 * list. Adding opens AlarmSelectDialog on that same list, and the ids are saved once the picker is
 * accepted. Checking all boxes also goes to the list itself, not to the filter.
 */
#include "alarmlistdialog.h"

#include "alarms/alarmfiltermodel.h"
#include "alarmselectdialog.h"
#include "pickeditemlist.h"
#include "ui_alarmlistdialog.h"
#include "widgets/kit/fieldwidths.h"
#include "widgets/kit/nestedloop.h"

#include <QStandardItemModel>

AlarmlistDialog::AlarmlistDialog(QStandardItemModel *chosen, AlarmFilterModel *allAlarms, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AlarmlistDialog)
    , m_chosen(chosen)
    , m_allAlarms(allAlarms)
    , m_listFilter(new AlarmFilterModel(this, AlarmFilterModel::FirstTwoAndFilterColumn))
{
    ui->setupUi(this);
    FieldWidths::keepWhole(this);
    m_listFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_listFilter->setSourceModel(m_chosen);
    ui->listView_taglist->setModel(m_listFilter);
    ui->listView_taglist->setModelColumn(1);
}

AlarmlistDialog::~AlarmlistDialog()
{
    delete ui;
}

void AlarmlistDialog::saveSelectedListModel()
{
    if (m_chosen)
        PickedItemList::saveIds(m_chosen, QStringLiteral("favalarms"));
}

void AlarmlistDialog::on_pushButton_close_clicked()
{
    // Closing by the button counts as accepting, which makes AlarmFilterWidget take over the
    // checked names.
    accept();
}

void AlarmlistDialog::on_pushButton_addTags_clicked()
{
    if (!m_chosen || !m_allAlarms)
        return;
    AlarmSelectDialog picker(m_allAlarms, m_chosen);
    if (!NestedLoop::exec(this, &picker))
        return;
    // The picker hid the check states in its constructor, so they are restored before the list is
    // saved.
    picker.hideChecks(false);
    saveSelectedListModel();
}

void AlarmlistDialog::on_lineEdit_textChanged(const QString &)
{
    // The chosen list is short; it is not filtered.
}

void AlarmlistDialog::on_checkBox_checkAll_clicked(bool checked)
{
    if (m_chosen)
        PickedItemList::setAllChecked(m_chosen, checked);
}
