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
    // A page's part comes before the parts of the pages inside it.
    switch (m_partsMade) {
    case 0:
        Ui_ReportHomePage::setupUi(page_0);
        break;
    case 1:
        Ui_ReportKindPage::setupUi(page__0);
        break;
    case 2:
        Ui_ReportChannelsPage::setupUi(page__1);
        break;
    case 3:
        Ui_ReportTagsPage::setupUi(page__2);
        break;
    case 4:
        Ui_ReportResultsPage::setupUi(page__3);
        break;
    case 5:
        Ui_ReportChartPage::setupUi(page_plotView);
        break;
    case 6:
        Ui_ReportTablePage::setupUi(page_tableView);
        break;
    case 7:
        Ui_ReportAlarmLogsPage::setupUi(page_alarmLogs);
        break;
    case 8:
        Ui_ReportEventLogsPage::setupUi(page_eventLogs);
        break;
    default:
        return false;
    }
    ++m_partsMade;
    return true;
}

void Ui_ReportWidget::retranslateUi(QWidget *form)
{
    Ui_ReportWidgetFrame::retranslateUi(form);
    if (m_partsMade > 0)
        Ui_ReportHomePage::retranslateUi(page_0);
    if (m_partsMade > 1)
        Ui_ReportKindPage::retranslateUi(page__0);
    if (m_partsMade > 2)
        Ui_ReportChannelsPage::retranslateUi(page__1);
    if (m_partsMade > 3)
        Ui_ReportTagsPage::retranslateUi(page__2);
    if (m_partsMade > 4)
        Ui_ReportResultsPage::retranslateUi(page__3);
    if (m_partsMade > 5)
        Ui_ReportChartPage::retranslateUi(page_plotView);
    if (m_partsMade > 6)
        Ui_ReportTablePage::retranslateUi(page_tableView);
    if (m_partsMade > 7)
        Ui_ReportAlarmLogsPage::retranslateUi(page_alarmLogs);
    if (m_partsMade > 8)
        Ui_ReportEventLogsPage::retranslateUi(page_eventLogs);
}
