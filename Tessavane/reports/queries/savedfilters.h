#pragma once

#include "QorvexApi/user/reportquerydata.h"
#include "reportqueries.h"

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QWidget>

class QHBoxLayout;

namespace Ui {
class SavedFilters;
class AddNewFilterDialog;
} // namespace Ui

// What a saved-query panel asks of its report window: store a query on the
// server, remove one by name. Each is true when the request went out; on
// false the window has told the operator, and the panel leaves its list as it
// was, so it never shows what the server does not hold.
class SavedFilterHost
{
public:
    virtual ~SavedFilterHost() = default;
    virtual bool saveFilter(ReportQueryData query) = 0;
    virtual bool deleteFilter(const QString &name) = 0;
};

// The link text of one saved query.
class QuerLink : public QLabel
{
    Q_OBJECT
public:
    QuerLink(ReportQueryData *entry, QLabel *parent = nullptr);
    ReportQueryData *getRepDat() const { return m_entry; }

signals:
    void applyFilter(ReportQueryData *entry);

public slots:
    void onLinkActiveted();

private:
    ReportQueryData *m_entry;
};

// The remove button of one link.
class LinkRemover : public QPushButton
{
    Q_OBJECT
public:
    LinkRemover(QuerLink *link, QPushButton *parent = nullptr);
    QuerLink *getLinkLabel() const { return m_link; }

private:
    QuerLink *m_link;
};

// One row: the remove button, then its link.
class QuerLinkWidget : public QWidget
{
    Q_OBJECT
public:
    QuerLinkWidget(LinkRemover *remover, QWidget *parent = nullptr);
    LinkRemover *getLinkRemover() const { return m_remover; }
    ReportQueryData *getRepDat() const { return m_remover->getLinkLabel()->getRepDat(); }

signals:
    void applyFilter(ReportQueryData *entry);
    void clicked(bool checked);

private:
    LinkRemover *m_remover;
    QHBoxLayout *m_layout;
};

// Lists the saved queries of one kind as links, newest first, with a name
// filter above them.
class SavedFilters : public QWidget
{
    Q_OBJECT
public:
    explicit SavedFilters(QWidget *parent = nullptr);
    ~SavedFilters() override;

    void setParentWin(SavedFilterHost *window) { m_window = window; }
    void setSavedQueries(ReportContent content, QList<ReportQueryData> *queries);
    void addSavedQueries(ReportContent content);
    QList<ReportQueryData> *savedQueries() const { return m_queries; }
    void addLinkFor(ReportQueryData *entry);
    // Sends the query to the server and, once sent, lists it (replacing an
    // entry of the same name); false, listing nothing, when it was not sent.
    bool addNewSavedFilter(ReportQueryData query);

signals:
    void applyFilter(ReportQueryData *entry);

public slots:
    void onApplyFilter(ReportQueryData *entry);
    void onRemoveFilter();
    void on_lineEdit_filter_textChanged(const QString &text);

private:
    void removeRow(QuerLink *link);

    Ui::SavedFilters *ui;
    QList<QuerLink *> m_links;
    ReportContent m_content = RC_TAGLOGS;
    QList<ReportQueryData> *m_queries = nullptr;
    SavedFilterHost *m_window = nullptr;
};

// Asks the name under which the current query is saved.
class AddNewFilterDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AddNewFilterDialog(QWidget *parent = nullptr);
    ~AddNewFilterDialog() override;

    QString filterName() const { return m_name; }

private slots:
    void on_lineEdit_filtername_textChanged(const QString &text);

private:
    Ui::AddNewFilterDialog *ui;
    QString m_name;
};
