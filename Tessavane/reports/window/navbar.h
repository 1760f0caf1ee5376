/*
 * Declares a navigation pane put together from small Qt widgets around one shared record, which
 * pairs a page's button with its action. NavBar is the class callers use: it holds the list of
 * these records and pointers to the header, stack, page list, splitter, tool bar and popup. News
 * travels upward by signals, such as the row count from the page list and the click from the
 * header. The records hold raw pointers, so a copy of the page list still reaches the live buttons
 * and actions.
 */
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolBar>
#include <QToolButton>

class QAction;
class QActionGroup;
class QMenu;
class QStackedWidget;
class QWidgetAction;

// One page button; a class of its own so style sheets can select it.
class NavBarButton : public QToolButton
{
    Q_OBJECT
public:
    using QToolButton::QToolButton;
};

// The bottom tool bar holding the pages that have no row.
class NavBarToolBar : public QToolBar
{
    Q_OBJECT
public:
    using QToolBar::QToolBar;
};

// One page of the bar: its button and its action; the content lives in the bar's stack.
struct NavBarPage
{
    // Not owned by the record: copying a page copies two addresses, and dropping one deletes
    // nothing.
    NavBarButton *button = nullptr;
    QAction *action = nullptr;
    bool operator==(const NavBarPage &other) const
    {
        // Compares identity, not content, so two pages with the same text and icon are still
        // different pages.
        return button == other.button && action == other.action;
    }
};

// For each name, the first page whose action carries that object name.
QList<NavBarPage> sortNavBarPageList(const QList<NavBarPage> &pages, const QStringList &names);

// Borrows the page list instead of keeping a copy, so it sees the owner's current order. A QList
// announces no changes, so whoever edits it has to ask for a new layout.
class NavBarPageListWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int rowHeight READ rowHeight WRITE setRowHeight)
public:
    explicit NavBarPageListWidget(QWidget *parent = nullptr);
    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);
    // Stores only the address and lays nothing out. The list has to outlive this widget, or be
    // replaced here before it goes away.
    void setPages(const QList<NavBarPage> *pages) { m_pages = pages; }
    void layoutButtons(int width);
    int visibleCount() const;

signals:
    void buttonVisibilityChanged(int rows);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    const QList<NavBarPage> *m_pages = nullptr;
    int m_rowHeight = 32;
};

class NavBarSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    NavBarSplitterHandle(Qt::Orientation orientation, QSplitter *parent);
    // Starts at the same 32 as the row height of NavBarPageListWidget, but the two are separate
    // fields: changing one alone leaves them different.
    int increment = 32;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int m_pressY = 0;
};

class NavBarSplitter : public QSplitter
{
    Q_OBJECT
public:
    using QSplitter::QSplitter;
    // The splitter declares no field for this value; NavBarSplitterHandle::increment is where one
    // is kept.
    int increment() const;
    void setIncrement(int increment);

protected:
    // QSplitter calls this virtual for the handles it needs, so a custom handle class can only be
    // supplied here.
    QSplitterHandle *createHandle() override;
};

class NavBarHeader : public QLabel
{
    Q_OBJECT
public:
    explicit NavBarHeader(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    NavBarHeader(const QString &text, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    QToolButton *button() const { return m_button; }

signals:
    // Has the same bool parameter as QAbstractButton::clicked, so a button's signal can be
    // connected straight to this one.
    void buttonClicked(bool checked = false);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void init();
    QToolButton *m_button = nullptr;
};

// The upright title shown in the narrow strip while the bar is collapsed.
class NavBarTitleButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    // QSize(-1, -1) is invalid, which tells a layout that there is no preferred size. The usual
    // push button hint is measured along horizontal text and would ask for far more width than
    // upright text needs.
    QSize sizeHint() const override { return QSize(-1, -1); }
    QSize minimumSizeHint() const override { return QSize(-1, -1); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A navigation pane: page contents above a column of page buttons, the overflow as
// icons in a tool bar, a collapsed mode with the contents in a popup, and a state
// that can be saved and restored.
class NavBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int count READ count)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentChanged)
    Q_PROPERTY(int rowHeight READ rowHeight WRITE setRowHeight)
    Q_PROPERTY(bool collapsed READ isCollapsed WRITE setCollapsed NOTIFY stateChanged)
    Q_PROPERTY(bool autoPopup READ autoPopup WRITE setAutoPopup)
    Q_PROPERTY(bool showCollapseButton READ showCollapseButton WRITE setShowCollapseButton)
    Q_PROPERTY(bool showHeader READ showHeader WRITE setShowHeader)
    Q_PROPERTY(bool showOptionsMenu READ showOptionsMenu WRITE setShowOptionsMenu)
    Q_PROPERTY(int visibleRows READ visibleRows WRITE setVisibleRows NOTIFY visibleRowsChanged)
    Q_PROPERTY(QSize smallIconSize READ smallIconSize WRITE setSmallIconSize)
    Q_PROPERTY(QSize largeIconSize READ largeIconSize WRITE setLargeIconSize)
public:
    // Typed qint32 so that it takes four bytes on every platform when written to a stream.
    static constexpr qint32 StateMagic = 0x4E426172;

    explicit NavBar(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    int addPage(QWidget *page);
    int addPage(QWidget *page, const QString &text);
    int addPage(QWidget *page, const QString &text, const QIcon &icon);
    int insertPage(int index, QWidget *page);
    int insertPage(int index, QWidget *page, const QString &text);
    int insertPage(int index, QWidget *page, const QString &text, const QIcon &icon);
    void removePage(int index);

    int count() const;
    int currentIndex() const;
    QWidget *currentWidget() const;
    int indexOf(QWidget *widget) const;
    QWidget *widget(int index) const;

    QString pageText(int index) const;
    void setPageText(int index, const QString &text);
    QIcon pageIcon(int index) const;
    void setPageIcon(int index, const QIcon &icon);
    bool isPageEnabled(int index) const;
    void setPageEnabled(int index, bool enabled);
    bool isPageVisible(int index) const;
    void setPageVisible(int index, bool visible);
    void setHeaderText(const QString &text);
    QString headerText() const;

    int rowHeight() const;
    int visibleRows() const;
    bool isCollapsed() const { return m_collapsed; }
    bool autoPopup() const { return m_autoPopup; }
    bool showCollapseButton() const;
    // Returns the stored setting, not whether the header is on screen, so the answer holds while
    // the whole bar is hidden.
    bool showHeader() const { return m_showHeader; }
    bool showOptionsMenu() const { return m_showOptionsMenu; }
    QSize smallIconSize() const;
    void setSmallIconSize(const QSize &size);
    QSize largeIconSize() const { return m_largeIconSize; }
    void setLargeIconSize(const QSize &size);
    int collapsedWidth() const { return m_collapsedWidth; }

    QByteArray saveState(int version = 0) const;
    bool restoreState(const QByteArray &state, int version = 0);
    // A theme's style sheet (by name or as ":/styles/<theme>.css"), else the file's text;
    // empty when neither is there.
    static QString loadStyle(const QString &path);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Read access for the options menu, tool bar and tests.
    QList<NavBarPage> pages() const { return m_pages; }
    // A list of action object names, the form that sortNavBarPageList() matches against. It is
    // returned by value, so a caller can change its copy without touching the bar.
    QStringList defaultPageOrder() const { return m_defaultOrder; }
    NavBarToolBar *toolBar() const { return m_toolBar; }
    QMenu *pagesMenu() const { return m_pagesMenu; }
    NavBarHeader *header() const { return m_header; }
    QFrame *popup() const { return m_popup; }
    NavBarTitleButton *titleButton() const { return m_titleButton; }

public slots:
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget *widget);
    void setRowHeight(int height);
    void setCollapsed(bool collapsed);
    // Only stores the flag: nothing is shown or hidden by the call, and no signal tells of the
    // change.
    void setAutoPopup(bool on) { m_autoPopup = on; }
    void setShowCollapseButton(bool show);
    void setShowHeader(bool show);
    void setShowOptionsMenu(bool show);
    void setVisibleRows(int rows);
    int showOptionsDialog();

signals:
    void currentChanged(int index);
    void visibleRowsChanged(int rows);
    void stateChanged(bool collapsed);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void onClickPageButton(QAction *action);
    void onButtonVisibilityChanged(int rows);
    void changePageVisibility(QAction *action);
    void showContentsPopup();

private:
    void resizeContent();
    void recalcPageList(bool reorder);
    void refillToolBar(int rows);
    void refillPagesMenu();
    void moveContentsToPopup(bool toPopup);
    void showCurrentTitle();
    int visiblePageCount() const;

    QList<NavBarPage> m_pages;
    QStringList m_defaultOrder;
    int m_pageCounter = 0;
    bool m_collapsed = false;
    bool m_autoPopup = false;
    bool m_showHeader = true;
    bool m_showOptionsMenu = true;
    int m_expandedWidth = 0;
    int m_headerHeight = 26;
    int m_collapsedWidth = 33;
    // Only the large size has a field in this class; smallIconSize() has to get its value from
    // elsewhere.
    QSize m_largeIconSize{24, 24};
    bool m_busy = false;

    // The pointers from here on have no default value, unlike the members above. The constructor
    // has to set them before anything reads them, since accessors such as header() and toolBar()
    // return them without a check.
    NavBarHeader *m_header;
    QStackedWidget *m_stack;
    NavBarPageListWidget *m_pageList;
    NavBarToolBar *m_toolBar;
    NavBarSplitter *m_splitter;
    QActionGroup *m_actionGroup;
    QMenu *m_pagesMenu;
    QAction *m_optionsAction;
    QWidgetAction *m_spacerAction;
    QWidgetAction *m_menuButtonAction;
    QFrame *m_popup;
    NavBarTitleButton *m_titleButton;
};
