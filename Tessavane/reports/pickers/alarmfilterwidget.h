/*
 * Declares the form for the alarm part of a query. The three models are borrowed, as the
 * destructor deletes only the form. Set the tag model before setAlarmFilter, which looks up the
 * names of the ids through it.
 */
#pragma once

#include "QorvexApi/user/reportquerydata.h"

#include <QWidget>

class AlarmFilterModel;
class QStandardItemModel;
class TagChannelItemModel;
namespace Ui {
class AlarmFilterWidget;
}

// Edits the alarm part of a report query: chosen alarms or an alarm class.
class AlarmFilterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AlarmFilterWidget(QWidget *parent = nullptr);
    ~AlarmFilterWidget() override;

    // While this is null, the select button does nothing.
    void setModel(QStandardItemModel *chosen) { m_chosen = chosen; }
    void setAllAlarmsModel(AlarmFilterModel *allAlarms) { m_allAlarms = allAlarms; }
    void setTchModel(TagChannelItemModel *tch) { m_tch = tch; }

    AlarmFilterDef alarmFilter() const;
    void setAlarmFilter(const AlarmFilterDef &filter);

public slots:
    void on_radioButton_selectedAlarms_clicked(bool checked);
    void on_radioButton_alarmsUnderClss_clicked(bool checked);
    void on_toolButton_selectAlarms_clicked();

private:
    void chooseKind(int kind);

    Ui::AlarmFilterWidget *ui;
    // Its alarmclass may lag behind the field; alarmFilter() fills in the current text.
    AlarmFilterDef m_filter;
    QStandardItemModel *m_chosen = nullptr;
    AlarmFilterModel *m_allAlarms = nullptr;
    TagChannelItemModel *m_tch = nullptr;
};
