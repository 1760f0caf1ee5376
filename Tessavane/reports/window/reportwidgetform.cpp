#include "reports/window/reportwidget.h"

#include "widgets/kit/iconcontrast.h"
#include "widgets/kit/rowwrap.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

void ReportWidget::finishForm()
{
    // The white arrow is made for the dark headers; on a light button it takes the text colour.
    for (QPushButton *back : {ui->pushButton_backToMain, ui->pushButton_backToReportselection,
                              ui->pushButton_backToChannels, ui->pushButton_backToTagSelection})
        IconContrast::fit(back);

    // Beside the result's tool column the bar is wider than a small window
    // leaves: its buttons then go under the time and statistics choices.
    new RowWrap(ui->gridLayout_33,
                {ui->pushButton_goInterval, ui->widget_pholder_fortview, ui->pushButton_saveFilter});

    // In a narrow pane the tag filter bar's check box goes under the others:
    // the field chooser (as every field of the window) and the search box
    // keep room for what they show instead of being squeezed to a letter.
    ui->lineEdit_tagFilter->setMinimumWidth(ui->lineEdit_tagFilter->sizeHint().width());
    new RowWrap(ui->gridLayout_17, {ui->checkBox_hdTags});
    // Translated button texts can make the event page's buttons wider than a
    // small screen leaves beside the saved filters: the last three go under.
    new RowWrap(ui->horizontalLayout,
                {ui->toolButton_export_filter_eventLogs_xml, ui->toolButton_export_filter_eventLogs_xls,
                 ui->toolButton_export_filter_eventLogs_csv});
}
