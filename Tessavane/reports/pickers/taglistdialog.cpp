#include "taglistdialog.h"

#include "widgets/kit/fieldwidths.h"

#include "ui_taglistdialog.h"

TaglistDialog::TaglistDialog(QStandardItemModel *favourites, TagFilterModel *allTags, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TaglistDialog)
    // The form is set up first: the list works on its view.
    , m_list((ui->setupUi(this), ui->listView_taglist), this)
{
    FieldWidths::keepWhole(this);
    setModel(favourites);
    setAllTagsModel(allTags);
}

TaglistDialog::~TaglistDialog()
{
    delete ui;
}
