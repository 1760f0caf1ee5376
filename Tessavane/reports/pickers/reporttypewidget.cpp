/*
 * Moves a report type between the form and m_type. The combo box index is the type number: it
 * decides which input group is visible and, through dateEditOf, which date edit holds the target
 * date. setRepdef fills the form and repdef reads it back, overwriting only the fields the form
 * edits, so whatever else m_type holds is kept.
 */
#include "reporttypewidget.h"

#include "ui_reporttypewidget.h"
#include "widgets/kit/datetimetyping.h"
#include "widgets/kit/fieldwidths.h"
#include "widgets/kit/interfacelocale.h"

#include <QDate>

namespace {
// The values are positions in the report type combo box, so both must change together. Index 0 has
// no name here and hides all five input groups.
enum Type
{
    Averages = 1,
    Changes = 2,
    ChangesOnMinute = 3,
    ChangesOnHour = 4,
    ChangesOnDay = 5,
    ChangesOnWeek = 6,
    ChangesOnMonth = 7,
    ChangesOnYear = 8
};
} // namespace

ReportTypeWidget::ReportTypeWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ReportTypeWidget)
{
    ui->setupUi(this);
    FieldWidths::keepWhole(this);
    DateTimeTyping::installAll(this);
    InterfaceLocale::applyToDateFields(this);
    const QDate today = QDate::currentDate();
    for (QDateTimeEdit *edit :
         {static_cast<QDateTimeEdit *>(ui->dateEdit_target), static_cast<QDateTimeEdit *>(ui->dateEdit_month),
          ui->dateEdit_hour, static_cast<QDateTimeEdit *>(ui->dateEdit_year)})
        edit->setDate(today);
    on_comboBox_reportType_currentIndexChanged(0);
}

ReportTypeWidget::~ReportTypeWidget()
{
    delete ui;
}

// Minute and hour share one edit, as day and week do. Reading and writing both use this lookup, so
// a date comes back from the edit it was put in.
QDateTimeEdit *ReportTypeWidget::dateEditOf(int type) const
{
    switch (type) {
    case ChangesOnMinute:
    case ChangesOnHour:
        return ui->dateEdit_hour;
    case ChangesOnDay:
    case ChangesOnWeek:
        return ui->dateEdit_target;
    case ChangesOnMonth:
        return ui->dateEdit_month;
    case ChangesOnYear:
        return ui->dateEdit_year;
    default:
        return nullptr;
    }
}

void ReportTypeWidget::on_comboBox_reportType_currentIndexChanged(int type)
{
    ui->widget_timePeriod->setVisible(type == Averages || type == Changes);
    ui->widget_hourSelect->setVisible(type == ChangesOnMinute || type == ChangesOnHour);
    ui->widget_dateSelect->setVisible(type == ChangesOnDay || type == ChangesOnWeek);
    ui->widget_monthSelect->setVisible(type == ChangesOnMonth);
    ui->widget_yearSelect->setVisible(type == ChangesOnYear);
    // In the hour format the minutes are the fixed text 00, so only the hour and the date can be
    // edited.
    ui->dateEdit_hour->setDisplayFormat(type == ChangesOnHour ? QStringLiteral("hh:00 / dd.MM.yyyy")
                                                              : QStringLiteral("hh:mm / dd.MM.yyyy"));
}

ReportTypeDef ReportTypeWidget::repdef()
{
    m_type.repTip = ui->comboBox_reportType->currentIndex();
    // The unit is stored from 1 while the combo box counts from 0: index 2 is stored as 3, and
    // setRepdef turns 3 back into 2.
    m_type.periodTip = ui->comboBox_reportUnit->currentIndex() + 1;
    m_type.timeFactor = ui->spinBox_timeFactor->value();
    // Types 0 to 2 have no date edit; the target date set earlier then stays as it was.
    if (QDateTimeEdit *edit = dateEditOf(m_type.repTip))
        m_type.targetDatetime = edit->dateTime().toMSecsSinceEpoch();
    return m_type;
}

void ReportTypeWidget::setRepdef(const ReportTypeDef &type)
{
    m_type = type;
    ui->comboBox_reportType->setCurrentIndex(type.repTip);
    ui->comboBox_reportUnit->setCurrentIndex(type.periodTip - 1);
    // The combo box signals only a change; apply the type in any case.
    on_comboBox_reportType_currentIndexChanged(type.repTip);
    ui->spinBox_timeFactor->setValue(type.timeFactor);
    if (QDateTimeEdit *edit = dateEditOf(type.repTip))
        edit->setDateTime(QDateTime::fromMSecsSinceEpoch(type.targetDatetime));
}
