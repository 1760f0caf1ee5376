#pragma once

#include <QDialog>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>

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

    void setModel(QStandardItemModel *favourites);
    void setAllTagsModel(TagFilterModel *allTags);
    QItemSelectionModel *selectionModel() const;
    void saveSelectedListModel();

public slots:
    void on_lineEdit_textChanged(const QString &text);
    void on_checkBox_checkAll_clicked(bool checked);
    void on_pushButton_addTags_clicked();
    void on_pushButton_close_clicked();

private:
    Ui::TaglistDialog *ui;
    QStandardItemModel *m_favourites = nullptr;
    TagFilterModel *m_allTags = nullptr;
    // A plain name filter: the list has no logging column for a tag filter to read.
    QSortFilterProxyModel *m_listFilter;
};
