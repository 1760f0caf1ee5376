#pragma once

#include <QItemSelectionModel>
#include <QSortFilterProxyModel>

class QListView;
class QStandardItemModel;
class TagFilterModel;

// The favourite-tag list behind the tag list dialog and the tag list popup:
// the favourites shown by name through a plain name filter (the list has no
// logging column for a tag filter to read), check-all, adding tags picked
// from the tag database, and saving the list.
class FavouriteTagList
{
public:
    // The view shows the favourites' name column; the filter is owned by `owner`.
    FavouriteTagList(QListView *view, QObject *owner);

    void setModel(QStandardItemModel *favourites);
    void setAllTagsModel(TagFilterModel *allTags);
    QItemSelectionModel *selectionModel() const;
    void save();
    void setFilterText(const QString &text);
    void setAllChecked(bool checked);
    // Opens the tag picker over the whole tag database; the list is saved as it closes.
    void addTags();

private:
    QListView *m_view;
    QSortFilterProxyModel *m_listFilter;
    QStandardItemModel *m_favourites = nullptr;
    TagFilterModel *m_allTags = nullptr;
};
