#include "taglistdialog.h"

#include "pickeditemlist.h"
#include "tagfiltermodel.h"
#include "tagselectdialog.h"
#include "ui_taglistdialog.h"

#include <QStandardItemModel>

TaglistDialog::TaglistDialog(QStandardItemModel *favourites, TagFilterModel *allTags, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TaglistDialog)
    , m_listFilter(new QSortFilterProxyModel(this))
{
    ui->setupUi(this);
    m_listFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_listFilter->setFilterKeyColumn(1);
    ui->listView_taglist->setModel(m_listFilter);
    ui->listView_taglist->setModelColumn(1);
    setModel(favourites);
    setAllTagsModel(allTags);
}

TaglistDialog::~TaglistDialog()
{
    delete ui;
}

void TaglistDialog::setModel(QStandardItemModel *favourites)
{
    m_favourites = favourites;
    m_listFilter->setSourceModel(favourites);
    ui->listView_taglist->setModelColumn(1);
}

void TaglistDialog::setAllTagsModel(TagFilterModel *allTags)
{
    m_allTags = allTags;
    if (m_allTags)
        m_allTags->setFilterKeyColumn(1);
}

QItemSelectionModel *TaglistDialog::selectionModel() const
{
    return ui->listView_taglist->selectionModel();
}

void TaglistDialog::saveSelectedListModel()
{
    if (m_favourites)
        PickedItemList::saveIds(m_favourites, QStringLiteral("favtags"));
}

void TaglistDialog::on_lineEdit_textChanged(const QString &text)
{
    m_listFilter->setFilterRegExp(text);
}

void TaglistDialog::on_checkBox_checkAll_clicked(bool checked)
{
    if (m_favourites)
        PickedItemList::setAllChecked(m_favourites, checked);
}

void TaglistDialog::on_pushButton_addTags_clicked()
{
    // Saves the list as the picker closes.
    TagSelectDialog::pickInto(m_allTags, m_favourites);
}

void TaglistDialog::on_pushButton_close_clicked()
{
    accept();
}
