#pragma once

#include <QWidget>

class ActiveAlarmsWidget;

namespace Ui {
class AlarmMonitor;
}

// The process-wide alarm page shown as the alarms tab: one active-alarm list.
class AlarmMonitor : public QWidget
{
    Q_OBJECT
public:
    static AlarmMonitor *instance();
    ~AlarmMonitor() override;

    ActiveAlarmsWidget *aalarmsWidget() const;

signals:
    void navigateToBack();

private:
    AlarmMonitor();

    Ui::AlarmMonitor *ui;
};
