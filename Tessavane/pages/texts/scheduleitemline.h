#pragma once

#include <QWidget>

namespace Ui {
class ScheduleItemLine;
}
class QCheckBox;

// One schedule entry as an editable line: active, Time or Date, weekdays,
// start and end.
class ScheduleItemLine : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleItemLine(QWidget *parent = nullptr);
    ~ScheduleItemLine() override;

    void setValue(unsigned long value);
    unsigned long getValue();

signals:
    void deleteMe(ScheduleItemLine *line);
    void newLine(ScheduleItemLine *line);
    void modified();

public slots:
    void on_comboBox_type_currentIndexChanged(int index);
    void on_checkBox_active_clicked(bool checked);

private:
    void showKind(int index);
    QCheckBox *day(int index) const;

    Ui::ScheduleItemLine *ui;
    unsigned long m_value = 0;
    int m_lastType = 0;
};
