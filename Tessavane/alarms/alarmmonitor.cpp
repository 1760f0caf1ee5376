#include "alarmmonitor.h"

#include "activealarmswidget.h"
#include "ui_alarmmonitor.h"

#include <QPointer>

AlarmMonitor *AlarmMonitor::instance()
{
    // The page store's tab widget takes it over and deletes it with the
    // window; a later call then makes a new one.
    static QPointer<AlarmMonitor> page;
    if (!page)
        page = new AlarmMonitor;
    return page;
}

AlarmMonitor::AlarmMonitor()
    : QWidget(nullptr)
    , ui(new Ui::AlarmMonitor)
{
    ui->setupUi(this);
    connect(ui->widget_activeAlarms, &ActiveAlarmsWidget::backClicked, this, &AlarmMonitor::navigateToBack);
}

AlarmMonitor::~AlarmMonitor()
{
    delete ui;
}

ActiveAlarmsWidget *AlarmMonitor::aalarmsWidget() const
{
    return ui->widget_activeAlarms;
}
