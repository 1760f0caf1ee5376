/*
 * Runs a picker with the project's tags in one list and the favourites in the other. Both lists
 * show the caller's models directly, so adds and deletes take effect at once, before the dialog is
 * closed. The constructor takes the check boxes off; pickInto puts them back and saves the ids.
 * Typing in the filter acts on the shared tag model until the destructor clears it.
 */
#include "tagselectdialog.h"

#include "tagfiltermodel.h"
#include "ui_tagselectdialog.h"
#include "widgets/kit/fieldwidths.h"
#include "widgets/kit/nestedloop.h"

#include <QAction>
#include <QStandardItemModel>

TagSelectDialog::TagSelectDialog(TagFilterModel *allTags, QStandardItemModel *favourites, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TagSelectDialog)
    , m_allTags(allTags)
    , m_favourites(favourites)
{
    ui->setupUi(this);
    FieldWidths::keepWhole(this);
    // This also records the check states, so it has to run exactly once before hideChecks(false).
    hideChecks(true);
    ui->listView_alltags->setModel(m_allTags);
    ui->listView_alltags->setModelColumn(1);
    ui->listView_alltags->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->listView_selecteds->setModel(m_favourites);
    ui->listView_selecteds->setModelColumn(1);
    m_deleteAction = new QAction(tr("Delete Tag"), this);
    m_deleteAction->setShortcut(QKeySequence::Delete);
    ui->listView_selecteds->addAction(m_deleteAction);
    connect(m_deleteAction, &QAction::triggered, this, &TagSelectDialog::onDeleteTag);
}

TagSelectDialog::~TagSelectDialog()
{
    // The project's tags are shared with the opener: show every tag again.
    if (m_allTags)
        m_allTags->setFilterRegExp(QString());
    delete ui;
}

void TagSelectDialog::pickInto(TagFilterModel *allTags, QStandardItemModel *favourites)
{
    if (!allTags || !favourites)
        return;
    TagSelectDialog picker(allTags, favourites);
    if (!NestedLoop::exec(favourites, &picker))
        return;
    // The remembered states live in the picker, so they have to go back before it is destroyed.
    picker.hideChecks(false);
    PickedItemList::saveIds(favourites, QStringLiteral("favtags"));
}

void TagSelectDialog::hideChecks(bool hide)
{
    if (!m_favourites)
        return;
    if (hide)
        m_checks.hide(m_favourites);
    else
        m_checks.restore(m_favourites);
}

QModelIndexList TagSelectDialog::selectedTags() const
{
    return ui->listView_selecteds->selectionModel()->selectedIndexes();
}

// Empty while the boxes are off, since no row then holds a check state.
QModelIndexList TagSelectDialog::checkedTags() const
{
    return m_favourites ? PickedItemList::checkedIndexes(m_favourites) : QModelIndexList();
}

void TagSelectDialog::on_lineEdit_filter_textChanged(const QString &text)
{
    if (m_allTags)
        m_allTags->setFilterRegExp(text);
}

void TagSelectDialog::on_pushButton_addTags_clicked()
{
    bool isNumber = false;
    for (const QModelIndex &index : ui->listView_alltags->selectionModel()->selectedIndexes()) {
        // A row whose text is the number -1 is skipped; "Pump" is no number and "12" is not -1, so
        // both are added.
        const int value = index.data().toString().toInt(&isNumber);
        if (!isNumber || value != -1)
            addIndexIntoSelecteds(index);
    }
}

void TagSelectDialog::addIndexIntoSelecteds(const QModelIndex &index)
{
    if (!m_allTags || !m_favourites || !index.isValid())
        return;
    const QString name = m_allTags->index(index.row(), 1, index.parent()).data().toString();
    const QString id = m_allTags->index(index.row(), 0, index.parent()).data().toString();
    PickedItemList::addItem(m_favourites, id, name);
}

void TagSelectDialog::onDeleteTag()
{
    // The list of picked tags shows the favourites with no filter between, so view rows are model
    // rows.
    if (m_favourites)
        PickedItemList::removeRows(m_favourites, selectedTags());
}

void TagSelectDialog::on_pushButton_remove_clicked()
{
    onDeleteTag();
}

void TagSelectDialog::on_pushButton_done_clicked()
{
    accept();
}
