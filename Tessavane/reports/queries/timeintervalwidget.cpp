/*
 * Lets the user pick a time condition in one of three forms and converts it to and from a
 * TimeIntervalDef. The click slots record the chosen form in m_def.intervaltip (0, 1 or 2) and
 * enable that form's inputs; timeinterval() then reads only those inputs into m_def and returns a
 * copy. setTimeinterval() goes the other way, splitting the stored milliseconds into a count and a
 * unit.
 */
#include "timeintervalwidget.h"

#include "core/serverclock.h"
#include "widgets/kit/fieldwidths.h"

#include "reportqueries.h"
#include "ui_timeintervalwidget.h"
#include "widgets/kit/datetimetyping.h"
#include "widgets/kit/interfacelocale.h"
#include "widgets/kit/livetimerange.h"

#include <QDateTime>

#include <climits>

TimeIntervalWidget::TimeIntervalWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TimeIntervalWidget)
{
    ui->setupUi(this);
    FieldWidths::keepWhole(this);
    DateTimeTyping::installAll(this);
    InterfaceLocale::applyToDateFields(this);
    // The enabled row and intervaltip must agree, because timeinterval() picks its inputs by
    // intervaltip and not by the radio buttons.
    enableRows(false, false, true);
    m_def.intervaltip = 2;
    // The server's last hour, as its history, until the operator picks other times.
    m_range =
        new LiveTimeRange(ui->dateTimeEdit_start, ui->dateTimeEdit_end, 3600, &ServerClock::currentTime);
}

TimeIntervalWidget::~TimeIntervalWidget()
{
    delete ui;
}

void TimeIntervalWidget::enableRows(bool lastRow, bool moreRow, bool dates)
{
    ui->spinBox_lastval->setEnabled(lastRow);
    ui->comboBox_lastunit->setEnabled(lastRow);
    ui->spinBox_moreval->setEnabled(moreRow);
    ui->comboBox_moreunit->setEnabled(moreRow);
    ui->dateTimeEdit_start->setEnabled(dates);
    ui->dateTimeEdit_end->setEnabled(dates);
}

void TimeIntervalWidget::on_radioButton_withinlast_clicked(bool checked)
{
    enableRows(checked, !checked, !checked);
    m_def.intervaltip = 0;
}

void TimeIntervalWidget::on_radioButton_morethan_clicked(bool checked)
{
    enableRows(!checked, checked, !checked);
    m_def.intervaltip = 1;
}

void TimeIntervalWidget::on_radioButton_betrween_clicked(bool checked)
{
    enableRows(!checked, !checked, checked);
    m_def.intervaltip = 2;
}

// Fields that belong to the other forms keep what m_def last held, and an intervaltip outside 0 to
// 2 returns m_def unchanged.
TimeIntervalDef TimeIntervalWidget::timeinterval()
{
    const int unitIndex = ui->radioButton_withinlast->isChecked() ? ui->comboBox_lastunit->currentIndex()
                                                                  : ui->comboBox_moreunit->currentIndex();
    const qint64 unit = timeUnitLength(unitIndex);
    switch (m_def.intervaltip) {
    case 2:
        m_range->refresh();
        m_def.startTime = ui->dateTimeEdit_start->dateTime().toMSecsSinceEpoch();
        m_def.endTime = ui->dateTimeEdit_end->dateTime().toMSecsSinceEpoch();
        break;
    case 1:
        m_def.timeValue = unit * ui->spinBox_moreval->value();
        break;
    case 0:
        m_def.timeValue = unit * ui->spinBox_lastval->value();
        break;
    default:
        break;
    }
    return m_def;
}

void TimeIntervalWidget::setTimeinterval(const TimeIntervalDef &def)
{
    m_def = def;

    // Takes the highest unit index that divides the length without remainder. If units were 1000
    // and 60000 long, 120000 would show as 2 of the latter and 90000 as 90 of the former. Index 0
    // is the fallback, and a length of 0 divides evenly at once, giving index 5 and count 0.
    int unitIndex = 0;
    for (int i = 5; i >= 1; --i) {
        if (def.timeValue % timeUnitLength(i) == 0) {
            unitIndex = i;
            break;
        }
    }
    const qint64 count = def.timeValue / timeUnitLength(unitIndex);
    // Clamped before narrowing, since a 64-bit count could wrap around in the spin box's int.
    const int shownCount = int(qBound<qint64>(INT_MIN, count, INT_MAX));
    ui->comboBox_lastunit->setCurrentIndex(unitIndex);
    ui->comboBox_moreunit->setCurrentIndex(unitIndex);

    // Checking a radio button from code emits no clicked signal, so the slots do not run and each
    // case enables its row itself.
    switch (def.intervaltip) {
    case 2:
        ui->radioButton_betrween->setChecked(true);
        enableRows(false, false, true);
        ui->dateTimeEdit_start->setDateTime(QDateTime::fromMSecsSinceEpoch(def.startTime));
        ui->dateTimeEdit_end->setDateTime(QDateTime::fromMSecsSinceEpoch(def.endTime));
        break;
    case 1:
        ui->radioButton_morethan->setChecked(true);
        enableRows(false, true, false);
        ui->spinBox_moreval->setValue(shownCount);
        break;
    case 0:
        ui->radioButton_withinlast->setChecked(true);
        enableRows(true, false, false);
        ui->spinBox_lastval->setValue(shownCount);
        break;
    default:
        break;
    }
}
