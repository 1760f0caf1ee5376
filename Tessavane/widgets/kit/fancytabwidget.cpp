/*
 * Shows a column of large tabs beside a stack of pages and keeps the two in step by index. A mouse
 * press selects a tab in the bar and a zero timer then emits currentChanged; a selection by the
 * program emits it at once. Both arrive in showWidget, which scrolls the tab into view, announces
 * the page, switches the stack and reports the change. Linked pages go to showWidget directly and
 * leave the bar's selection as it was. Tab sizes, painting and hit testing all rest on tabRect,
 * which uses a cached caption width.
 */
#include "widgets/kit/fancytabwidget.h"

#include "widgets/kit/nestedloop.h"
#include "widgets/kit/openpopups.h"
#include "widgets/style/styledbar.h"
#include "widgets/style/stylehelper.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStyleFactory>
#include <QVBoxLayout>

using Utils::StyleHelper;

namespace {

// Captions wrap and sit at the bottom of the tab, which leaves the room above them to the icon.
const int kTextFlags = Qt::AlignCenter | Qt::AlignBottom | Qt::TextWordWrap;

// Measuring and painting both take their font from here; a different font in one of them would
// make captions wrap or run into the icon.
QFont sidebarFont(QFont font)
{
    font.setPointSizeF(StyleHelper::sidebarFontSize());
    font.setWeight(QFont::Bold);
    return font;
}

// Fills the bar above the tabs; a shift-click lets the operator recolour the whole style.
class FancyColorButton : public QWidget
{
public:
    explicit FancyColorButton(QWidget *tabWidget)
        : m_tabWidget(tabWidget)
    {
        setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!(event->modifiers() & Qt::ShiftModifier)) {
            return;
        }
        QColorDialog dialog(StyleHelper::requestedBaseColor(), m_tabWidget);
        // The colour is applied only when the dialog was accepted and gives a valid colour;
        // otherwise the style stays as it is.
        if (NestedLoop::accepted(this, &dialog) && dialog.selectedColor().isValid()) {
            StyleHelper::setBaseColor(dialog.selectedColor());
        }
    }

private:
    QWidget *m_tabWidget;
};

} // namespace

// The animation finds its property by the name "fader", which has to match the Q_PROPERTY of the
// class.
FancyTab::FancyTab(QWidget *tabbar)
    : QObject(tabbar)
    , m_animator(this, "fader")
    , m_tabbar(tabbar)
{}

void FancyTab::setFader(float value)
{
    m_fader = value;
    // Each animation step repaints through the bar, since a tab is no widget and cannot update
    // itself.
    m_tabbar->update();
}

// No start value is set, so the animation begins at the present fader: a tab left halfway through
// fades back from there without a jump. The end value 40 is used by paintTab as the alpha, out of
// 255, of the white highlight.
void FancyTab::fadeIn()
{
    m_animator.stop();
    m_animator.setDuration(80);
    m_animator.setEndValue(40.0f);
    m_animator.start();
}

void FancyTab::fadeOut()
{
    m_animator.stop();
    m_animator.setDuration(160);
    m_animator.setEndValue(0.0f);
    m_animator.start();
}

FancyTabBar::FancyTabBar(QWidget *parent)
    : QWidget(parent)
    , m_ownStyle(QStyleFactory::create(QStringLiteral("windows")))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setStyle(m_ownStyle);
    setMinimumWidth(44);
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events come only while a button is held, and the hover highlight
    // would not follow the mouse.
    setMouseTracking(true);
    // Presses that follow each other before the timer fires restart it, so they give one signal,
    // with the index selected last.
    m_triggerTimer.setSingleShot(true);
    connect(&m_triggerTimer, &QTimer::timeout, this, &FancyTabBar::emitCurrentIndex);
}

FancyTabBar::~FancyTabBar()
{
    // setStyle does not take ownership, so the bar deletes the style it created.
    delete m_ownStyle;
}

// Measures on first use and keeps the result; -1 marks it as unknown. An empty bar gives 0, which
// is a valid cached value.
int FancyTabBar::captionWidth() const
{
    if (m_captionWidth < 0) {
        const QFontMetrics fm(sidebarFont(font()));
        int width = 0;
        for (const FancyTab *tab : m_tabs) {
            // Captions are measured on one line, so the widest one sets the tab width and none
            // needs to wrap.
            width = qMax(width, fm.size(Qt::TextSingleLine, tab->text).width());
        }
        m_captionWidth = width;
    }
    return m_captionWidth;
}

void FancyTabBar::captionsChanged()
{
    m_captionWidth = -1;
    // The size hints depend on captions and tab count, so the layout has to ask for them again.
    updateGeometry();
}

bool FancyTabBar::event(QEvent *event)
{
    // Both events can change the font the captions are measured in, so the cached width is dropped
    // before the base class handles them.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_captionWidth = -1;
    }
    return QWidget::event(event);
}

// Caption width plus 4, at least 70, by font height plus 8 plus the icon. With a widest caption of
// 96 and a font height of 15 a tab is 100x55, or 100x47 at the minimum icon size. A widest caption
// of 50 gives the floor of 70.
QSize FancyTabBar::tabSizeHint(bool minimum) const
{
    const QFontMetrics fm(sidebarFont(font()));
    const int width = qMax(70, captionWidth() + 4);
    const int iconHeight = minimum ? FancyTabBar::MinimumIconSize : 32;
    return QSize(width, fm.height() + 8 + iconHeight);
}

QSize FancyTabBar::sizeHint() const
{
    const QSize sh = tabSizeHint();
    return QSize(sh.width(), sh.height() * m_tabs.count());
}

// This is what makes the selector scroll: the scroll area does not shrink its widget below this
// height. Ten tabs of at least 47 need 470 pixels.
QSize FancyTabBar::minimumSizeHint() const
{
    const QSize sh = tabSizeHint(true);
    return QSize(sh.width(), sh.height() * m_tabs.count());
}

QRect FancyTabBar::tabRect(int index) const
{
    QSize sh = tabSizeHint();
    // Too low for every tab at full height: all tabs shrink alike, down to
    // the minimum (the selector scrolls below that).
    if (sh.height() * m_tabs.count() > height()) {
        // Ten tabs of 55 need 550. In a bar 500 high each gets 50; at 400 the share of 40 is
        // raised to the minimum of 47. The count is not zero here, as an empty bar needs no height
        // and skips this branch.
        sh.setHeight(qMax(height() / m_tabs.count(), tabSizeHint(true).height()));
    }
    return QRect(0, index * sh.height(), sh.width(), sh.height());
}

// The tab less 4 pixels at the top and the height of its caption, wrapped to the bar's width, at
// the bottom. A 100x55 tab with a caption 15 high leaves 100x36 for the icon.
QRect FancyTabBar::tabIconRect(int index) const
{
    if (!validIndex(index)) {
        return QRect();
    }
    const QFontMetrics fm(sidebarFont(font()));
    const int textHeight =
        fm.boundingRect(QRect(0, 0, width(), height()), Qt::TextWordWrap, m_tabs.at(index)->text).height();
    return tabRect(index).adjusted(0, 4, 0, -textHeight);
}

// Returns -1 beside the tabs or in the space below the last one; callers have to check for it.
int FancyTabBar::tabAt(const QPoint &pos) const
{
    for (int i = 0; i < m_tabs.count(); ++i) {
        if (tabRect(i).contains(pos)) {
            return i;
        }
    }
    return -1;
}

void FancyTabBar::emitCurrentIndex()
{
    // Sends the index held when the timer fires, not the one at the time of the press.
    emit currentChanged(m_currentIndex);
}

void FancyTabBar::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const int index = tabAt(event->pos());
    // A press on a disabled tab or on empty space changes nothing. A press on the selected tab
    // passes, so currentChanged is sent again with the same index.
    if (index >= 0 && isTabEnabled(index)) {
        m_currentIndex = index;
        update();
        // Switch pages on the next pass so the new selection is painted first.
        m_triggerTimer.start(0);
    }
}

void FancyTabBar::mouseMoveEvent(QMouseEvent *event)
{
    const int newHover = tabAt(event->pos());
    // Moving within one tab must not restart its fade with every event.
    if (newHover == m_hoverIndex) {
        return;
    }
    // The remembered index may be -1 or lie past the end after tabs were removed.
    if (validIndex(m_hoverIndex)) {
        m_tabs[m_hoverIndex]->fadeOut();
    }
    m_hoverIndex = newHover;
    if (validIndex(m_hoverIndex)) {
        m_tabs[m_hoverIndex]->fadeIn();
    }
}

// Forgets the last hovered tab, so the first move inside counts as a change and starts the fade.
void FancyTabBar::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
    m_hoverIndex = -1;
}

void FancyTabBar::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    m_hoverIndex = -1;
    // Fades every tab, not just the hovered one, so no highlight stays behind whichever tab was
    // lit.
    for (FancyTab *tab : qAsConst(m_tabs)) {
        tab->fadeOut();
    }
}

void FancyTabBar::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Only the tabs in the exposed area: the painter clips to it anyway, and
    // in a long selector most tabs lie outside the scroll area's view. A tab
    // draws its lines up to two pixels beyond its rectangle.
    const QRect exposed = event->rect().adjusted(0, -2, 0, 2);
    for (int i = 0; i < count(); ++i) {
        if (i != m_currentIndex && tabRect(i).intersects(exposed)) {
            paintTab(&p, i);
        }
    }
    // The selected tab last, so its edge lines lie over its neighbours.
    if (m_currentIndex != -1) {
        paintTab(&p, m_currentIndex);
    }
}

// Draws in layers: the selected background, the caption's shadow, the hover glow, the icon, then
// the caption. Pen, font, opacity and translation set along the way last until the final restore,
// so one tab's settings do not reach the next.
void FancyTabBar::paintTab(QPainter *painter, int tabIndex) const
{
    if (!validIndex(tabIndex)) {
        qWarning("invalid index: %d", tabIndex);
        return;
    }
    painter->save();
    const FancyTab *tab = m_tabs.at(tabIndex);
    const QRect rect = tabRect(tabIndex);
    const bool selected = tabIndex == m_currentIndex;
    const bool enabled = tab->enabled;

    if (selected) {
        painter->save();
        QLinearGradient grad(rect.topLeft(), rect.topRight());
        // White that grows denser from left to right, towards the pages.
        grad.setColorAt(0, QColor(255, 255, 255, 140));
        grad.setColorAt(1, QColor(255, 255, 255, 210));
        painter->fillRect(rect.adjusted(0, 0, 0, -1), grad);
        painter->restore();

        painter->setPen(QColor(0, 0, 0, 110));
        painter->drawLine(rect.topLeft() + QPoint(1, -1), rect.topRight() - QPoint(0, 1));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->setPen(QColor(0, 0, 0, 40));
        painter->drawLine(rect.topLeft(), rect.bottomLeft());

        painter->setPen(QColor(255, 255, 255, 50));
        // These lines lie two pixels above and one below the tab's rectangle. The margin in
        // paintEvent has to cover them, or a partial repaint would leave traces.
        painter->drawLine(rect.topLeft() - QPoint(0, 2), rect.topRight() - QPoint(0, 2));
        painter->drawLine(rect.bottomLeft() + QPoint(0, 1), rect.bottomRight() + QPoint(0, 1));
        painter->setPen(QColor(255, 255, 255, 40));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.topRight() + QPoint(0, 1), rect.bottomRight() - QPoint(0, 1));
        painter->drawLine(rect.bottomLeft() + QPoint(0, -1), rect.bottomRight() + QPoint(0, -1));
    }

    // Raised by 2 for the shadow; the translation near the end lifts the caption by one more, to 3
    // pixels above the tab's bottom.
    const QRect tabTextRect = rect.translated(0, -2);
    painter->setFont(sidebarFont(painter->font()));
    // This pen is for the shadow: light under the dark caption of a selected tab, dark under the
    // others.
    painter->setPen(selected ? QColor(255, 255, 255, 160) : QColor(0, 0, 0, 110));

    QIcon::Mode iconMode = QIcon::Normal;
    if (enabled) {
        // Shadow pass; the caption proper is drawn one pixel higher below.
        painter->drawText(tabTextRect, kTextFlags, tab->text);
        painter->setPen(selected ? QColor(60, 60, 60) : StyleHelper::panelTextColor());
        if (!selected) {
            painter->save();
            // The fader, 0 to 40, becomes the alpha in the middle of the tab; both ends stay
            // transparent. At 0 the fill and lines leave no mark.
            const int fader = int(tab->fader());
            QLinearGradient grad(rect.topLeft(), rect.topRight());
            grad.setColorAt(0, Qt::transparent);
            grad.setColorAt(0.5, QColor(255, 255, 255, fader));
            grad.setColorAt(1, Qt::transparent);
            painter->fillRect(rect, grad);
            painter->setPen(QPen(grad, 1.0));
            painter->drawLine(rect.topLeft(), rect.topRight());
            painter->drawLine(rect.bottomLeft(), rect.bottomRight());
            painter->restore();
        }
    } else {
        painter->setPen(selected ? StyleHelper::panelTextColor() : QColor(255, 255, 255, 120));
        // Stays in force for the icon and caption below, so a disabled tab is dimmed as a whole.
        // It gets neither shadow nor hover glow.
        painter->setOpacity(0.7);
        iconMode = QIcon::Disabled;
    }

    // Drawn before the translation, so the icon lies exactly where tabIconRect reports it.
    StyleHelper::drawIconWithShadow(tab->icon, tabIconRect(tabIndex), painter, iconMode, 3,
                                    QColor(0, 0, 0, 130), QPoint(1, -2));

    painter->translate(0, -1);
    painter->drawText(tabTextRect, kTextFlags, tab->text);
    painter->restore();
}

// A new tab starts disabled: neither a click nor setCurrentIndex selects it until setTabEnabled
// has been called.
void FancyTabBar::insertTab(int index, const QIcon &icon, const QString &label)
{
    auto *tab = new FancyTab(this);
    tab->icon = icon;
    tab->text = label;
    m_tabs.insert(index, tab);
    // A new caption can only widen the tabs: measured alone, not with all the others again.
    if (m_captionWidth >= 0) {
        const QFontMetrics fm(sidebarFont(font()));
        m_captionWidth = qMax(m_captionWidth, fm.size(Qt::TextSingleLine, label).width());
    }
    updateGeometry();
}

void FancyTabBar::removeTab(int index)
{
    if (!validIndex(index)) {
        return;
    }
    // The removed caption may have been the widest, so the width is measured afresh rather than
    // adjusted.
    delete m_tabs.takeAt(index);
    captionsChanged();
}

void FancyTabBar::clearTabs()
{
    qDeleteAll(m_tabs);
    m_tabs.clear();
    // Tabs inserted later (the next login's) start unselected: an old index
    // would mark whichever of them lands at that place as the page shown.
    m_currentIndex = -1;
    m_hoverIndex = -1;
    captionsChanged();
}

// Leaves the selection alone: the selected tab can be disabled and stays selected, and paintTab
// has its own look for that case.
void FancyTabBar::setTabEnabled(int index, bool enable)
{
    if (!validIndex(index)) {
        return;
    }
    m_tabs[index]->enabled = enable;
    update(tabRect(index));
}

// An index out of range counts as disabled, so setCurrentIndex needs no range check of its own.
bool FancyTabBar::isTabEnabled(int index) const
{
    return validIndex(index) && m_tabs[index]->enabled;
}

QIcon FancyTabBar::tabIcon(int index) const
{
    return validIndex(index) ? m_tabs.at(index)->icon : QIcon();
}

void FancyTabBar::setTabIcon(int index, const QIcon &icon)
{
    if (!validIndex(index)) {
        return;
    }
    m_tabs[index]->icon = icon;
    updateGeometry();
}

void FancyTabBar::setTabToolTip(int index, const QString &toolTip)
{
    if (validIndex(index)) {
        m_tabs[index]->toolTip = toolTip;
    }
}

QString FancyTabBar::tabToolTip(int index) const
{
    return validIndex(index) ? m_tabs[index]->toolTip : QString();
}

QString FancyTabBar::tabText(int index) const
{
    return validIndex(index) ? m_tabs[index]->text : QString();
}

float FancyTabBar::tabFader(int index) const
{
    return validIndex(index) ? m_tabs[index]->fader() : 0.0f;
}

// Emits before it returns, unlike a mouse press, so the page has been switched when the caller
// goes on. A disabled or invalid index is ignored, -1 included: only clearTabs takes the selection
// away. Choosing the current index again still emits.
void FancyTabBar::setCurrentIndex(int index)
{
    if (!isTabEnabled(index)) {
        return;
    }
    m_currentIndex = index;
    update();
    emit currentChanged(m_currentIndex);
}

// The selector stacks a coloured strip, the tab bar and the corner widgets inside a scroll area;
// to its right the pages lie above the status bar.
FancyTabWidget::FancyTabWidget(QWidget *parent)
    : QWidget(parent)
    , m_tabBar(new FancyTabBar(this))
{
    m_selectionWidget = new QWidget(this);
    auto *selectionLayout = new QVBoxLayout;
    selectionLayout->setSpacing(0);
    selectionLayout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new Utils::StyledBar;
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(new FancyColorButton(this));
    selectionLayout->addWidget(bar);
    // The stretch gives spare height to the tab bar, so the corner widgets stay at the bottom.
    selectionLayout->addWidget(m_tabBar, 1);
    m_selectionWidget->setLayout(selectionLayout);
    m_selectionWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    m_cornerWidgetContainer = new QWidget(this);
    m_cornerWidgetContainer->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_cornerWidgetContainer->setAutoFillBackground(false);
    auto *cornerWidgetLayout = new QVBoxLayout;
    cornerWidgetLayout->setSpacing(0);
    cornerWidgetLayout->setContentsMargins(0, 0, 0, 0);
    // Corner widgets are inserted before this stretch, and cornerWidgetCount relies on its being
    // there.
    cornerWidgetLayout->addStretch();
    m_cornerWidgetContainer->setLayout(cornerWidgetLayout);
    selectionLayout->addWidget(m_cornerWidgetContainer, 0);

    m_scrollArea = new QScrollArea(this);
    // The selector follows the viewport's size and scrolls only when its minimum height no longer
    // fits.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setStyleSheet(QStringLiteral("background-color:transparent;"));
    // No frame: the selector's width is the tab width, a frame would clip the tabs.
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidget(m_selectionWidget);
    // The vertical scroll bar takes its width from the viewport: the selector
    // widens while it is shown, so no caption lies under it.
    m_scrollArea->verticalScrollBar()->installEventFilter(this);

    m_modesStack = new QStackedLayout;
    m_statusBar = new QStatusBar;
    // Ignoring the width hint keeps a long status text from widening the page area.
    m_statusBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto *pageLayout = new QVBoxLayout;
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addLayout(m_modesStack);
    pageLayout->addWidget(m_statusBar);

    auto *mainLayout = new QHBoxLayout;
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(1);
    mainLayout->addWidget(m_scrollArea);
    mainLayout->addLayout(pageLayout);
    setLayout(mainLayout);

    connect(m_tabBar, &FancyTabBar::currentChanged, this, &FancyTabWidget::showWidget);
}

// Page and tab go in at the same index. With three tabs the linked pages start at stack index 3; a
// fourth tab inserted at 3 moves them on to 4, behind the tabs again.
void FancyTabWidget::insertTab(int index, QWidget *tab, const QIcon &icon, const QString &label)
{
    insertLinkedPage(index, tab);
    m_tabBar->insertTab(index, icon, label);
}

void FancyTabWidget::insertLinkedPage(int index, QWidget *page)
{
    m_modesStack->insertWidget(index, page);
    // A page switched away or taken out, by the operator or the program, takes its
    // popups along: the stack hides it either way.
    OpenPopups::closeWhenHidden(page);
}

void FancyTabWidget::removeTab(int index)
{
    removeLinkedPage(index);
    m_tabBar->removeTab(index);
}

void FancyTabWidget::removeLinkedPage(int index)
{
    // An index without a page gives null and is ignored. The page is only taken out of the stack,
    // not deleted, and keeps its parent widget.
    if (QWidget *page = m_modesStack->widget(index)) {
        m_modesStack->removeWidget(page);
    }
}

void FancyTabWidget::clearTabs()
{
    // The pages stay children of this widget, so the caller can insert them again.
    // Taken out while shown, a page makes the stack show the next one, which is
    // laid out and shown in its turn, page after page: an empty stand-in is
    // shown while they go.
    QWidget standIn;
    m_modesStack->addWidget(&standIn);
    m_modesStack->setCurrentWidget(&standIn);
    while (m_modesStack->count() > 1) {
        QWidget *page = m_modesStack->widget(0);
        m_modesStack->removeWidget(page);
        page->hide();
    }
    m_modesStack->removeWidget(&standIn);
    m_tabBar->clearTabs();
}

void FancyTabWidget::updateTabIcon(int index, const QIcon &icon)
{
    m_tabBar->setTabIcon(index, icon);
}

void FancyTabWidget::setTabToolTip(int index, const QString &toolTip)
{
    m_tabBar->setTabToolTip(index, toolTip);
}

void FancyTabWidget::setTabEnabled(int index, bool enable)
{
    m_tabBar->setTabEnabled(index, enable);
}

bool FancyTabWidget::isTabEnabled(int index) const
{
    return m_tabBar->isTabEnabled(index);
}

// Fixes the selector's width by setting minimum and maximum alike: a tab width of 100 gives 100,
// or 117 beside a scroll bar 17 wide. Inserting or removing tabs does not call it, so it has to be
// called once the captions have changed.
void FancyTabWidget::updateTabWidth()
{
    int width = m_tabBar->sizeHint().width();
    const QScrollBar *scrollBar = m_scrollArea->verticalScrollBar();
    // Asked relative to the scroll area, so the answer holds even while the window itself is
    // hidden.
    if (scrollBar->isVisibleTo(m_scrollArea)) {
        width += scrollBar->sizeHint().width();
    }
    m_scrollArea->setMinimumWidth(width);
    m_scrollArea->setMaximumWidth(width);
}

void FancyTabWidget::settleLayout()
{
    // Sent rather than posted, so it is handled before the next line. A scroll bar that appears or
    // goes passes through eventFilter, which sets the new width.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scrollArea, &request);
    // The bar shown or hidden has changed the selector's width (updateTabWidth).
    layout()->activate();
}

void FancyTabWidget::setBackgroundBrush(const QBrush &brush)
{
    QPalette pal = m_tabBar->palette();
    pal.setBrush(QPalette::Window, brush);
    m_tabBar->setPalette(pal);
    pal = m_cornerWidgetContainer->palette();
    pal.setBrush(QPalette::Window, brush);
    m_cornerWidgetContainer->setPalette(pal);
}

void FancyTabWidget::insertCornerWidget(int pos, QWidget *widget)
{
    // The cast relies on the constructor giving the container a QVBoxLayout. A position up to
    // cornerWidgetCount keeps the widget before the stretch.
    auto *layout = static_cast<QVBoxLayout *>(m_cornerWidgetContainer->layout());
    layout->insertWidget(pos, widget);
}

void FancyTabWidget::addCornerWidget(QWidget *widget)
{
    // With two corner widgets the layout holds three entries and the count is 2, so the new one
    // lands right before the stretch.
    insertCornerWidget(cornerWidgetCount(), widget);
}

int FancyTabWidget::cornerWidgetCount() const
{
    // The layout always ends with its stretch.
    return m_cornerWidgetContainer->layout()->count() - 1;
}

// The index in the page stack: on a linked page it differs from the tab bar's current index.
int FancyTabWidget::currentIndex() const
{
    return m_modesStack->currentIndex();
}

bool FancyTabWidget::isSelectionWidgetVisible() const
{
    return m_scrollArea->isVisible();
}

// Goes through the bar, so an index that is disabled or has no tab changes nothing.
void FancyTabWidget::setCurrentIndex(int index)
{
    m_tabBar->setCurrentIndex(index);
}

// Bypasses the bar: the page is shown whatever the state of its tab, and the selected tab stays
// marked.
void FancyTabWidget::setCurrentPageLinkIndex(int index)
{
    showWidget(index);
}

void FancyTabWidget::setSelectionWidgetVisible(bool visible)
{
    m_scrollArea->setVisible(visible);
}

void FancyTabWidget::showWidget(int index)
{
    // A tab chosen by a page change may lie outside the scrolled selector.
    if (index >= 0 && index < m_tabBar->count()) {
        const QRect tab = m_tabBar->tabRect(index);
        const QPoint centre = m_tabBar->mapTo(m_selectionWidget, tab.center());
        // The margin of half a tab around its centre brings the whole tab into view, not just its
        // middle.
        m_scrollArea->ensureVisible(centre.x(), centre.y(), 0, tab.height() / 2);
    }
    // Listeners hear of the page while the old one is still current, and get currentChanged after
    // the switch; swapping these steps would take away their chance to prepare.
    emit currentAboutToShow(index);
    m_modesStack->setCurrentIndex(index);
    emit currentChanged(index);
}

bool FancyTabWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed; it goes on to the base class and reaches the scroll bar.
    if (watched == m_scrollArea->verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        updateTabWidth();
    }
    return QWidget::eventFilter(watched, event);
}

// Paints the selector's background on this widget; it shows through because the scroll area's
// style sheet is transparent.
void FancyTabWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (!m_selectionWidget->isVisible()) {
        return;
    }
    QPainter painter(this);
    // One pixel wider than the selector: without a scroll bar this column is the main layout's
    // spacing of 1, and the border line is drawn in it.
    QRect rect = m_selectionWidget->rect().adjusted(0, 0, 1, 0);
    rect = style()->visualRect(layoutDirection(), geometry(), rect);
    StyleHelper::verticalGradient(&painter, rect, rect);
    painter.setPen(StyleHelper::borderColor());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.setPen(QColor(255, 255, 255, 40));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}
