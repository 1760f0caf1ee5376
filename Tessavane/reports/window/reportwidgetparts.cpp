/*
 * Builds the report form whole or one page per call, and translates what has been built so far.
 * The count m_partsMade drives both: it is the number of parts made and also the index of the
 * next. The frame has to come first, because the parts fill pages that must already exist.
 */
#include "reports/window/reportwidgetparts.h"

void Ui_ReportWidget::setupUi(QWidget *form)
{
    setupFrame(form);
    while (setupNextPart()) {
    }
}

void Ui_ReportWidget::setupFrame(QWidget *form)
{
    Ui_ReportWidgetFrame::setupUi(form);
}

bool Ui_ReportWidget::setupNextPart()
{
    if (m_partsMade == PartCount)
        return false;
    // The count moves on before the part is built: the ninth call makes index 8 and leaves 9, so
    // the tenth returns false.
    part(m_partsMade++, PartAction::Make);
    return true;
}

void Ui_ReportWidget::retranslateUi(QWidget *form)
{
    Ui_ReportWidgetFrame::retranslateUi(form);
    // Parts not made yet have no widgets to translate, so with three made only indexes 0 to 2 are
    // visited.
    for (int index = 0; index < m_partsMade; ++index)
        part(index, PartAction::Translate);
}

template <class Part>
void Ui_ReportWidget::apply(QWidget *page, PartAction action)
{
    if (action == PartAction::Make)
        Part::setupUi(page);
    else
        Part::retranslateUi(page);
}

void Ui_ReportWidget::part(int index, PartAction action)
{
    // A page's part comes before the parts of the pages inside it.
    switch (index) {
    case 0:
        return apply<Ui_ReportHomePage>(page_0, action);
    case 1:
        return apply<Ui_ReportKindPage>(page__0, action);
    case 2:
        return apply<Ui_ReportChannelsPage>(page__1, action);
    case 3:
        return apply<Ui_ReportTagsPage>(page__2, action);
    case 4:
        return apply<Ui_ReportResultsPage>(page__3, action);
    case 5:
        return apply<Ui_ReportChartPage>(page_plotView, action);
    case 6:
        return apply<Ui_ReportTablePage>(page_tableView, action);
    case 7:
        return apply<Ui_ReportAlarmLogsPage>(page_alarmLogs, action);
    case 8:
        return apply<Ui_ReportEventLogsPage>(page_eventLogs, action);
    default:
        return;
    }
}
