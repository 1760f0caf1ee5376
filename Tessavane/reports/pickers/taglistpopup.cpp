#include "taglistpopup.h"

#include "pickeditemlist.h"
#include "tagfiltermodel.h"
#include "tagselectdialog.h"
#include "ui_taglistpopup.h"

#include <QStandardItemModel>

TaglistPopup::TaglistPopup(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::taglistpopup)
    , m_listFilter(new QSortFilterProxyModel(this))
{
    ui->setupUi(this);
    m_listFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_listFilter->setFilterKeyColumn(1);
    ui->listView_taglist->setModel(m_listFilter);
    ui->listView_taglist->setModelColumn(1);
}

TaglistPopup::~TaglistPopup()
{
    delete ui;
}

void TaglistPopup::setModel(QStandardItemModel *favourites)
{
    m_favourites = favourites;
    m_listFilter->setSourceModel(favourites);
    ui->listView_taglist->setModelColumn(1);
}

void TaglistPopup::setAllTagsModel(TagFilterModel *allTags)
{
    m_allTags = allTags;
    if (m_allTags)
        m_allTags->setFilterKeyColumn(1);
}

QItemSelectionModel *TaglistPopup::selectionModel() const
{
    return ui->listView_taglist->selectionModel();
}

void TaglistPopup::saveSelectedListModel()
{
    if (m_favourites)
        PickedItemList::saveIds(m_favourites, QStringLiteral("favtags"));
}

void TaglistPopup::on_lineEdit_textChanged(const QString &text)
{
    m_listFilter->setFilterRegExp(text);
}

void TaglistPopup::on_checkBox_checkAll_clicked(bool checked)
{
    if (m_favourites)
        PickedItemList::setAllChecked(m_favourites, checked);
}

void TaglistPopup::on_pushButton_addTags_clicked()
{
    // Saves the list as the picker closes.
    TagSelectDialog::pickInto(m_allTags, m_favourites);
}
