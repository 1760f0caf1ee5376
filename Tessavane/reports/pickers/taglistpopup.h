#pragma once

#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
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

    void setModel(QStandardItemModel *favourites);
    void setAllTagsModel(TagFilterModel *allTags);
    QItemSelectionModel *selectionModel() const;
    void saveSelectedListModel();

public slots:
    void on_lineEdit_textChanged(const QString &text);
    void on_checkBox_checkAll_clicked(bool checked);
    void on_pushButton_addTags_clicked();

private:
    Ui::taglistpopup *ui;
    QStandardItemModel *m_favourites = nullptr;
    TagFilterModel *m_allTags = nullptr;
    // A plain name filter: the list has no logging column for a tag filter to read.
    QSortFilterProxyModel *m_listFilter;
};
