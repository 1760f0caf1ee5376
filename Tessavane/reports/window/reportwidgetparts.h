#pragma once

#include <QCoreApplication>
#include <QString>

// The parts' texts keep the window's own translation context.
inline QString reportFormTr(const char *text, const char *disambiguation)
{
    return QCoreApplication::translate("ReportWidget", text, disambiguation);
}

#include "ui_reportwidget_alarmlogs.h"
#include "ui_reportwidget_channels.h"
#include "ui_reportwidget_chart.h"
#include "ui_reportwidget_eventlogs.h"
#include "ui_reportwidget_home.h"
#include "ui_reportwidget_kind.h"
#include "ui_reportwidget_results.h"
#include "ui_reportwidget_table.h"
#include "ui_reportwidget_tags.h"
#include "ui_reportwidgetframe.h"

// The report window's form: the frame (main stack, its empty pages, the saved
// filters' column) and the content of each page, one form part each. Made
// whole by setupUi, or part by part: about 130 widgets made in one go hold the
// GUI thread longer than an operator may wait, so a window built ahead of
// need (after a project load) takes one part per step.
class Ui_ReportWidget : public Ui_ReportWidgetFrame,
                        public Ui_ReportHomePage,
                        public Ui_ReportKindPage,
                        public Ui_ReportChannelsPage,
                        public Ui_ReportTagsPage,
                        public Ui_ReportResultsPage,
                        public Ui_ReportChartPage,
                        public Ui_ReportTablePage,
                        public Ui_ReportAlarmLogsPage,
                        public Ui_ReportEventLogsPage
{
public:
    // The whole form at once.
    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);

    // The frame alone; its pages stay empty until their parts are made.
    void setupFrame(QWidget *form);
    // Makes the next page's content; false when the form was whole already.
    bool setupNextPart();
    bool isWhole() const { return m_partsMade == PartCount; }

    static constexpr int PartCount = 9;

private:
    enum class PartAction
    {
        Make,
        Translate
    };
    // The part at index, in the order parts are made, made or translated.
    void part(int index, PartAction action);
    template <class Part>
    void apply(QWidget *page, PartAction action);

    int m_partsMade = 0;
};

namespace Ui {
class ReportWidget : public Ui_ReportWidget
{};
} // namespace Ui
