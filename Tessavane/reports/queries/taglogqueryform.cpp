#include "taglogqueryform.h"

#include "core/serverclock.h"
#include "reportqueries.h"
#include "widgets/kit/livetimerange.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <climits>

TagLogQueryForm::TagLogQueryForm(const TagLogControls &controls, QObject *parent)
    : QObject(parent)
    , c(controls)
    , m_range(new LiveTimeRange(c.dateTimeEdit_start, c.dateTimeEdit_end, 3600, &ServerClock::currentTime))
    , m_multiDate(new LiveTimeRange(nullptr, c.dateEdit_multi, 0, &ServerClock::currentTime))
{
    connect(c.radioButton_dt_interval, &QRadioButton::clicked, this, &TagLogQueryForm::onIntervalClicked);
    connect(c.radioButton_dt_winlast, &QRadioButton::clicked, this, &TagLogQueryForm::onWithinLastClicked);
    connect(c.radioButton_dt_ondt, &QRadioButton::clicked, this, &TagLogQueryForm::onOnDateClicked);
    connect(c.radioButton_thisDateTime, &QRadioButton::clicked, this,
            &TagLogQueryForm::onThisDateTimeClicked);
    connect(c.radioButton_specDateTime, &QRadioButton::clicked, this,
            &TagLogQueryForm::onSpecDateTimeClicked);
    connect(c.radioButton_alldata, &QRadioButton::clicked, this, &TagLogQueryForm::onAllDataClicked);
    connect(c.radioButton_stats, &QRadioButton::clicked, this, &TagLogQueryForm::onStatsClicked);
    connect(c.comboBox_dateType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TagLogQueryForm::onDateTypeChanged);
}

void TagLogQueryForm::showTimePage(int page)
{
    QRadioButton *buttons[] = {c.radioButton_dt_interval, c.radioButton_dt_winlast, c.radioButton_dt_ondt};
    c.stackedWidget_datetime->setCurrentIndex(page);
    for (int i = 0; i < 3; ++i) {
        // Radio buttons of one parent exclude each other and refuse to be
        // unchecked directly; lift that while the form sets them.
        const bool exclusive = buttons[i]->autoExclusive();
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(i == page);
        buttons[i]->setAutoExclusive(exclusive);
    }
}

void TagLogQueryForm::enableStats(bool enabled)
{
    c.comboBox_statsPeriod->setEnabled(enabled);
    c.comboBox_statsType->setEnabled(enabled);
}

void TagLogQueryForm::onIntervalClicked()
{
    showTimePage(0);
}

void TagLogQueryForm::onWithinLastClicked()
{
    showTimePage(1);
}

void TagLogQueryForm::onOnDateClicked()
{
    showTimePage(2);
}

void TagLogQueryForm::onThisDateTimeClicked()
{
    c.dateEdit_multi->setEnabled(false);
    c.spinBox_thisShift->setEnabled(true);
    c.radioButton_specDateTime->setChecked(false);
}

void TagLogQueryForm::onSpecDateTimeClicked()
{
    c.dateEdit_multi->setEnabled(true);
    c.spinBox_thisShift->setEnabled(false);
    c.radioButton_thisDateTime->setChecked(false);
}

void TagLogQueryForm::onAllDataClicked(bool checked)
{
    enableStats(!checked);
}

void TagLogQueryForm::onStatsClicked(bool checked)
{
    enableStats(checked);
}

void TagLogQueryForm::onDateTypeChanged(int index)
{
    switch (index) {
    case 0:
    case 1:
        c.dateEdit_multi->setDisplayFormat(QStringLiteral("hh:00 / dd.MM.yyyy"));
        break;
    case 2:
    case 3:
        c.dateEdit_multi->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        break;
    case 4:
        c.dateEdit_multi->setDisplayFormat(QStringLiteral("MM-yyyy"));
        break;
    case 5:
        c.dateEdit_multi->setDisplayFormat(QStringLiteral("yyyy"));
        break;
    default:
        break;
    }
}

bool TagLogQueryForm::readGuiSettingsIntoQuery(ReportQueryData &query, int currentPage)
{
    // Relative intervals are of the server's log: by the server's clock.
    return readGuiSettingsIntoQuery(query, currentPage, ServerClock::instance().nowMs());
}

bool TagLogQueryForm::readGuiSettingsIntoQuery(ReportQueryData &query, int currentPage, qint64 nowMs)
{
    m_range->refresh();
    m_multiDate->refresh();
    query.limitRowCount = 500;

    TimeIntervalDef &t = query.timeinterval;
    if (c.radioButton_dt_interval->isChecked()) {
        t.intervaltip = 2;
        t.startTime = c.dateTimeEdit_start->dateTime().toMSecsSinceEpoch();
        t.endTime = c.dateTimeEdit_end->dateTime().toMSecsSinceEpoch();
    } else if (c.radioButton_dt_winlast->isChecked()) {
        const int index = c.comboBox_lastunit->currentIndex();
        t.intervaltip = 0;
        t.timePeriod = index + 1;
        t.timeValue = qint64(c.spinBox_lastval->value()) * timeUnitLength(index);
    } else if (c.radioButton_dt_ondt->isChecked()) {
        t.timePeriod = c.comboBox_dateType->currentIndex() + 1;
        if (c.radioButton_thisDateTime->isChecked()) {
            t.intervaltip = 4;
            t.timeValue = c.spinBox_thisShift->value();
        } else {
            t.intervaltip = 3;
            t.timeValue = c.dateEdit_multi->dateTime().toMSecsSinceEpoch();
        }
    }
    ReportQueries::convertTimeDefToTimeInterval(t, nowMs);

    if (c.radioButton_alldata->isChecked()) {
        query.contentType = RC_TAGLOGS;
        query.reptypedef.periodTip = 2;
        query.reptypedef.repTip = 0;
    } else if (c.radioButton_stats->isChecked()) {
        query.contentType = RC_TAGSTATISTICS;
        query.reptypedef.periodTip = c.comboBox_statsPeriod->currentIndex() + 1;
        query.reptypedef.repTip = c.comboBox_statsType->currentIndex() + 21;
    }

    if (currentPage == ChartPage)
        query.vtype = 1;
    else if (currentPage == TablePage)
        query.vtype = 0;

    return ReportQueries::updateValidity(query);
}

void TagLogQueryForm::updateGuiForFilter(const ReportQueryData *query)
{
    if (!query)
        return;
    const TimeIntervalDef &t = query->timeinterval;
    const auto lowInt = [](qint64 v) {
        return int(qint32(quint32(quint64(v))));
    };
    switch (t.intervaltip) {
    case 0: {
        showTimePage(1);
        const qint64 count = t.timeValue / timeUnitLength(t.timePeriod - 1);
        c.spinBox_lastval->setValue(int(qBound<qint64>(INT_MIN, count, INT_MAX)));
        c.comboBox_lastunit->setCurrentIndex(t.timePeriod - 1);
        break;
    }
    case 2:
        showTimePage(0);
        c.dateTimeEdit_start->setDateTime(QDateTime::fromMSecsSinceEpoch(t.startTime));
        c.dateTimeEdit_end->setDateTime(QDateTime::fromMSecsSinceEpoch(t.endTime));
        break;
    case 3:
    case 4:
        showTimePage(2);
        if (t.intervaltip == 3) {
            c.radioButton_specDateTime->setChecked(true);
            c.radioButton_thisDateTime->setChecked(false);
            c.dateEdit_multi->setDateTime(QDateTime::fromMSecsSinceEpoch(t.timeValue));
        } else {
            c.radioButton_thisDateTime->setChecked(true);
            c.radioButton_specDateTime->setChecked(false);
            c.spinBox_thisShift->setValue(lowInt(t.timeValue));
        }
        c.comboBox_dateType->setCurrentIndex(t.timePeriod - 1);
        break;
    default:
        break;
    }

    const int repTip = query->reptypedef.repTip;
    if (repTip >= 21 && repTip <= 26) {
        c.radioButton_stats->setChecked(true);
        c.comboBox_statsType->setCurrentIndex(repTip - 21);
        c.comboBox_statsPeriod->setCurrentIndex(query->reptypedef.periodTip - 1);
        enableStats(true);
    } else if (repTip == 0) {
        c.radioButton_alldata->setChecked(true);
        enableStats(false);
    }
}

void TagLogQueryForm::initFilterView()
{
    m_range->reset(); // the server's last hour, as its history
    showTimePage(0);
    c.radioButton_alldata->setChecked(true);
    enableStats(false);
}
