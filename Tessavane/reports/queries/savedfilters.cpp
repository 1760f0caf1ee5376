#include "savedfilters.h"

#include "savedqueries.h"
#include "ui_addnewfilterdialog.h"
#include "ui_savedfilters.h"
#include "widgets/kit/fieldwidths.h"

#include <QHBoxLayout>
#include <QStyle>

QuerLink::QuerLink(ReportQueryData *entry, QLabel *parent)
    : QLabel(parent)
    , m_entry(entry)
{
    setTextFormat(Qt::RichText);
    // The link takes the palette's link colour, drawn on the palette's base.
    setText(QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(entry->toJsonString().toHtmlEscaped(), entry->queryname.toHtmlEscaped()));
    connect(this, &QLabel::linkActivated, this, &QuerLink::onLinkActiveted);
    // A long name wraps within the panel instead of widening its rows past the
    // panel's edge, which pushed the search box out of sight with them.
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(entry->queryname);
}

void QuerLink::onLinkActiveted()
{
    emit applyFilter(m_entry);
}

LinkRemover::LinkRemover(QuerLink *link, QPushButton *parent)
    : QPushButton(parent)
    , m_link(link)
{
    SavedQueries::initResources();
    setIcon(QIcon(QStringLiteral(":/images/remove-filter.png")));
    setMaximumSize(16, 16);
}

QuerLinkWidget::QuerLinkWidget(LinkRemover *remover, QWidget *parent)
    : QWidget(parent)
    , m_remover(remover)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, style()->pixelMetric(QStyle::PM_LayoutRightMargin), 0);
    m_layout->addWidget(remover);
    m_layout->addWidget(remover->getLinkLabel());
    connect(remover->getLinkLabel(), &QuerLink::applyFilter, this, &QuerLinkWidget::applyFilter);
    connect(remover, &QPushButton::clicked, this, &QuerLinkWidget::clicked);
}

SavedFilters::SavedFilters(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::SavedFilters)
{
    SavedQueries::initResources();
    ui->setupUi(this);
    FieldWidths::keepWhole(this);
}

SavedFilters::~SavedFilters()
{
    delete ui;
}

void SavedFilters::setSavedQueries(ReportContent content, QList<ReportQueryData> *queries)
{
    m_content = content;
    m_queries = queries;
    addSavedQueries(content);
}

void SavedFilters::addSavedQueries(ReportContent content)
{
    if (!m_queries)
        return;
    for (ReportQueryData &entry : *m_queries)
        if (entry.contentType == int(content))
            addLinkFor(&entry);
}

void SavedFilters::addLinkFor(ReportQueryData *entry)
{
    auto *link = new QuerLink(entry);
    auto *remover = new LinkRemover(link);
    auto *row = new QuerLinkWidget(remover, this);
    ui->layout_lines->insertWidget(0, row);
    m_links.append(link);
    connect(row, &QuerLinkWidget::applyFilter, this, &SavedFilters::onApplyFilter);
    connect(row, &QuerLinkWidget::clicked, this, &SavedFilters::onRemoveFilter);
}

bool SavedFilters::addNewSavedFilter(ReportQueryData query)
{
    // The server's copy is the one that lasts: a query that did not go out is
    // not listed, or it would vanish at the next start.
    if (!m_window || !m_window->saveFilter(query))
        return false;
    // Without a list yet (the server's list has not arrived) the query has
    // still gone to the server and comes back with that list.
    if (!m_queries)
        return true;
    for (ReportQueryData &entry : *m_queries) {
        if (entry.queryname == query.queryname) {
            entry = query;
            return true;
        }
    }
    m_queries->append(query);
    addLinkFor(&m_queries->last());
    return true;
}

void SavedFilters::onApplyFilter(ReportQueryData *entry)
{
    emit applyFilter(entry);
}

void SavedFilters::removeRow(QuerLink *link)
{
    auto *row = qobject_cast<QuerLinkWidget *>(link->parentWidget());
    m_links.removeAll(link);
    if (!row)
        return;
    ui->layout_lines->removeWidget(row);
    row->hide();
    row->deleteLater();
}

void SavedFilters::onRemoveFilter()
{
    auto *row = qobject_cast<QuerLinkWidget *>(sender());
    if (!row)
        return;
    QuerLink *link = row->getLinkRemover()->getLinkLabel();
    ReportQueryData *entry = link->getRepDat();
    int index = -1;
    for (int i = 0; m_queries && i < m_queries->size() && index < 0; ++i) {
        if (&(*m_queries)[i] == entry)
            index = i;
    }
    if (index < 0) {
        removeRow(link);
        return;
    }
    // Remove the row's own entry: deleting another entry of the same name
    // would leave that entry's row pointing at freed memory. A removal that
    // did not reach the server keeps the entry listed, as the server keeps it.
    if (!m_window || !m_window->deleteFilter(entry->queryname))
        return;
    // Rows shown twice for one entry go with it.
    const QList<QuerLink *> links = m_links;
    for (QuerLink *other : links)
        if (other->getRepDat() == entry)
            removeRow(other);
    m_queries->removeAt(index);
}

void SavedFilters::on_lineEdit_filter_textChanged(const QString &text)
{
    for (QuerLink *link : qAsConst(m_links))
        if (QWidget *row = link->parentWidget())
            row->setVisible(link->getRepDat()->queryname.contains(text, Qt::CaseInsensitive));
}

AddNewFilterDialog::AddNewFilterDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AddNewFilterDialog)
{
    ui->setupUi(this);
    FieldWidths::keepWhole(this);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
}

AddNewFilterDialog::~AddNewFilterDialog()
{
    delete ui;
}

void AddNewFilterDialog::on_lineEdit_filtername_textChanged(const QString &text)
{
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!text.isEmpty());
    m_name = text;
}
