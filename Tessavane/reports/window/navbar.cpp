/*
 * Builds a side bar that shows one page at a time, with a button per page in a list under the page
 * area and the pages that do not fit there moved to a tool bar at the bottom. m_pages holds a
 * button and an action for each page in the same order as the widgets in m_stack, and each
 * action's data holds its index, which recalcPageList() renumbers after a change. The number of
 * rows is not stored but read from the page list's height, so methods that change heights read it
 * first and set it again. Collapsing moves header and pages into a popup.
 */
#include "reports/window/navbar.h"
#include "reports/window/navbaroptionsdialog.h"
#include "reports/window/navbartheme.h"
#include "widgets/kit/nestedloop.h"

#include <QAction>
#include <QActionGroup>
#include <QDataStream>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTextStream>
#include <QWidgetAction>

// Returns the pages in the order of the names. A name without a page is skipped and a page without
// a name is left out, so the result can be shorter than either list; restoreState() compares sizes
// to detect this.
QList<NavBarPage> sortNavBarPageList(const QList<NavBarPage> &pages, const QStringList &names)
{
    QList<NavBarPage> sorted;
    for (const QString &name : names) {
        for (const NavBarPage &page : pages) {
            if (page.action->objectName() == name) {
                sorted.append(page);
                break;
            }
        }
    }
    return sorted;
}

// Page list.

NavBarPageListWidget::NavBarPageListWidget(QWidget *parent)
    : QWidget(parent)
{}

// Counts by the action's own visible flag, which stays true while the bar itself is hidden. The
// button's isVisible() would be false then.
int NavBarPageListWidget::visibleCount() const
{
    int n = 0;
    if (m_pages)
        for (const NavBarPage &p : *m_pages)
            n += p.action->isVisible() ? 1 : 0;
    return n;
}

void NavBarPageListWidget::setRowHeight(int height)
{
    m_rowHeight = height;
    // The cap stops the splitter from opening empty space below the last button: 4 visible pages
    // at 30 each allow 120.
    setMaximumHeight(visibleCount() * height);
}

void NavBarPageListWidget::layoutButtons(int width)
{
    if (!m_pages)
        return;
    // k counts visible pages only, so a hidden page leaves no gap between the buttons.
    int k = 0;
    for (const NavBarPage &p : *m_pages) {
        if (!p.action->isVisible())
            continue;
        p.button->setGeometry(0, k * m_rowHeight, width, m_rowHeight);
        p.button->setToolTip(QString());
        ++k;
    }
}

void NavBarPageListWidget::resizeEvent(QResizeEvent *event)
{
    layoutButtons(event->size().width());
    // A change of width alone does not alter the rows. The division reports whole rows only: 100
    // high with rows of 32 gives 3.
    if (event->size().height() != event->oldSize().height())
        emit buttonVisibilityChanged(event->size().height() / m_rowHeight);
}

// Splitter.

NavBarSplitterHandle::NavBarSplitterHandle(Qt::Orientation orientation, QSplitter *parent)
    : QSplitterHandle(orientation, parent)
{}

void NavBarSplitterHandle::mousePressEvent(QMouseEvent *event)
{
    // Remembers where inside the handle it was grabbed, so that the handle does not jump to the
    // cursor when the drag starts.
    if (event->button() == Qt::LeftButton)
        m_pressY = qRound(event->localPos().y());
}

void NavBarSplitterHandle::mouseMoveEvent(QMouseEvent *event)
{
    // An increment of 0 would divide by zero below.
    if (!(event->buttons() & Qt::LeftButton) || increment <= 0)
        return;
    const int s = splitter()->height();
    const int y = splitter()->mapFromGlobal(event->globalPos()).y();
    // Snaps the handle to whole rows, counted from the splitter's bottom. With s 400, y 310 and a
    // grab at 2, d is 92; an increment of 30 gives k 3, and a handle 5 high moves to 400 - 5 - 90
    // = 305.
    const int d = s - (y - m_pressY);
    const int k = d / increment;
    moveSplitter(s - height() - k * increment);
}

QSplitterHandle *NavBarSplitter::createHandle()
{
    return new NavBarSplitterHandle(orientation(), this);
}

int NavBarSplitter::increment() const
{
    // Handle 1 lies between the first and second widget; QSplitter keeps handle 0 hidden. With
    // fewer than two widgets there is no handle 1 and the result is 0.
    auto *h = qobject_cast<NavBarSplitterHandle *>(handle(1));
    return h ? h->increment : 0;
}

void NavBarSplitter::setIncrement(int increment)
{
    // Does nothing before the splitter has two widgets, so the NavBar constructor adds both the
    // stack and the page list before calling it.
    if (auto *h = qobject_cast<NavBarSplitterHandle *>(handle(1)))
        h->increment = increment;
}

// Header and title.

NavBarHeader::NavBarHeader(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    init();
}

NavBarHeader::NavBarHeader(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
    init();
}

void NavBarHeader::init()
{
    m_button = new QToolButton(this);
    // Checked means collapsed: the clicked signal carries the new check state, which reaches
    // NavBar::setCollapsed() through buttonClicked.
    m_button->setCheckable(true);
    m_button->setAutoRaise(true);
    m_button->setText(QStringLiteral("\u00AB"));
    connect(m_button, &QToolButton::clicked, this, &NavBarHeader::buttonClicked);
}

void NavBarHeader::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Keeps the 20 x 20 button 3 pixels from the right edge: at a width of 180 it covers 157 to
    // 177.
    m_button->setGeometry(width() - 23, 3, 20, 20);
}

void NavBarTitleButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are emptied so that the style draws the bevel alone; the text is drawn rotated
    // afterwards.
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
    p.setFont(font());
    const QFontMetrics fm(font());
    // Places the start of the baseline so that the text, running upwards after the rotation, ends
    // up centred. In a button of 30 x 200 with ascent 10 and a text 80 long, the origin is (20,
    // 140) and the text reaches up to 60.
    p.translate(width() / 2 + fm.ascent() / 2, height() / 2 + fm.horizontalAdvance(text()) / 2);
    p.rotate(270);
    p.drawText(0, 0, text());
}

// The bar.

NavBar::NavBar(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_header = new NavBarHeader(this);
    m_header->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_header->setMinimumHeight(m_headerHeight);
    m_stack = new QStackedWidget(this);
    m_pageList = new NavBarPageListWidget(this);
    // The list widget reads the bar's own page list through this pointer, so later additions and
    // removals need no copying.
    m_pageList->setPages(&m_pages);
    m_toolBar = new NavBarToolBar(this);
    m_toolBar->setMinimumHeight(m_pageList->rowHeight());
    m_splitter = new NavBarSplitter(Qt::Vertical, this);
    m_splitter->addWidget(m_stack);
    m_splitter->addWidget(m_pageList);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setCollapsible(0, false);
    m_splitter->setIncrement(m_pageList->rowHeight());
    m_actionGroup = new QActionGroup(this);
    // Exclusive, so checking one page's action unchecks the previous one.
    m_actionGroup->setExclusive(true);
    m_pagesMenu = new QMenu(this);
    m_optionsAction = new QAction(tr("Options..."), this);
    // The tool bar's spacer and menu button are made once: clearing a tool bar deletes
    // neither the widgets it was given nor the actions it made for them.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_spacerAction = new QWidgetAction(this);
    m_spacerAction->setDefaultWidget(spacer);
    auto *menuButton = new QToolButton;
    menuButton->setMaximumWidth(16);
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setMenu(m_pagesMenu);
    m_menuButtonAction = new QWidgetAction(this);
    m_menuButtonAction->setDefaultWidget(menuButton);
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("navBarPopup"));
    m_popup->setFrameStyle(QFrame::Panel | QFrame::Plain);
    // An empty size marks a popup that has not been opened yet; showContentsPopup() sizes it then
    // and afterwards keeps the size the user gave it with the grip.
    m_popup->resize(0, 0);
    m_popup->hide();
    auto *popupGrid = new QGridLayout(m_popup);
    popupGrid->setSpacing(0);
    popupGrid->setContentsMargins(0, 0, 0, 0);
    // Row 2 leaves rows 0 and 1 free for the header and the stack, which moveContentsToPopup()
    // puts there.
    popupGrid->addWidget(new QSizeGrip(m_popup), 2, 0, Qt::AlignRight);
    m_titleButton = new NavBarTitleButton(this);
    m_titleButton->hide();

    // The group's triggered signal follows a user's click but not setChecked(), so
    // showCurrentTitle() can check an action without coming back here.
    connect(m_actionGroup, &QActionGroup::triggered, this, &NavBar::onClickPageButton);
    connect(m_pageList, &NavBarPageListWidget::buttonVisibilityChanged, this,
            &NavBar::onButtonVisibilityChanged);
    connect(m_pagesMenu, &QMenu::triggered, this, &NavBar::changePageVisibility);
    connect(m_titleButton, &QPushButton::clicked, this, &NavBar::showContentsPopup);
    connect(m_header, &NavBarHeader::buttonClicked, this, &NavBar::setCollapsed);
}

QSize NavBar::sizeHint() const
{
    return QSize(180, 300).expandedTo(minimumSizeHint());
}

// The bar places its parts itself, so no layout tells its parent what they
// need: a page wider than 180 (the saved-query panel) was cut at the bar's edge.
QSize NavBar::minimumSizeHint() const
{
    const QMargins frame = contentsMargins();
    // Only the width is demanded; the height of 0 leaves the bar free to shrink vertically.
    return QSize(m_splitter->minimumSizeHint().width() + frame.left() + frame.right(), 0);
}

int NavBar::addPage(QWidget *page)
{
    // An index of -1 makes insertPage() append.
    return insertPage(-1, page, QString(), QIcon());
}
int NavBar::addPage(QWidget *page, const QString &text)
{
    return insertPage(-1, page, text, QIcon());
}
int NavBar::addPage(QWidget *page, const QString &text, const QIcon &icon)
{
    return insertPage(-1, page, text, icon);
}
int NavBar::insertPage(int index, QWidget *page)
{
    return insertPage(index, page, QString(), QIcon());
}
int NavBar::insertPage(int index, QWidget *page, const QString &text)
{
    return insertPage(index, page, text, QIcon());
}

// Shared end of the addPage() and insertPage() overloads. A negative index or one beyond the page
// count appends, and the return value is the page's actual position in the stack.
int NavBar::insertPage(int index, QWidget *page, const QString &text, const QIcon &icon)
{
    const int rowHeight = m_pageList->rowHeight();
    auto *action = new QAction(icon, text, this);
    // The counter is not lowered when a page is removed, so names are not reused. saveState()
    // stores these names, hence a state fits a later run only if the pages are created in the same
    // sequence.
    action->setObjectName(QStringLiteral("page-%1").arg(m_pageCounter));
    action->setCheckable(true);

    auto *button = new NavBarButton(m_pageList);
    button->setDefaultAction(action);
    button->setToolButtonStyle(m_collapsed ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setToolTip(QString());
    button->setAutoRaise(true);
    button->setIconSize(m_largeIconSize);
    button->setGeometry(0, rowHeight * visiblePageCount(), m_pageList->width(), rowHeight);
    button->show();

    // The stack changes its current index by itself when it gets its first widget (-1 to 0) or
    // when a page goes in at or before the current one (1 to 2). Comparing afterwards tells
    // listeners about the new number.
    const int before = m_stack->currentIndex();
    NavBarPage entry{button, action};
    if (index < 0 || index > m_pages.size()) {
        action->setData(m_pages.size());
        m_stack->addWidget(page);
        m_pages.append(entry);
        m_defaultOrder.append(action->objectName());
    } else {
        m_stack->insertWidget(index, page);
        m_pages.insert(index, entry);
        m_defaultOrder.insert(qMin(index, m_defaultOrder.size()), action->objectName());
    }
    ++m_pageCounter;

    m_actionGroup->addAction(action);
    showCurrentTitle();
    recalcPageList(false);
    refillToolBar(visibleRows());
    refillPagesMenu();
    updateGeometry(); // the new page may need a wider bar
    if (m_stack->currentIndex() != before)
        emit currentChanged(m_stack->currentIndex());
    return m_stack->indexOf(page);
}

void NavBar::removePage(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    // Read before the page goes, because recalcPageList() lowers the page list's height limit and
    // the row count is derived from that height.
    const int rows = visibleRows();
    const NavBarPage page = m_pages.takeAt(index);
    // The stack only lets go of the widget and does not delete it; the button and the action are
    // the bar's own and are deleted below.
    m_stack->removeWidget(m_stack->widget(index));
    m_actionGroup->removeAction(page.action);
    m_defaultOrder.removeAll(page.action->objectName());
    delete page.button;
    delete page.action;
    recalcPageList(false);
    if (m_pages.isEmpty())
        setHeaderText(QString());
    else
        showCurrentTitle();
    // Drops rows that no longer have a page: with 3 rows and 3 visible pages, removing one leaves
    // 2.
    if (visiblePageCount() < rows)
        setVisibleRows(visiblePageCount());
    refillToolBar(visibleRows());
    refillPagesMenu();
}

void NavBar::showCurrentTitle()
{
    const int current = m_stack->currentIndex();
    // The stack reports -1 when it is empty.
    if (current < 0 || current >= m_pages.size())
        return;
    m_pages.at(current).action->setChecked(true);
    setHeaderText(m_pages.at(current).action->text());
}

int NavBar::count() const
{
    return m_stack->count();
}
int NavBar::currentIndex() const
{
    return m_stack->currentIndex();
}
QWidget *NavBar::currentWidget() const
{
    return m_stack->currentWidget();
}
int NavBar::indexOf(QWidget *widget) const
{
    return m_stack->indexOf(widget);
}
QWidget *NavBar::widget(int index) const
{
    return m_stack->widget(index);
}
QString NavBar::pageText(int index) const
{
    // Like the other per-page getters and setters here, this indexes m_pages directly, so the
    // index must lie between 0 and count() - 1. setPageVisible() does check its index.
    return m_pages.at(index).action->text();
}
void NavBar::setPageText(int index, const QString &text)
{
    m_pages.at(index).action->setText(text);
}
QIcon NavBar::pageIcon(int index) const
{
    return m_pages.at(index).action->icon();
}
void NavBar::setPageIcon(int index, const QIcon &icon)
{
    m_pages.at(index).action->setIcon(icon);
}
bool NavBar::isPageEnabled(int index) const
{
    return m_pages.at(index).action->isEnabled();
}
void NavBar::setPageEnabled(int index, bool enabled)
{
    m_pages.at(index).action->setEnabled(enabled);
}
bool NavBar::isPageVisible(int index) const
{
    return m_pages.at(index).action->isVisible();
}

void NavBar::setPageVisible(int index, bool visible)
{
    if (index < 0 || index >= m_pages.size())
        return;
    const int rows = visibleRows();
    // The action's flag is the one that gets counted and saved; the button does not follow it and
    // has to be switched separately.
    m_pages.at(index).action->setVisible(visible);
    m_pages.at(index).button->setVisible(visible);
    recalcPageList(false);
    refillToolBar(visibleRows());
    if (visiblePageCount() < rows)
        setVisibleRows(visiblePageCount());
}

void NavBar::setHeaderText(const QString &text)
{
    // The title button stands in for the header while the bar is collapsed, so both carry the
    // text.
    m_header->setText(text);
    m_titleButton->setText(text);
}

QString NavBar::headerText() const
{
    return m_header->text();
}

int NavBar::rowHeight() const
{
    return m_pageList->rowHeight();
}

int NavBar::visibleRows() const
{
    // Whole rows only. The divisor cannot reach 0 through setRowHeight(), which allows no less
    // than 3.
    return m_pageList->height() / m_pageList->rowHeight();
}

bool NavBar::showCollapseButton() const
{
    // isVisibleTo() tells whether the button would show along with its header, so the answer holds
    // while the bar is hidden.
    return m_header->button()->isVisibleTo(m_header);
}

QSize NavBar::smallIconSize() const
{
    return m_toolBar->iconSize();
}

void NavBar::setSmallIconSize(const QSize &size)
{
    m_toolBar->setIconSize(size);
    m_toolBar->setMinimumHeight(rowHeight());
}

void NavBar::setLargeIconSize(const QSize &size)
{
    // Kept for pages added later, which insertPage() gives the same size.
    m_largeIconSize = size;
    for (const NavBarPage &p : qAsConst(m_pages))
        p.button->setIconSize(size);
}

int NavBar::visiblePageCount() const
{
    return m_pageList->visibleCount();
}

void NavBar::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    m_stack->setCurrentIndex(index);
    showCurrentTitle();
    // Emitted even if the index was already current, unlike a click on the current page's button.
    emit currentChanged(index);
}

void NavBar::setCurrentWidget(QWidget *widget)
{
    if (m_pages.isEmpty() || m_stack->indexOf(widget) < 0)
        return;
    m_stack->setCurrentWidget(widget);
    showCurrentTitle();
    emit currentChanged(m_stack->currentIndex());
}

void NavBar::onClickPageButton(QAction *action)
{
    // The data is the page's stack index, valid because recalcPageList() renumbers it whenever
    // pages move.
    const int index = action->data().toInt();
    if (index != m_stack->currentIndex()) {
        m_stack->setCurrentIndex(index);
        setHeaderText(action->text());
        emit currentChanged(index);
    }
    // Outside the index check on purpose of effect: clicking the current page's button also opens
    // the popup.
    if (m_autoPopup && m_collapsed)
        showContentsPopup();
}

void NavBar::setVisibleRows(int rows)
{
    // Asking for 5 rows with 3 visible pages gives 3, and a negative number gives 0.
    rows = qBound(0, rows, visiblePageCount());
    const int r = rowHeight();
    // The page list's height limit follows the rows at once, so the count reads back
    // even before the splitter lays out (a hidden bar).
    m_pageList->resize(m_pageList->width(), rows * r);
    // The page area gets what the rows leave: a splitter 400 high with 3 rows of 30 is asked for
    // 310 and 90.
    m_splitter->setSizes({qMax(0, m_splitter->height() - rows * r), rows * r});
    refillToolBar(rows);
}

void NavBar::setRowHeight(int height)
{
    height = qMax(3, height);
    // Taken with the old row height and applied again at the end. Three rows of 30 make 90 pixels,
    // which would read as only 2 rows at a height of 40.
    const int rows = visibleRows();
    m_collapsedWidth = height + 1;
    m_pageList->setRowHeight(height);
    m_toolBar->setMinimumHeight(height);
    m_splitter->setIncrement(height);
    if (m_collapsed) {
        resize(height + 1, this->height());
        setMaximumWidth(height + 1);
    } else {
        resizeContent();
    }
    setVisibleRows(rows);
}

void NavBar::onButtonVisibilityChanged(int rows)
{
    refillToolBar(rows);
    // While setCollapsed() rearranges the bar, height changes do not come from the user and are
    // not announced.
    if (!m_busy)
        emit visibleRowsChanged(rows);
}

// With reorder, m_pages is already in its new order while the stack and each action's data still
// have the old one. The data then serves as the key into the old widget order: for pages A, B, C
// reordered to C, A, B it reads 2, 0, 1 and picks the right widgets.
void NavBar::recalcPageList(bool reorder)
{
    if (reorder) {
        QWidget *current = m_stack->currentWidget();
        QList<QWidget *> widgets;
        for (int i = 0; i < m_stack->count(); ++i)
            widgets.append(m_stack->widget(i));
        for (QWidget *w : qAsConst(widgets))
            m_stack->removeWidget(w);
        for (const NavBarPage &p : qAsConst(m_pages))
            m_stack->addWidget(widgets.value(p.action->data().toInt()));
        // Emptying the stack lost the current page, so it is selected again by widget, whatever
        // its new index.
        if (current)
            m_stack->setCurrentWidget(current);
    }
    // Must come after the reordering above, which still needs the old numbers.
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i).action->setData(i);
    m_pageList->setMaximumHeight(visiblePageCount() * rowHeight());
    m_pageList->layoutButtons(m_pageList->width());
}

void NavBar::refillToolBar(int rows)
{
    m_toolBar->clear();
    m_toolBar->addAction(m_spacerAction);
    int k = 0;
    for (const NavBarPage &p : qAsConst(m_pages)) {
        if (!p.action->isVisible())
            continue;
        // The first visible pages, as many as there are rows, have their button in the list; the
        // others go here. With 5 visible pages and 3 rows, the fourth and fifth land in the tool
        // bar.
        if (k++ >= rows)
            m_toolBar->addAction(p.action);
    }
    if (m_showOptionsMenu)
        m_toolBar->addAction(m_menuButtonAction);
}

void NavBar::refillPagesMenu()
{
    // Deletes the page items, which the menu owns, but not the options action, whose parent is the
    // bar.
    m_pagesMenu->clear();
    m_pagesMenu->addAction(m_optionsAction);
    m_pagesMenu->addSeparator();
    for (int i = 0; i < m_pages.size(); ++i) {
        QAction *item = m_pagesMenu->addAction(m_pages.at(i).action->text());
        item->setCheckable(true);
        item->setChecked(m_pages.at(i).action->isVisible());
        item->setData(i);
    }
}

void NavBar::changePageVisibility(QAction *action)
{
    if (action == m_optionsAction) {
        showOptionsDialog();
        return;
    }
    // A checkable item has already toggled when triggered arrives, so isChecked() is the
    // visibility the user wants.
    setPageVisible(action->data().toInt(), action->isChecked());
}

int NavBar::showOptionsDialog()
{
    NavBarOptionsDialog dialog(this);
    dialog.setPageList(m_pages);
    dialog.setDefaultPageOrder(m_defaultOrder);
    // An empty result from the nested loop counts as Rejected, and the bar then takes no page list
    // from the dialog.
    const int result = NestedLoop::exec(this, &dialog).value_or(QDialog::Rejected);
    if (result == QDialog::Accepted) {
        m_pages = dialog.pageList();
        // The dialog may return another order, so the stack has to be rearranged to match m_pages.
        recalcPageList(true);
        refillToolBar(visibleRows());
        refillPagesMenu();
    }
    return result;
}

void NavBar::setShowCollapseButton(bool show)
{
    m_header->button()->setVisible(show);
}

void NavBar::setShowHeader(bool show)
{
    m_showHeader = show;
    m_header->setVisible(show && !m_collapsed);
    resizeContent();
}

void NavBar::setShowOptionsMenu(bool show)
{
    m_showOptionsMenu = show;
    refillToolBar(visibleRows());
}

void NavBar::moveContentsToPopup(bool toPopup)
{
    auto *popupGrid = static_cast<QGridLayout *>(m_popup->layout());
    if (toPopup) {
        popupGrid->addWidget(m_header, 0, 0);
        popupGrid->addWidget(m_stack, 1, 0);
        return;
    }
    popupGrid->removeWidget(m_stack);
    popupGrid->removeWidget(m_header);
    // Back in front of the page list, as the splitter expects the page area at index 0.
    m_splitter->insertWidget(0, m_stack);
    m_stack->show();
    // Changing the parent hides a widget, so its visibility is set again from the remembered flag.
    m_header->setParent(this);
    m_header->setVisible(m_showHeader);
}

void NavBar::setCollapsed(bool collapsed)
{
    // Also protects m_expandedWidth: collapsing twice would store the narrow width as the one to
    // return to.
    if (collapsed == m_collapsed)
        return;
    m_busy = true;
    m_collapsed = collapsed;
    if (collapsed) {
        for (const NavBarPage &p : qAsConst(m_pages)) {
            p.button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            p.button->setToolTip(p.action->text());
        }
        moveContentsToPopup(true);
        m_splitter->insertWidget(0, m_titleButton);
        m_titleButton->show();
        m_splitter->setStretchFactor(0, 1);
        m_splitter->setStretchFactor(1, 0);
        m_splitter->setCollapsible(0, false);
        // Has to be read before the resize below; expanding restores it and the popup takes it as
        // its first width.
        m_expandedWidth = width();
        resize(m_collapsedWidth, height());
        setMaximumWidth(m_collapsedWidth);
    } else {
        m_popup->hide();
        for (const NavBarPage &p : qAsConst(m_pages)) {
            p.button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            p.button->setToolTip(QString());
        }
        // The limit set on collapsing is lifted first, otherwise the resize would be held to the
        // collapsed width.
        setMaximumWidth(QWIDGETSIZE_MAX);
        resize(m_expandedWidth, height());
        // Takes the title button out of the splitter, so that the stack can have index 0 again.
        m_titleButton->setParent(this);
        m_titleButton->hide();
        moveContentsToPopup(false);
    }
    m_header->button()->setText(collapsed ? QStringLiteral("\u00BB") : QStringLiteral("\u00AB"));
    // Brings the button in line when the call did not come from a click; setChecked() emits no
    // clicked signal, so this does not re-enter.
    m_header->button()->setChecked(collapsed);
    m_splitter->hide();
    m_splitter->show();
    resizeContent();
    m_busy = false;
    emit stateChanged(collapsed);
}

void NavBar::showContentsPopup()
{
    if (m_popup->size().isEmpty())
        m_popup->resize(m_expandedWidth, height());
    // Opens beside the bar, with its top left corner at the bar's top right.
    m_popup->move(mapToGlobal(QPoint(width(), 0)));
    m_popup->show();
}

void NavBar::resizeContent()
{
    const QMargins m = contentsMargins();
    const int w = width() - m.left() - m.right();
    const int r = rowHeight();
    // The tool bar takes one row at the bottom, the header its fixed height at the top, and the
    // splitter the rest. Without margins, a bar 300 high with a header of 24 and rows of 30 gives
    // the splitter 246, from 24 to 270.
    const int bottom = height() - m.bottom() - r;
    int top = m.top();
    if (m_showHeader && !m_collapsed) {
        m_header->setGeometry(m.left(), top, w, m_headerHeight);
        top += m_headerHeight;
    }
    m_splitter->setGeometry(m.left(), top, w, qMax(0, bottom - top));
    m_toolBar->setGeometry(m.left(), bottom, w, r);
}

void NavBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    resizeContent();
}

void NavBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        m_popup->setStyleSheet(styleSheet()); // a window of its own: it does not inherit
    QFrame::changeEvent(event);
}

QByteArray NavBar::saveState(int version) const
{
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    // restoreState() reads the fields in exactly this order and with these types, so a change here
    // needs the same change there and a new version number from the callers.
    out << qint32(StateMagic) << qint32(version) << qint32(visibleRows()) << qint32(currentIndex())
        << qint32(m_pages.size());
    for (const NavBarPage &p : m_pages)
        out << p.action->objectName() << p.action->isVisible();
    return state;
}

bool NavBar::restoreState(const QByteArray &state, int version)
{
    QDataStream in(state);
    qint32 magic = 0, savedVersion = 0, rows = 0, current = 0, pageCount = 0;
    in >> magic >> savedVersion >> rows >> current >> pageCount;
    // Everything is checked before the bar is touched, so a refused state leaves it as it was.
    // Negative rows or current pass this test: setVisibleRows() raises the first to 0 and
    // setCurrentIndex() ignores the second.
    if (in.status() != QDataStream::Ok || magic != StateMagic || savedVersion != version ||
        current >= m_pages.size() || rows > m_pages.size() || pageCount > m_pages.size() || pageCount < 0)
        return false;
    QStringList names;
    QList<bool> flags;
    for (int i = 0; i < pageCount; ++i) {
        QString name;
        bool visible = false;
        in >> name >> visible;
        names.append(name);
        flags.append(visible);
    }
    if (in.status() != QDataStream::Ok)
        return false;
    // Every page exactly once: a state naming fewer pages or one page twice would drop
    // or duplicate pages, so it is refused.
    if (pageCount != m_pages.size() || names.toSet().size() != names.size())
        return false;
    const QList<NavBarPage> sorted = sortNavBarPageList(m_pages, names);
    // Fewer pages than names means the state names a page this bar does not have.
    if (sorted.size() != names.size())
        return false;
    m_pages = sorted;
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages.at(i).action->setVisible(flags.at(i));
        m_pages.at(i).button->setVisible(flags.at(i));
    }
    recalcPageList(true);
    refillToolBar(visibleRows());
    refillPagesMenu();
    // Follows the visibility flags and recalcPageList(), because the rows are limited to the
    // number of visible pages.
    setVisibleRows(rows);
    // The saved index counts in the saved order, so it is right only after the pages have been
    // sorted.
    setCurrentIndex(current);
    return true;
}

QString NavBar::loadStyle(const QString &path)
{
    // The themes share one template: a theme's name or its old file path gives the filled template.
    const QString theme = NavBarTheme::themeOf(path);
    if (!theme.isEmpty())
        return NavBarTheme::styleSheet(theme);
    // Anything that is not a known theme is read as a style sheet file; one that cannot be opened
    // gives an empty string.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}
