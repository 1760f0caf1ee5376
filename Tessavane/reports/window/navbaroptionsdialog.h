#pragma once

#include "reports/window/navbar.h"

#include <QDialog>

class QListWidget;
namespace Ui {
class NavBarOptionsDialog;
}

// The order and visibility of a navigation bar's pages, edited on a copy of the
// bar's list; the bar takes the result only when the dialog is accepted.
class NavBarOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NavBarOptionsDialog(QWidget *parent = nullptr);
    ~NavBarOptionsDialog() override;

    void setPageList(const QList<NavBarPage> &pages);
    void setDefaultPageOrder(const QStringList &names);
    // Applies the check states to the pages and returns them in the dialog's order.
    QList<NavBarPage> pageList();

    QListWidget *listWidget() const;

public slots:
    void movePageUp();
    void movePageDown();
    void resetPages();
    void onCurrentRowChanged(int row);

private:
    void fillListWidget();

    Ui::NavBarOptionsDialog *ui;
    QList<NavBarPage> m_pages;
    QStringList m_defaultOrder;
};
