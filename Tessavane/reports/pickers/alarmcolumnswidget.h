/*
 * Ties seven check boxes to columns 0 to 6 of one table view. setView only stores the view: it
 * neither reads nor applies the state of the boxes, so a column changes when its box is clicked.
 */
#pragma once

#include <QPointer>
#include <QTreeView>
#include <QWidget>

namespace Ui {
class AlarmColumnsWidget;
}

// Shows or hides the columns of an alarm-log table, one check box per column.
class AlarmColumnsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AlarmColumnsWidget(QWidget *parent = nullptr);
    ~AlarmColumnsWidget() override;

    void setView(QTreeView *view) { m_view = view; }
    QTreeView *view() const { return m_view; }

public slots:
    // The slots are connected by name in setupUi, so each must match its box. clicked is not sent
    // by setChecked.
    void on_checkBox_columnAlarmLogID_clicked(bool checked) { showColumn(0, checked); }
    void on_checkBox_columnAlarmID_clicked(bool checked) { showColumn(1, checked); }
    void on_checkBox_columnTagName_2_clicked(bool checked) { showColumn(2, checked); }
    void on_checkBox_columnKanalName_2_clicked(bool checked) { showColumn(3, checked); }
    void on_checkBox_columnDeviceAdr_2_clicked(bool checked) { showColumn(4, checked); }
    void on_checkBox_columnDataVal_2_clicked(bool checked) { showColumn(5, checked); }
    void on_checkBox_columnLogTime_2_clicked(bool checked) { showColumn(6, checked); }

private:
    void showColumn(int column, bool shown);

    Ui::AlarmColumnsWidget *ui;
    QPointer<QTreeView> m_view; // the table may go before this widget
};
