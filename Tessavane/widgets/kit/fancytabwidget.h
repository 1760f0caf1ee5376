#pragma once

#include <QIcon>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

class QPainter;
class QScrollArea;
class QStackedLayout;
class QStatusBar;

// One selector tab; its fader drives the hover highlight.
class FancyTab : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)
public:
    explicit FancyTab(QWidget *tabbar);

    float fader() const { return m_fader; }
    void setFader(float value);

    void fadeIn();
    void fadeOut();

    QIcon icon;
    QString text;
    QString toolTip;
    bool enabled = false;

private:
    QPropertyAnimation m_animator;
    QWidget *m_tabbar;
    float m_fader = 0;
};

// The vertical list of large tabs: icon above a bold caption.
class FancyTabBar : public QWidget
{
    Q_OBJECT
public:
    // The smallest icon a tab shows: with many tabs the selector scrolls
    // rather than shrinking them below it.
    static constexpr int MinimumIconSize = 24;

    explicit FancyTabBar(QWidget *parent = nullptr);
    ~FancyTabBar() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void insertTab(int index, const QIcon &icon, const QString &label);
    void removeTab(int index);
    void clearTabs();
    void setTabEnabled(int index, bool enable);
    bool isTabEnabled(int index) const;
    void setTabIcon(int index, const QIcon &icon);
    QIcon tabIcon(int index) const;
    void setTabToolTip(int index, const QString &toolTip);
    QString tabToolTip(int index) const;
    QString tabText(int index) const;
    float tabFader(int index) const;

    void setCurrentIndex(int index);
    int currentIndex() const { return m_currentIndex; }
    int hoverIndex() const { return m_hoverIndex; }
    int count() const { return m_tabs.count(); }

    QSize tabSizeHint(bool minimum = false) const;
    QRect tabRect(int index) const;
    // Where the tab's icon is drawn: above its caption.
    QRect tabIconRect(int index) const;
    void paintTab(QPainter *painter, int tabIndex) const;

signals:
    void currentChanged(int index);

public slots:
    void emitCurrentIndex();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool validIndex(int index) const { return index >= 0 && index < m_tabs.count(); }
    int tabAt(const QPoint &pos) const;
    int captionWidth() const;
    void captionsChanged();

    QList<FancyTab *> m_tabs;
    QStyle *m_ownStyle;
    QTimer m_triggerTimer;
    int m_hoverIndex = -1;
    int m_currentIndex = -1;
    // The widest caption in the tab font, measured once per change of the
    // captions or the font: every tab rectangle asks for it, and a bar of a
    // hundred tabs would otherwise measure every caption for every tab.
    mutable int m_captionWidth = -1;
};

// The page area: a selector of tabs on the left, a stack of pages on the right. Tab pages
// take the stack indexes 0 to tab count - 1; linked pages without a tab sit after them.
class FancyTabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FancyTabWidget(QWidget *parent = nullptr);

    void insertTab(int index, QWidget *tab, const QIcon &icon, const QString &label);
    void insertLinkedPage(int index, QWidget *page);
    void removeTab(int index);
    void removeLinkedPage(int index);
    void clearTabs();
    void updateTabIcon(int index, const QIcon &icon);
    void setTabToolTip(int index, const QString &toolTip);
    void setTabEnabled(int index, bool enable);
    bool isTabEnabled(int index) const;
    void updateTabWidth();
    // Lays the selector out now, its scroll bar shown or hidden as the tabs
    // need (Qt does that through a queued call), so the page area has its
    // final size before a page is fitted into it.
    void settleLayout();

    void setBackgroundBrush(const QBrush &brush);
    void insertCornerWidget(int pos, QWidget *widget);
    void addCornerWidget(QWidget *widget);
    int cornerWidgetCount() const;

    int currentIndex() const;
    bool isSelectionWidgetVisible() const;
    QStatusBar *statusBar() const { return m_statusBar; }
    FancyTabBar *tabBar() const { return m_tabBar; }

signals:
    void currentAboutToShow(int index);
    void currentChanged(int index);

public slots:
    void setCurrentIndex(int index);
    void setCurrentPageLinkIndex(int index);
    void setSelectionWidgetVisible(bool visible);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void showWidget(int index);

private:
    FancyTabBar *m_tabBar;
    QScrollArea *m_scrollArea;
    QWidget *m_selectionWidget;
    QWidget *m_cornerWidgetContainer;
    QStackedLayout *m_modesStack;
    QStatusBar *m_statusBar;
};
