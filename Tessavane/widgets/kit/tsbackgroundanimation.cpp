#include "widgets/kit/tsbackgroundanimation.h"

#include "widgets/kit/kitresources.h"
#include "widgets/kit/tsmovie.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

TsBackgroundAnimation::TsBackgroundAnimation(QWidget *host)
    : m_host(host)
{
    initWidgetKitResources();
}

TsBackgroundAnimation::~TsBackgroundAnimation()
{
    // The host may already have deleted the movie with its children; the guard knows.
    delete m_movie.data();
}

void TsBackgroundAnimation::setAnimation(const QString &fileName)
{
    // One movie per host at a time: the replaced one is deleted, not leaked.
    delete m_movie.data();
    m_movie = new TsMovie(fileName, m_host);
    // A frame repaints the frame's place, not the host under it (a whole
    // trend plot or page view, some 30 times a second while a request runs).
    QObject::connect(m_movie.data(), qOverload<>(&TsMovie::frameChanged), m_host, [this] {
        if (m_movie)
            m_host->repaint(
                QRect(framePosition(m_movie->currentPixmap().size()), m_movie->currentPixmap().size()));
    });
    m_visible = true;
    m_movie->start();
}

void TsBackgroundAnimation::showAndStartAnimation()
{
    m_visible = true;
    // Painted at once even without a picture: a page view about to be built
    // shows its own empty page then, not the page shown before it.
    m_host->repaint();
    if (m_movie) {
        m_movie->start();
    }
}

void TsBackgroundAnimation::stopAndHideAnimation()
{
    if (m_movie) {
        m_movie->stop();
    }
    m_visible = false;
    m_host->repaint();
}

void TsBackgroundAnimation::startAnimation()
{
    m_visible = true;
    if (m_movie) {
        m_movie->start();
    }
}

void TsBackgroundAnimation::stopAnimation()
{
    if (m_movie) {
        m_movie->stop();
    }
}

void TsBackgroundAnimation::showAnimation()
{
    m_visible = true;
    m_host->repaint();
}

void TsBackgroundAnimation::hideAnimation()
{
    m_visible = false;
    m_host->repaint();
}

QPoint TsBackgroundAnimation::framePosition(const QSize &frameSize) const
{
    return QPoint((m_host->width() - 1) / 2 - (frameSize.width() - 1) / 2,
                  (m_host->height() - 1) / 2 - (frameSize.height() - 1) / 2);
}

void TsBackgroundAnimation::paintAnimation(QPaintEvent *event)
{
    if (!m_visible || !m_movie) {
        return;
    }
    const QPixmap frame = m_movie->currentPixmap();
    const QRect target(framePosition(frame.size()), frame.size());
    if (target.intersects(event->rect())) {
        QPainter painter(m_host);
        painter.drawPixmap(target.topLeft(), frame);
    }
}
