/*
 * Turns a schedule value into form fields and back, with ScheduleEntry packing and unpacking the
 * bits. setValue() fills the fields of the decoded kind, and getValue() builds a fresh entry from
 * the type chosen at that moment. Type index 0 stands for a weekly window and 1 for a date range,
 * and showKind() shows the fields to match.
 */
#include "scheduleitemline.h"

#include "scheduleentry.h"
#include "ui_scheduleitemline.h"
#include "widgets/kit/datetimetyping.h"
#include "widgets/kit/interfacelocale.h"

ScheduleItemLine::ScheduleItemLine(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ScheduleItemLine)
{
    ui->setupUi(this);
    DateTimeTyping::installAll(this);
    InterfaceLocale::applyToDateFields(this);
    // Years the stored entry can hold.
    const QDate first(ScheduleEntry::FirstYear, 1, 1);
    // Six bits count from 0 to 63, hence 2000 + 63 = 2063.
    const QDate last(ScheduleEntry::LastYear, 12, 31);
    for (QDateEdit *edit : {ui->dateEdit_startDate, ui->dateEdit_endDate}) {
        edit->setDateRange(first, last);
        edit->setDate(first);
    }
}

ScheduleItemLine::~ScheduleItemLine()
{
    delete ui;
}

// The index is not checked: it must be 0 to 6, in the bit order of the weekdays.
QCheckBox *ScheduleItemLine::day(int index) const
{
    QCheckBox *const days[] = {ui->d0, ui->d1, ui->d2, ui->d3, ui->d4, ui->d5, ui->d6};
    return days[index];
}

void ScheduleItemLine::showKind(int index)
{
    const bool time = index == 0;
    ui->dateEdit_startDate->setVisible(!time);
    ui->dateEdit_endDate->setVisible(!time);
    ui->timeEdit_startTime->setVisible(time);
    ui->timeEdit_endTime->setVisible(time);
    ui->widget_days->setVisible(time);
}

void ScheduleItemLine::setValue(unsigned long value)
{
    m_value = value;
    const ScheduleEntry entry = ScheduleEntry::decode(quint32(value));
    // Keeps setCurrentIndex() from reaching the type slot; showKind() is called directly instead.
    const QSignalBlocker block(ui->comboBox_type);
    switch (entry.kind) {
    case ScheduleEntry::Weekly: {
        ui->comboBox_type->setCurrentIndex(0);
        showKind(0);
        ui->checkBox_active->setChecked(true);
        ui->widget_container->setEnabled(true);
        const QTime start(entry.startHour, entry.startMinute);
        // An hour of 24, say, gives an invalid time, and the field then keeps what it showed.
        if (start.isValid())
            ui->timeEdit_startTime->setTime(start);
        const QTime end(entry.endHour, entry.endMinute);
        if (end.isValid())
            ui->timeEdit_endTime->setTime(end);
        // Weekdays of 5 (bits 0 and 2) tick Monday and Wednesday.
        for (int i = 0; i < 7; ++i)
            day(i)->setChecked(entry.weekdays & (1 << i));
        m_lastType = 1;
        break;
    }
    case ScheduleEntry::DateRange:
        ui->comboBox_type->setCurrentIndex(1);
        showKind(1);
        ui->checkBox_active->setChecked(true);
        ui->widget_container->setEnabled(true);
        if (entry.startDate.isValid())
            ui->dateEdit_startDate->setDate(entry.startDate);
        if (entry.endDate.isValid())
            ui->dateEdit_endDate->setDate(entry.endDate);
        m_lastType = 2;
        break;
    // An inactive entry leaves the time and date fields as they were.
    default:
        ui->checkBox_active->setChecked(false);
        ui->widget_container->setEnabled(false);
        ui->comboBox_type->setCurrentIndex(0);
        showKind(0);
        m_lastType = 0;
        break;
    }
}

unsigned long ScheduleItemLine::getValue()
{
    ScheduleEntry entry;
    // Unticked gives 0 whatever the fields hold, so an inactive value need not come back as it was
    // set.
    if (!ui->checkBox_active->isChecked()) {
        m_value = 0;
        return m_value;
    }
    switch (ui->comboBox_type->currentIndex()) {
    case 0:
        entry.kind = ScheduleEntry::Weekly;
        for (int i = 0; i < 7; ++i) {
            if (day(i)->isChecked())
                entry.weekdays |= quint8(1 << i);
        }
        entry.startHour = ui->timeEdit_startTime->time().hour();
        entry.startMinute = ui->timeEdit_startTime->time().minute();
        entry.endHour = ui->timeEdit_endTime->time().hour();
        entry.endMinute = ui->timeEdit_endTime->time().minute();
        m_lastType = 1;
        break;
    case 1:
        entry.kind = ScheduleEntry::DateRange;
        entry.startDate = ui->dateEdit_startDate->date();
        entry.endDate = ui->dateEdit_endDate->date();
        m_lastType = 2;
        break;
    // With no type chosen the last known value stands.
    default:
        return m_value;
    }
    m_value = entry.encode();
    return m_value;
}

void ScheduleItemLine::on_comboBox_type_currentIndexChanged(int index)
{
    // The index is -1 when nothing is selected, which showKind() would take for a date range.
    if (index >= 0)
        showKind(index);
}

// Runs on a user's click but not on setChecked(), so setValue() enables the container itself.
void ScheduleItemLine::on_checkBox_active_clicked(bool checked)
{
    ui->widget_container->setEnabled(checked);
}
