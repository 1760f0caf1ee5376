#pragma once

#include "pickeditemlist.h"

#include <QDialog>

class QStandardItemModel;
class TagFilterModel;
namespace Ui {
class TagSelectDialog;
}

// Adds tags of the project to the favourite-tag list, which it edits in place.
class TagSelectDialog : public QDialog
{
    Q_OBJECT
public:
    TagSelectDialog(TagFilterModel *allTags, QStandardItemModel *favourites, QWidget *parent = nullptr);
    ~TagSelectDialog() override;

    // Runs the picker modally, puts the check boxes back and saves the list.
    static void pickInto(TagFilterModel *allTags, QStandardItemModel *favourites);

    void hideChecks(bool hide);
    QModelIndexList selectedTags() const;
    QModelIndexList checkedTags() const;

public slots:
    void on_lineEdit_filter_textChanged(const QString &text);
    void on_pushButton_addTags_clicked();
    void addIndexIntoSelecteds(const QModelIndex &index);
    void onDeleteTag();
    void on_pushButton_remove_clicked();
    void on_pushButton_done_clicked();

private:
    Ui::TagSelectDialog *ui;
    TagFilterModel *m_allTags;
    QStandardItemModel *m_favourites;
    PickedItemList::CheckStates m_checks;
    QAction *m_deleteAction;
};
