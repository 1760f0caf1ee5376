/*
 * Turns the chosen number and period into a TimespanDifference when the button box is accepted,
 * the slot being connected by its name in setupUi().
 */
#include "addnewchartdialog.h"

#include "ui_addnewchartdialog.h"
#include "widgets/kit/fieldwidths.h"

AddNewChartDialog::AddNewChartDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AddNewChartDialog)
{
    ui->setupUi(this);
    FieldWidths::keepWhole(this);
}

AddNewChartDialog::~AddNewChartDialog()
{
    delete ui;
}

void AddNewChartDialog::on_buttonBox_accepted()
{
    // Starting afresh drops the unit of an earlier acceptance: 3 days, then 2 weeks, must not
    // leave both set.
    m_span = TimespanDifference();
    const int value = ui->spinBox_interval->value();
    switch (ui->comboBox_period->currentIndex()) {
    case 0:
        m_span.minutes = value;
        break;
    case 1:
        m_span.hours = value;
        break;
    case 2:
        m_span.days = value;
        break;
    case 3:
        m_span.weeks = value;
        break;
    case 4:
        m_span.months = value;
        break;
    case 5:
        m_span.years = value;
        break;
    default:
        break;
    }
}
