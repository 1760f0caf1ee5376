#include "scrolltext.h"

#include "pages/items/stalelook.h"

#include "printfformat.h"
#include "tagtext.h"

#include "core/comm.h"
#include "pages/scadaview.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The strip shows a value as the single-precision number nearest to it. A
// value beyond that range rounds as the hardware rounds it, to the largest
// such number or to an infinity, without the undefined conversion.
double asSinglePrecision(double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    if (std::isnan(value) || std::fabs(value) <= largest)
        return double(float(value));
    // Halfway past the largest number rounds up, to the infinity.
    const bool toLargest = std::fabs(value) < largest + std::ldexp(1.0, 103);
    return std::copysign(toLargest ? largest : std::numeric_limits<double>::infinity(), value);
}

} // namespace

ScrollText::ScrollText(QWidget *parent)
    : QWidget(parent)
{
    watchParent(parent);

    // The strip draws what lies beneath it itself, from a kept picture, so a
    // scroll step repaints the strip alone and never the view under it.
    setAttribute(Qt::WA_OpaquePaintEvent);

    QFont f = font();
    f.setPointSize(16);
    setFont(f);
    m_staticText.setTextFormat(Qt::PlainText);
    setFixedHeight(int(fontMetrics().height() * 1.5));
    m_leftMargin = height() / 3;

    setSeparator(QStringLiteral("   ---   "));

    m_scrollTimer.setInterval(ScrollIntervalMs);
    connect(&m_scrollTimer, &QTimer::timeout, this, &ScrollText::timer_timeout);
    m_dataTimer.setInterval(DataIntervalMs);
    connect(&m_dataTimer, &QTimer::timeout, this, &ScrollText::updateData);
    // From now on, shown or not: a tick builds the text only while the strip is shown.
    m_dataTimer.start();

    updateWidgetGeometry();
    if (auto *view = qobject_cast<ScadaView *>(parent))
        connect(view, &ScadaView::zoomChanged, this, &ScrollText::updateWidgetGeometry);
}

ScrollText::~ScrollText()
{
    if (m_parent)
        m_parent->removeEventFilter(this);
}

void ScrollText::watchParent(QWidget *parent)
{
    if (m_parent)
        m_parent->removeEventFilter(this);
    m_parent = parent;
    if (m_parent) {
        m_parent->installEventFilter(this);
        raise();
    }
}

QString ScrollText::buildText(const QList<ScrollingText> &entries)
{
    QString text;
    for (const ScrollingText &entry : entries) {
        if (entry.tagId == -1) {
            text += entry.text;
        } else {
            QVariant value;
            Comm::instance()->bus_read_etiket_value(&value, static_cast<unsigned long>(entry.tagId));
            const pEtiketItem_t *slot =
                Comm::instance()->tagTable().peek(static_cast<unsigned long>(entry.tagId));
            const bool hasValue = slot && TagValueTable::holdsValue(*slot);
            if (!hasValue) {
                // "Loading..", "Not Allowed" or "Disconnected", never a value
                // made up from an empty slot.
                text += TagText::getTagValueString(entry.tagId);
            } else {
                const QString formatted =
                    PrintfFormat::apply(entry.text, asSinglePrecision(value.toDouble()), PrintfFormat::Label);
                text += formatted.isNull() ? entry.text : formatted;
            }
        }
        text += QStringLiteral("    ");
    }
    return text;
}

void ScrollText::setScrollingTextList(const QList<ScrollingText> &entries)
{
    const bool same =
        entries.size() == m_entries.size() && std::equal(entries.begin(), entries.end(), m_entries.begin(),
                                                         [](const ScrollingText &a, const ScrollingText &b) {
                                                             return a.tagId == b.tagId && a.text == b.text;
                                                         });
    if (!same)
        m_entries = entries;
    m_text = buildText(m_entries);
    restartScrolling();
    update();
}

void ScrollText::updateData()
{
    if (!isVisible())
        return;
    const QString text = buildText(m_entries);
    if (text == m_text)
        return;
    m_text = text;
    // The band keeps its place; the repeat follows the text's new width.
    m_staticText.setText(m_text + m_separator);
    m_staticText.prepare(QTransform(), font());
    m_period.setWidth(int(m_staticText.size().width()) + QFontMetrics(font()).horizontalAdvance(m_separator));
    // A scrolling strip shows the new text with its next step.
    if (!m_scrollTimer.isActive())
        update();
}

void ScrollText::setText(const QString &text)
{
    m_text = text;
    restartScrolling();
    update();
}

void ScrollText::setSeparator(const QString &separator)
{
    m_separator = separator;
    restartScrolling();
    update();
}

void ScrollText::restartScrolling()
{
    m_scrollTimer.stop();
    m_scrollPos = StartPosition;
    m_staticText.setText(m_text + m_separator);
    m_staticText.prepare(QTransform(), font());
    if (isVisible())
        m_scrollTimer.start();
    const QFontMetrics metrics(font());
    m_period =
        QSize(int(m_staticText.size().width()) + metrics.horizontalAdvance(m_separator), metrics.height());
}

void ScrollText::timer_timeout()
{
    // A zero period (no font, nothing to show) must not divide by zero.
    const int period = qMax(1, m_period.width());
    m_scrollPos = (m_scrollPos + StepPixels) % period;
    // Under a page being built (its busy indicator shown or its paint held) a step would
    // draw the unfinished page anew beneath the strip: the strip keeps its
    // pace and is painted with the page once the page is built.
    if (underPageBeingBuilt())
        return;
    update();
}

bool ScrollText::underPageBeingBuilt() const
{
    const auto *page = qobject_cast<const ScadaView *>(parentWidget());
    // The busy indicator shown, or the page's paint held while its items are made.
    return page && (page->isAnimationVisible() || !page->viewport()->updatesEnabled());
}

void ScrollText::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_scrollTimer.start();
}

void ScrollText::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_scrollTimer.stop();
}

void ScrollText::paintEvent(QPaintEvent *)
{
    if (m_alphaChannel.size() != size())
        makeFadeMask();
    if (m_buffer.size() != size())
        m_buffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    if (m_buffer.isNull())
        return;
    // The band with the copies of the text a period apart, laid as tiles of
    // one period each, every tile the band with one copy drawn into it.
    const int step = qMax(1, m_period.width());
    const QImage &tile = textTile(step);
    QPainter bp(&m_buffer);
    bp.setCompositionMode(QPainter::CompositionMode_Source);
    const int first = qMin(-m_scrollPos, 0) + m_leftMargin;
    int covered = qMax(0, first - TileLead);
    bp.fillRect(0, 0, covered, height(), bandColour());
    for (int x = first; x < width(); x += step) {
        bp.drawImage(x - TileLead, 0, tile);
        covered = x - TileLead + step;
    }
    if (covered < width())
        bp.fillRect(covered, 0, width() - covered, height(), bandColour());
    bp.setCompositionMode(QPainter::CompositionMode_SourceOver);

    if (!m_alphaChannel.isNull()) {
        bp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        bp.setClipRect(width() - FadeWidth, 0, FadeWidth, height());
        bp.drawImage(0, 0, m_alphaChannel);
        bp.setClipRect(0, 0, FadeWidth, height());
        if (m_scrollPos < 0)
            bp.setOpacity((qMax(-8, m_scrollPos) + 8) / 8.0);
        bp.drawImage(0, 0, m_alphaChannel);
    }
    bp.end();

    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, backdrop());
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(0, 0, m_buffer);
    // Only a band with tag values goes stale.
    const bool showsValues = std::any_of(m_entries.cbegin(), m_entries.cend(),
                                         [](const ScrollingText &entry) { return entry.tagId != -1; });
    if (showsValues && StaleLook::active())
        StaleLook::paintOver(&p, rect());
}

const QImage &ScrollText::textTile(int step)
{
    const QString key = m_staticText.text() + QLatin1Char('\n') + font().key();
    if (m_tile.width() == step && m_tile.height() == height() && key == m_tileKey)
        return m_tile;
    m_tileKey = key;
    m_tile = QImage(step, height(), QImage::Format_ARGB32_Premultiplied);
    if (m_tile.isNull())
        return m_tile;
    m_tile.fill(Qt::transparent);
    QPainter p(&m_tile);
    p.fillRect(m_tile.rect(), bandColour());
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawStaticText(QPointF(TileLead + 2, (height() - m_period.height()) / 2 + 2), m_staticText);
    return m_tile;
}

bool ScrollText::BackdropKey::operator==(const BackdropKey &other) const
{
    return geometry == other.geometry && parentSize == other.parentSize && transform == other.transform &&
           scroll == other.scroll && sceneRect == other.sceneRect && background == other.background &&
           pictureKey == other.pictureKey;
}

bool ScrollText::backdropKey(BackdropKey *key) const
{
    auto *view = qobject_cast<QGraphicsView *>(parentWidget());
    if (!view || !view->scene())
        return false;
    // A page item or a rubber band beneath the strip may change at any time: the picture is drawn anew for
    // every paint then. The margin is what the view adds to an item for its antialiasing.
    const QRect onViewport =
        QRect(view->viewport()->mapFrom(view, geometry().topLeft()), size()).adjusted(-2, -2, 2, 2);
    const QRectF onPage = view->mapToScene(onViewport).boundingRect();
    if (!view->rubberBandRect().isNull() ||
        !view->scene()
             ->items(onPage, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder, view->viewportTransform())
             .isEmpty())
        return false;
    const auto *page = qobject_cast<const ScadaView *>(view);
    key->geometry = geometry();
    key->parentSize = view->size();
    key->transform = view->transform();
    key->scroll = QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    key->sceneRect = view->sceneRect();
    key->background = view->scene()->backgroundBrush();
    key->pictureKey = page ? page->bgim().cacheKey() : 0;
    return true;
}

const QImage &ScrollText::backdrop()
{
    if (underPageBeingBuilt()) {
        // The page's items come pass after pass while it is built, each pass
        // repainting the strip over them: the empty page stands in until the
        // page is built and painted, not a drawing of the unfinished page each
        // time (which would also draw the view's whole background, at a scale
        // the page may not keep).
        auto *view = static_cast<ScadaView *>(parentWidget());
        if (m_backdrop.size() != size())
            m_backdrop = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_backdropKept = false;
        if (m_backdrop.isNull())
            return m_backdrop;
        m_backdrop.fill(view->palette().color(QPalette::Window));
        QPainter painter(&m_backdrop);
        // The view's frame where the strip reaches over it (a few pixels of
        // its edge), then the page's background where it lies beneath the strip.
        const QRegion frame = QRegion(geometry()) - view->viewport()->geometry();
        if (!frame.isEmpty())
            static_cast<QWidget *>(view)->render(&painter,
                                                 frame.boundingRect().topLeft() - geometry().topLeft(), frame,
                                                 QWidget::DrawWindowBackground);
        view->paintBackground(&painter, QRect(view->viewport()->mapFrom(view, geometry().topLeft()), size()));
        return m_backdrop;
    }
    BackdropKey key;
    const bool keepable = backdropKey(&key);
    if (!keepable || !m_backdropKept || !(key == m_backdropKey) || m_backdrop.size() != size()) {
        renderBackdrop();
        m_backdropKept = keepable;
        m_backdropKey = key;
    }
    return m_backdrop;
}

void ScrollText::renderBackdrop()
{
    if (m_backdrop.size() != size())
        m_backdrop = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    if (m_backdrop.isNull())
        return;
    QWidget *p = parentWidget();
    m_backdrop.fill((p ? p : this)->palette().color(QPalette::Window));
    if (!p)
        return;
    const QRect area = geometry();
    QPainter painter(&m_backdrop);
    p->render(&painter, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    // The parent's children below the strip, in their stacking order.
    for (QObject *child : p->children()) {
        if (child == this)
            break;
        auto *below = qobject_cast<QWidget *>(child);
        if (!below || below->isWindow() || !below->isVisible())
            continue;
        const QRect overlap = below->geometry() & area;
        if (overlap.isEmpty())
            continue;
        below->render(&painter, overlap.topLeft() - area.topLeft(),
                      QRegion(overlap.translated(-below->pos())),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
}

void ScrollText::makeFadeMask()
{
    m_buffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_alphaChannel = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    if (m_alphaChannel.isNull())
        return;
    if (width() <= FadeWidth) {
        m_alphaChannel.fill(QColor(0, 0, 0, 255));
        return;
    }
    m_alphaChannel.fill(Qt::transparent);
    const int w = width();
    for (int x = 0; x < w; ++x) {
        const int d = qMin(x, w - 1 - x);
        const int alpha = d >= 63 ? 255 : 4 * (d + 1);
        const QRgb pixel = qPremultiply(qRgba(0, 0, 0, alpha));
        for (int y = 0; y < height(); ++y)
            reinterpret_cast<QRgb *>(m_alphaChannel.scanLine(y))[x] = pixel;
    }
}

void ScrollText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    makeFadeMask();
}

void ScrollText::updateWidgetGeometry()
{
    QWidget *p = parentWidget();
    if (!p)
        return;
    int hBar = 0;
    int vBar = 0;
    if (auto *view = qobject_cast<QGraphicsView *>(p)) {
        if (view->horizontalScrollBar()->isVisible())
            hBar = view->horizontalScrollBar()->height();
        if (view->verticalScrollBar()->isVisible())
            vBar = view->verticalScrollBar()->width();
    }
    const int h = height();
    setGeometry(
        QRect(QPoint(0, p->height() - hBar - h), QPoint(p->width() - 1 - vBar, p->height() - 1 - hBar)));
}

bool ScrollText::event(QEvent *event)
{
    if (event->type() == QEvent::ParentAboutToChange) {
        if (m_parent)
            m_parent->removeEventFilter(this);
        m_parent = nullptr;
    } else if (event->type() == QEvent::ParentChange) {
        watchParent(parentWidget());
    }
    return QWidget::event(event);
}

bool ScrollText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parent) {
        if (event->type() == QEvent::ChildAdded)
            raise();
        else if (event->type() == QEvent::Resize) {
            updateWidgetGeometry();
            makeFadeMask();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollText::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}
