#include "taglistpopup.h"

#include "widgets/kit/fieldwidths.h"

#include "ui_taglistpopup.h"

TaglistPopup::TaglistPopup(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::taglistpopup)
    // The form is set up first: the list works on its view.
    , m_list((ui->setupUi(this), ui->listView_taglist), this)
{
    FieldWidths::keepWhole(this);
}

TaglistPopup::~TaglistPopup()
{
    delete ui;
}
