/*
 * Declares the picker that edits the chosen list. Both models are borrowed and may be null; the
 * slots then do nothing with them. The shared alarm filter is changed while the dialog lives and
 * its text is cleared in the destructor.
 */
#pragma once

#include "pickeditemlist.h"

#include <QDialog>

class AlarmFilterModel;
class QStandardItemModel;
namespace Ui {
class AlarmSelectDialog;
}

// Moves alarms from the tree of all alarms into the chosen-alarms list, which
// it edits in place.
class AlarmSelectDialog : public QDialog
{
    Q_OBJECT
public:
    AlarmSelectDialog(AlarmFilterModel *allAlarms, QStandardItemModel *chosen, QWidget *parent = nullptr);
    ~AlarmSelectDialog() override;

    void hideChecks(bool hide);
    QModelIndexList selectedTags() const;
    QModelIndexList checkedTags() const;

public slots:
    void on_lineEdit_filter_textChanged(const QString &text);
    void on_pushButton_addTags_clicked();
    void on_pushButton_remove_clicked();
    void on_pushButton_done_clicked();
    void onDeleteTag();
    void addIndexIntoSelecteds(const QModelIndex &index);

private:
    Ui::AlarmSelectDialog *ui;
    AlarmFilterModel *m_allAlarms;
    QStandardItemModel *m_chosen;
    // Used by hideChecks() for both hiding and restoring.
    PickedItemList::CheckStates m_checks;
};
