/*
 * Keeps a widget above its siblings and in step with its parent by filtering the parent's events,
 * and paints a caption band for subclasses. attachToParent() installs the filter at construction
 * and again after a change of parent; eventFilter() then hands each new parent size to
 * parentResized(). No size is set at construction, so a subclass has to give itself its first one.
 */
#include "widgets/kit/overlaywidget.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

OverlayWidget::OverlayWidget(QWidget *parent)
    : QWidget(parent)
{
    attachToParent();
}

void OverlayWidget::attachToParent()
{
    if (!parent()) {
        return;
    }
    parent()->installEventFilter(this);
    raise();
}

bool OverlayWidget::eventFilter(QObject *object, QEvent *event)
{
    if (object == parent()) {
        if (event->type() == QEvent::Resize) {
            parentResized(static_cast<QResizeEvent *>(event)->size());
        } else if (event->type() == QEvent::ChildAdded) {
            // A child added later (a page view, say) must not cover the overlay.
            raise();
        }
    }
    return QWidget::eventFilter(object, event);
}

bool OverlayWidget::event(QEvent *event)
{
    // Sent while parent() is still the old one, so the filter can be taken off it; ParentChange
    // follows once the new one is set.
    if (event->type() == QEvent::ParentAboutToChange) {
        if (parent()) {
            parent()->removeEventFilter(this);
        }
    } else if (event->type() == QEvent::ParentChange) {
        attachToParent();
    }
    return QWidget::event(event);
}

void OverlayWidget::parentResized(const QSize &size)
{
    resize(size);
}

QFont OverlayWidget::bandFont(int pointSize)
{
    return QFont(QStringLiteral("arial,helvetica"), pointSize, QFont::Normal, false);
}

void OverlayWidget::paintBand(const QString &text, int pointSize, const QColor &textColor)
{
    // One line fits the 50-pixel band; a longer text (a reason under the
    // message) wraps within it, and the band grows to hold every line.
    const QFontMetrics metrics(bandFont(pointSize));
    const int margin = metrics.height() / 2;
    const QRect lines = metrics.boundingRect(QRect(0, 0, qMax(1, width() - 2 * margin), height()),
                                             Qt::AlignCenter | Qt::TextWordWrap, text);
    paintBand(text, pointSize, textColor, QRect(0, 0, width(), qMax(50, lines.height() + margin)), margin);
}

void OverlayWidget::paintBand(const QString &text, int pointSize, const QColor &textColor, const QRect &band,
                              int margin)
{
    QPainter painter(this);
    painter.fillRect(band, QColor(50, 50, 50, 128));
    painter.setPen(textColor);
    painter.setFont(bandFont(pointSize));
    painter.drawText(band.adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
}
