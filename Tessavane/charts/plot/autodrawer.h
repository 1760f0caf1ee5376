#pragma once

#include <QWidget>

class QPropertyAnimation;

// A button panel over a plot that slides in and out: kind 0 opens downwards
// from zero height (top bar), kind 1 sideways from zero width (zoom bar).
class AutoDrawer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SlideMs = 250;
    enum Kind
    {
        OpensDown = 0,
        OpensSideways = 1,
    };

    AutoDrawer(int kind, QWidget *parent);

    int kind() const { return m_kind; }
    bool isAnimating() const;
    void slideIn();
    void slideOut();

private:
    QRect collapsed(const QRect &full) const;

    QPropertyAnimation *m_animation;
    int m_kind;
    bool m_closing = false;
};
