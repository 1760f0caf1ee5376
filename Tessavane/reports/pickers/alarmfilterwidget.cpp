/*
 * Holds an alarm filter in m_filter and keeps the form in step with it. The kind and the alarm ids
 * are written to m_filter as the user picks them, while the class text is read from its field only
 * when alarmFilter() is called. The field of chosen alarms is for display: its names are not read
 * back, the ids in m_filter count.
 */
#include "alarmfilterwidget.h"

#include "alarmlistdialog.h"
#include "pickeditemlist.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "ui_alarmfilterwidget.h"
#include "widgets/kit/fieldwidths.h"
#include "widgets/kit/nestedloop.h"

#include <QStandardItemModel>

namespace {
const QString NameSeparator = QStringLiteral("; ");
// These two values are stored in AlarmFilterDef::filterKind.
const int ChosenAlarms = 0;
const int AlarmClass = 1;
} // namespace

AlarmFilterWidget::AlarmFilterWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AlarmFilterWidget)
{
    ui->setupUi(this);
    FieldWidths::keepWhole(this);
}

AlarmFilterWidget::~AlarmFilterWidget()
{
    delete ui;
}

void AlarmFilterWidget::chooseKind(int kind)
{
    m_filter.filterKind = kind;
    ui->lineEdit_selectedAlarms->setEnabled(kind == ChosenAlarms);
    ui->toolButton_selectAlarms->setEnabled(kind == ChosenAlarms);
    ui->lineEdit_alarmsUnderClass->setEnabled(kind == AlarmClass);
}

void AlarmFilterWidget::on_radioButton_selectedAlarms_clicked(bool)
{
    chooseKind(ChosenAlarms);
}

void AlarmFilterWidget::on_radioButton_alarmsUnderClss_clicked(bool)
{
    chooseKind(AlarmClass);
}

AlarmFilterDef AlarmFilterWidget::alarmFilter() const
{
    AlarmFilterDef filter = m_filter;
    filter.alarmclass = ui->lineEdit_alarmsUnderClass->text();
    return filter;
}

void AlarmFilterWidget::setAlarmFilter(const AlarmFilterDef &filter)
{
    m_filter = filter;
    (filter.filterKind == AlarmClass ? ui->radioButton_alarmsUnderClss : ui->radioButton_selectedAlarms)
        ->setChecked(true);
    // setChecked does not send clicked, so the fields are enabled here by hand. A kind other than
    // AlarmClass is stored as ChosenAlarms.
    chooseKind(filter.filterKind == AlarmClass ? AlarmClass : ChosenAlarms);
    QStringList names;
    for (int id : filter.itemIdList)
        names << (m_tch ? m_tch->getAlarmNameWithId(id) : QString());
    ui->lineEdit_selectedAlarms->setText(names.join(NameSeparator));
    ui->lineEdit_alarmsUnderClass->setText(filter.alarmclass);
}

void AlarmFilterWidget::on_toolButton_selectAlarms_clicked()
{
    if (!m_chosen)
        return;
    AlarmlistDialog dialog(m_chosen, m_allAlarms, this);
    // Without acceptance the ids and the text stay, though the dialog edits m_chosen in place.
    if (!NestedLoop::exec(this, &dialog))
        return;
    const QStringList names = PickedItemList::checkedNames(m_chosen);
    m_filter.itemIdList.clear();
    // One id per checked name, in the same order; without a tag model each becomes -1.
    for (const QString &name : names)
        m_filter.itemIdList << (m_tch ? m_tch->getAlarmIDWithName(name) : -1);
    ui->lineEdit_selectedAlarms->setText(names.join(NameSeparator));
}
