#ifndef TV_TESTS_SUPPORT_PAINTEDAREA_H
#define TV_TESTS_SUPPORT_PAINTEDAREA_H

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRect>
#include <QWidget>

#include <functional>
#include <utility>

namespace tvtest {

// Counts the paints of a widget, adds up the area of the regions it is asked
// to paint, and calls back at each paint when given a callback.
class PaintedArea : public QObject
{
public:
    explicit PaintedArea(QWidget *widget, std::function<void()> onPaint = {})
        : m_onPaint(std::move(onPaint))
    {
        widget->installEventFilter(this);
    }
    qint64 area = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                area += qint64(r.width()) * r.height();
            if (m_onPaint)
                m_onPaint();
        }
        return false;
    }

private:
    std::function<void()> m_onPaint;
};

} // namespace tvtest

#endif
