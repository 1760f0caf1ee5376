/*
 * Lets the user reorder pages and choose which are shown. The dialog works on its own list,
 * m_pages, and keeps row i of the list widget equal to page i: a move or reset changes m_pages
 * first and then rebuilds the rows. Ticking a row changes only the widget; pageList() writes the
 * ticks to the live actions and buttons, so it belongs after acceptance, not after a cancel.
 */
#include "reports/window/navbaroptionsdialog.h"

#include "ui_navbaroptionsdialog.h"

#include <QAction>

NavBarOptionsDialog::NavBarOptionsDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::NavBarOptionsDialog)
{
    ui->setupUi(this);
    connect(ui->upButton, &QPushButton::clicked, this, &NavBarOptionsDialog::movePageUp);
    connect(ui->downButton, &QPushButton::clicked, this, &NavBarOptionsDialog::movePageDown);
    connect(ui->resetButton, &QPushButton::clicked, this, &NavBarOptionsDialog::resetPages);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->pageListWidget, &QListWidget::currentRowChanged, this,
            &NavBarOptionsDialog::onCurrentRowChanged);
}

void NavBarOptionsDialog::setPageList(const QList<NavBarPage> &pages)
{
    if (&pages != &m_pages)
        m_pages = pages;
    fillListWidget();
}

void NavBarOptionsDialog::setDefaultPageOrder(const QStringList &names)
{
    m_defaultOrder = names;
    ui->resetButton->setEnabled(true);
}

void NavBarOptionsDialog::fillListWidget()
{
    // Clearing leaves no current row, so both move buttons go off through onCurrentRowChanged(-1)
    // until a row is selected again.
    ui->pageListWidget->clear();
    for (const NavBarPage &page : qAsConst(m_pages)) {
        auto *item = new QListWidgetItem(page.action->text(), ui->pageListWidget);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The action is asked, not the button, because a widget's isVisible() is also false while
        // a parent is hidden.
        item->setCheckState(page.action->isVisible() ? Qt::Checked : Qt::Unchecked);
    }
}

void NavBarOptionsDialog::movePageUp()
{
    const int r = ui->pageListWidget->currentRow();
    if (r <= 0)
        return;
    m_pages.swapItemsAt(r, r - 1);
    fillListWidget();
    ui->pageListWidget->setCurrentRow(r - 1);
}

void NavBarOptionsDialog::movePageDown()
{
    const int r = ui->pageListWidget->currentRow();
    // With three pages the last row is 2, and 2 >= 3 - 1 returns; -1 means no row is current.
    if (r < 0 || r >= m_pages.size() - 1)
        return;
    m_pages.swapItemsAt(r, r + 1);
    fillListWidget();
    ui->pageListWidget->setCurrentRow(r + 1);
}

void NavBarOptionsDialog::resetPages()
{
    m_pages = sortNavBarPageList(m_pages, m_defaultOrder);
    fillListWidget();
}

void NavBarOptionsDialog::onCurrentRowChanged(int row)
{
    if (row < 0) {
        ui->upButton->setEnabled(false);
        ui->downButton->setEnabled(false);
        return;
    }
    ui->upButton->setEnabled(row != 0);
    ui->downButton->setEnabled(row != ui->pageListWidget->count() - 1);
}

NavBarOptionsDialog::~NavBarOptionsDialog()
{
    // The generated ui class is not a QObject, so no parent deletes it.
    delete ui;
}

QListWidget *NavBarOptionsDialog::listWidget() const
{
    return ui->pageListWidget;
}

QList<NavBarPage> NavBarOptionsDialog::pageList()
{
    for (int i = 0; i < m_pages.size() && i < ui->pageListWidget->count(); ++i) {
        const bool visible = ui->pageListWidget->item(i)->checkState() == Qt::Checked;
        m_pages.at(i).action->setVisible(visible);
        m_pages.at(i).button->setVisible(visible);
    }
    return m_pages;
}
