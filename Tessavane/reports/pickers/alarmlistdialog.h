#pragma once

#include <QDialog>

class AlarmFilterModel;
class QStandardItemModel;
namespace Ui {
class AlarmlistDialog;
}

// The chosen alarms as a checkable list; adds and removes alarms through the
// alarm picker and keeps them as favourites.
class AlarmlistDialog : public QDialog
{
    Q_OBJECT
public:
    AlarmlistDialog(QStandardItemModel *chosen, AlarmFilterModel *allAlarms, QWidget *parent = nullptr);
    ~AlarmlistDialog() override;

    void saveSelectedListModel();

public slots:
    void on_pushButton_close_clicked();
    void on_pushButton_addTags_clicked();
    void on_lineEdit_textChanged(const QString &text);
    void on_checkBox_checkAll_clicked(bool checked);

private:
    Ui::AlarmlistDialog *ui;
    QStandardItemModel *m_chosen;
    AlarmFilterModel *m_allAlarms;
    AlarmFilterModel *m_listFilter;
};
