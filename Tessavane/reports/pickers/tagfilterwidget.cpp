/*
 * Keeps m_filter in step with the form. The radio buttons set its kind, three line edits write
 * their texts into it as they change, and the tag button replaces the id list with the favourites
 * checked in a dialog. The line of selected tags only displays names: text typed there does not
 * reach the filter. The tag button does nothing until the favourites and the tag list are set.
 */
#include "tagfilterwidget.h"

#include "pickeditemlist.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "taglistdialog.h"
#include "ui_tagfilterwidget.h"
#include "widgets/kit/fieldwidths.h"
#include "widgets/kit/nestedloop.h"

#include <QStandardItemModel>

namespace {
// For display only; nothing here splits the text again, so a name may contain it.
const QString NameSeparator = QStringLiteral("; ");
}

TagFilterWidget::TagFilterWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TagFilterWidget)
{
    ui->setupUi(this);
    FieldWidths::keepWhole(this);
}

TagFilterWidget::~TagFilterWidget()
{
    delete ui;
}

// The kind is also the position in the input list: 0 listed tags, 1 channel, 2 station, 3
// keywords. With checked true only that input is enabled; false turns this round.
void TagFilterWidget::chooseKind(int kind, bool checked)
{
    m_filter.ftip = kind;
    QWidget *inputs[] = {ui->lineEdit_selectedTags, ui->lineEdit_tagsUnderCh, ui->lineEdit_tagsInSt,
                         ui->lineEdit_tagsContainingKwd};
    for (int k = 0; k < 4; ++k)
        inputs[k]->setEnabled(k == kind ? checked : !checked);
    ui->toolButton_selectTags->setEnabled(kind == 0 ? checked : !checked);
}

void TagFilterWidget::setTagfilter(const TagFilterDef &filter)
{
    m_filter = filter;
    QRadioButton *buttons[] = {ui->radioButton_selectedTags, ui->radioButton_tagsUnderCh,
                               ui->radioButton_tagsInSt, ui->radioButton_tagsContainingKwd};
    // A kind outside 0 to 3 leaves buttons and inputs as they were, though m_filter keeps the
    // number.
    if (filter.ftip >= 0 && filter.ftip < 4) {
        buttons[filter.ftip]->setChecked(true);
        // setChecked emits no clicked signal, so the inputs have to be switched here.
        chooseKind(filter.ftip, true);
    }
    QStringList names;
    for (int id : filter.itemIdList)
        names << (m_tch ? m_tch->getTagNameWithID(id) : QStringLiteral("None"));
    ui->lineEdit_selectedTags->setText(names.join(NameSeparator));
    // The line edits write back at once; the copy above already holds the texts.
    ui->lineEdit_tagsContainingKwd->setText(filter.keywords);
    ui->lineEdit_tagsInSt->setText(filter.parentStation);
    ui->lineEdit_tagsUnderCh->setText(filter.parentChannel);
}

void TagFilterWidget::on_radioButton_selectedTags_clicked(bool checked)
{
    chooseKind(0, checked);
}

void TagFilterWidget::on_radioButton_tagsUnderCh_clicked(bool checked)
{
    chooseKind(1, checked);
}

void TagFilterWidget::on_radioButton_tagsInSt_clicked(bool checked)
{
    chooseKind(2, checked);
}

void TagFilterWidget::on_radioButton_tagsContainingKwd_clicked(bool checked)
{
    chooseKind(3, checked);
}

void TagFilterWidget::on_lineEdit_tagsUnderCh_textChanged(const QString &text)
{
    m_filter.parentChannel = text;
}

void TagFilterWidget::on_lineEdit_tagsInSt_textChanged(const QString &text)
{
    m_filter.parentStation = text;
}

void TagFilterWidget::on_lineEdit_tagsContainingKwd_textChanged(const QString &text)
{
    m_filter.keywords = text;
}

void TagFilterWidget::on_toolButton_selectTags_clicked()
{
    if (!m_favourites || !m_allTags)
        return;
    TaglistDialog dialog(m_favourites, m_allTags, this);
    if (!NestedLoop::exec(this, &dialog))
        return;
    const QStringList names = PickedItemList::checkedNames(m_favourites);
    m_filter.itemIdList.clear();
    // Ids follow the order of the checked names; without a tag model two checked tags give -1 and
    // -1.
    for (const QString &name : names)
        m_filter.itemIdList << (m_tch ? m_tch->getTagIDWithName(name) : -1);
    ui->lineEdit_selectedTags->setText(names.join(NameSeparator));
}
