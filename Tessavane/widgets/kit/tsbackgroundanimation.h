#pragma once

#include "widgets/kit/tsmovie.h"

#include <QPointer>
#include <QString>

class QPaintEvent;
class QWidget;

// Mix-in that paints a busy indicator centred over a host widget while a request runs. The
// host's paint handler calls paintAnimation().
class TsBackgroundAnimation
{
public:
    explicit TsBackgroundAnimation(QWidget *host);
    virtual ~TsBackgroundAnimation();
    TsBackgroundAnimation(const TsBackgroundAnimation &) = delete;
    TsBackgroundAnimation &operator=(const TsBackgroundAnimation &) = delete;

    void setAnimation(const QString &fileName);
    void showAndStartAnimation();
    void stopAndHideAnimation();
    void paintAnimation(QPaintEvent *event);

    void startAnimation();
    void stopAnimation();
    void showAnimation();
    void hideAnimation();

    bool isAnimationVisible() const { return m_visible; }
    TsMovie *animationMovie() const { return m_movie; }
    // Top-left corner of a frame of the given size, centred on the host.
    QPoint framePosition(const QSize &frameSize) const;

private:
    QWidget *m_host;
    bool m_visible = false;
    QPointer<TsMovie> m_movie;
};
