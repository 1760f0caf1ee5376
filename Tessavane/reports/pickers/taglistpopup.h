/*
 * A plain widget around a FavouriteTagList, built without models: call setModel and
 * setAllTagsModel before its buttons are used.
 */
#pragma once

#include "favouritetaglist.h"

#include <QWidget>

class QStandardItemModel;
class TagFilterModel;
namespace Ui {
class taglistpopup;
}

// The favourite-tag list with check boxes to choose tags from it.
class TaglistPopup : public QWidget
{
    Q_OBJECT
public:
    explicit TaglistPopup(QWidget *parent = nullptr);
    ~TaglistPopup() override;

    // Swaps the model beneath the name filter, so the view's selection model stays the same
    // object.
    void setModel(QStandardItemModel *favourites) { m_list.setModel(favourites); }
    void setAllTagsModel(TagFilterModel *allTags) { m_list.setAllTagsModel(allTags); }
    QItemSelectionModel *selectionModel() const { return m_list.selectionModel(); }
    void saveSelectedListModel() { m_list.save(); }

public slots:
    void on_lineEdit_textChanged(const QString &text) { m_list.setFilterText(text); }
    void on_checkBox_checkAll_clicked(bool checked) { m_list.setAllChecked(checked); }
    void on_pushButton_addTags_clicked() { m_list.addTags(); }

private:
    // m_list is constructed from this form, so the declaration order of the two matters.
    Ui::taglistpopup *ui;
    FavouriteTagList m_list;
};
