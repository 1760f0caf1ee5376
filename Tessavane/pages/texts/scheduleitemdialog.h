#pragma once

#include <QDialog>
#include <QList>

namespace Ui {
class ScheduleItemDialog;
}
class ScheduleItemLine;

// The schedule's entries, one line each; on updateValues() the lines'
// values go back into the caller's list.
class ScheduleItemDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ScheduleItemDialog(QWidget *parent = nullptr);
    ~ScheduleItemDialog() override;

    void setTagValues(QList<unsigned long> &values);
    void updateValues();
    void createLines();
    const QList<ScheduleItemLine *> &lines() const { return m_lines; }

public slots:
    ScheduleItemLine *addNewLine(ScheduleItemLine *after = nullptr);
    void deleteLine(ScheduleItemLine *line, bool force = false);

private:
    Ui::ScheduleItemDialog *ui;
    QList<ScheduleItemLine *> m_lines;
    QList<unsigned long> *m_values = nullptr;
};
