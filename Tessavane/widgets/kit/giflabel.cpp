/*
 * Plays an image through a QMovie set on the label and paints right-angled connector lines over
 * it. setGif() swaps the movie and addLine() only stores a line; paintEvent() works out the end
 * points anew, so a line follows its target whenever the label repaints.
 */
#include "widgets/kit/giflabel.h"

#include "widgets/kit/kitresources.h"

#include <QImage>
#include <QMovie>
#include <QPainter>

GifLabel::GifLabel(QWidget *parent)
    : QLabel(parent)
{
    initWidgetKitResources();
}

void GifLabel::setGif(const QString &path)
{
    // Read separately from the movie; an unreadable file gives a null image and so width 0.
    m_imageWidth = QImage(path).width();
    // The label owns one movie at a time: the replaced one is deleted, not leaked.
    QMovie *old = m_movie;
    m_movie = new QMovie(path, QByteArray(), this);
    setMovie(m_movie);
    m_movie->start();
    delete old;
}

void GifLabel::addLine(const QPoint &start, QWidget *target, const QColor &color, DrawDir direction)
{
    m_lines.append(LineDef{start, target, color, direction});
    update();
}

void GifLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (m_lines.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const LineDef &line : qAsConst(m_lines)) {
        // The QPointer turns null when its widget is destroyed; the entry then stays in the list
        // undrawn.
        if (!line.target) {
            continue;
        }
        // The target's centre in this label's coordinates, by way of the window: a centre at (300,
        // 120) with the label at (100, 50) gives (200, 70).
        const QPoint end =
            line.target->mapTo(window(), line.target->rect().center()) - mapTo(window(), QPoint());
        // From (10, 10) to (200, 70), HorizontalFirst bends at (200, 10), the other direction at
        // (10, 70).
        const QPoint elbow = line.direction == HorizontalFirst ? QPoint(end.x(), line.start.y())
                                                               : QPoint(line.start.x(), end.y());
        painter.setPen(line.color);
        const QPoint points[3] = {line.start, elbow, end};
        painter.drawPolyline(points, 3);
        painter.setBrush(line.color);
        painter.drawEllipse(QRect(line.start - QPoint(3, 3), QSize(6, 6)));
        painter.drawEllipse(QRect(end - QPoint(3, 3), QSize(6, 6)));
    }
}
