/*
 * A dialog that passes its slots on to a FavouriteTagList working on its list view. Checks are set
 * in the shared favourites model, so the opener reads the choice there after closing.
 */
#pragma once

#include "favouritetaglist.h"

#include <QDialog>

class QStandardItemModel;
class TagFilterModel;
namespace Ui {
class TaglistDialog;
}

// The favourite-tag list with check boxes to choose tags from it.
class TaglistDialog : public QDialog
{
    Q_OBJECT
public:
    TaglistDialog(QStandardItemModel *favourites, TagFilterModel *allTags, QWidget *parent = nullptr);
    ~TaglistDialog() override;

    void setModel(QStandardItemModel *favourites) { m_list.setModel(favourites); }
    void setAllTagsModel(TagFilterModel *allTags) { m_list.setAllTagsModel(allTags); }
    // The indexes belong to the list's name filter, not to the favourites.
    QItemSelectionModel *selectionModel() const { return m_list.selectionModel(); }
    void saveSelectedListModel() { m_list.save(); }

public slots:
    void on_lineEdit_textChanged(const QString &text) { m_list.setFilterText(text); }
    void on_checkBox_checkAll_clicked(bool checked) { m_list.setAllChecked(checked); }
    void on_pushButton_addTags_clicked() { m_list.addTags(); }
    void on_pushButton_close_clicked() { accept(); }

private:
    // Must stay declared before m_list, whose construction uses the form.
    Ui::TaglistDialog *ui;
    FavouriteTagList m_list;
};
