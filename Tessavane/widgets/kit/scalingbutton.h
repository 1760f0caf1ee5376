#pragma once

#include <QToolButton>

class QTimer;

// Menu button that finds the largest font that fits its text.
class ScalingButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ScalingButton(QWidget *parent = nullptr);

    int bestFitFontSize() const;
    void initTimer();

signals:
    void hoverEntered();

public slots:
    void resizeFont(int pixelSize);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QTimer *m_timer;
    bool m_inside = false;
};
