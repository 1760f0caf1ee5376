/*
 * Shows the favourites in a list view through a case-insensitive name filter, while bulk steps
 * work on the model itself. The view stays on the filter; setModel only swaps what lies beneath
 * it. Saving and checking do nothing without a model.
 */
#include "favouritetaglist.h"

#include "pickeditemlist.h"
#include "tagfiltermodel.h"
#include "tagselectdialog.h"

#include <QListView>
#include <QStandardItemModel>

FavouriteTagList::FavouriteTagList(QListView *view, QObject *owner)
    : m_view(view)
    , m_listFilter(new QSortFilterProxyModel(owner))
{
    m_listFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_listFilter->setFilterKeyColumn(1);
    m_view->setModel(m_listFilter);
    m_view->setModelColumn(1);
}

void FavouriteTagList::setModel(QStandardItemModel *favourites)
{
    m_favourites = favourites;
    m_listFilter->setSourceModel(favourites);
    // QListView ignores a column its model lacks, so the constructor's call on the still empty
    // filter has to be repeated here.
    m_view->setModelColumn(1);
}

void FavouriteTagList::setAllTagsModel(TagFilterModel *allTags)
{
    m_allTags = allTags;
}

QItemSelectionModel *FavouriteTagList::selectionModel() const
{
    return m_view->selectionModel();
}

void FavouriteTagList::save()
{
    if (m_favourites)
        PickedItemList::saveIds(m_favourites, QStringLiteral("favtags"));
}

void FavouriteTagList::setFilterText(const QString &text)
{
    m_listFilter->setFilterRegExp(text);
}

void FavouriteTagList::setAllChecked(bool checked)
{
    // Rows the name filter hides are changed too.
    if (m_favourites)
        PickedItemList::setAllChecked(m_favourites, checked);
}

void FavouriteTagList::addTags()
{
    TagSelectDialog::pickInto(m_allTags, m_favourites);
}
