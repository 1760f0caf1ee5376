/*
 * Finds the window a dialog should belong to and keeps parentless dialogs over the main window.
 * windowFor climbs from an opener through its QObject parents to a widget or a page item, and
 * sceneWindow leads from an item to the window of the view showing it. The other lookups build on
 * these two and end in lastResort. Separately, setMainWindow installs one application-wide Guard
 * that moves a dialog shown without a parent.
 */
#include "widgets/kit/dialoghost.h"

#include "widgets/kit/screenfit.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QScreen>

namespace DialogHost {

namespace {

QPointer<QWidget> &mainWindowRef()
{
    // The QPointer turns null when the window is destroyed, so later lookups fall through to the
    // active window.
    static QPointer<QWidget> window;
    return window;
}

QWidget *lastResort()
{
    if (QWidget *window = mainWindowRef())
        return window;
    return QApplication::activeWindow();
}

QWidget *sceneWindow(const QGraphicsItem *item)
{
    const QGraphicsScene *scene = item ? item->scene() : nullptr;
    if (!scene || scene->views().isEmpty())
        return nullptr;
    // Goes back through windowFor because the view may itself be embedded in another scene; the
    // search then continues outwards.
    return windowFor(scene->views().constFirst());
}

// Catches a dialog shown without a parent before Qt centres it on the screen.
class Guard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An application filter sees Show before the dialog's own handler, where QDialog picks its
        // position; move() sets WA_Moved, so QDialog keeps the place chosen here.
        if (event->type() == QEvent::Show && watched->isWidgetType())
            placeOrphan(static_cast<QWidget *>(watched));
        return false;
    }

private:
    static void placeOrphan(QWidget *widget)
    {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (!dialog || dialog->parentWidget() || dialog->testAttribute(Qt::WA_Moved))
            return;
        QWidget *window = mainWindowRef();
        if (!window || window == dialog || !window->isVisible())
            return;
        qWarning("%s opened without the window it belongs to: placed over the main window",
                 dialog->metaObject()->className());
        // Not shown yet, the dialog has no frame: it gets one like the window's.
        QRect frame(QPoint(), dialog->size() + window->frameGeometry().size() - window->size());
        // With a window of 800x600 inside a frame of 816x639, a 400x300 dialog is centred as
        // 416x339.
        frame.moveCenter(window->frameGeometry().center());
        if (QScreen *screen = window->screen())
            frame = fittedToScreen(frame, screen->availableGeometry());
        dialog->move(frame.topLeft());
    }
};

} // namespace

void setMainWindow(QWidget *window)
{
    mainWindowRef() = window;
    static Guard *guard = nullptr;
    // A second call only replaces the window; a second filter would handle each Show twice.
    if (!guard && qApp) {
        guard = new Guard(qApp);
        qApp->installEventFilter(guard);
    }
}

QWidget *mainWindow()
{
    return mainWindowRef();
}

QWidget *windowFor(const QObject *opener)
{
    for (const QObject *o = opener; o; o = o->parent()) {
        if (o->isWidgetType()) {
            QWidget *window = static_cast<const QWidget *>(o)->window();
            // A widget shown in a page's scene: its window is the one showing the scene.
            if (QGraphicsProxyWidget *proxy = window->graphicsProxyWidget()) {
                if (QWidget *shown = sceneWindow(proxy))
                    return shown;
                // The embedded widget's own window is no window on the desktop, so it is not
                // returned even when no view shows its scene.
                return lastResort();
            }
            return window;
        }
        // A graphics object is both QObject and QGraphicsItem, hence the cross cast. An item
        // without a view does not end the climb.
        if (const auto *item = dynamic_cast<const QGraphicsItem *>(o)) {
            if (QWidget *shown = sceneWindow(item))
                return shown;
        }
    }
    return lastResort();
}

QWidget *windowShowing(const QGraphicsItem *item)
{
    if (QWidget *shown = sceneWindow(item))
        return shown;
    return lastResort();
}

QWidget *parentFor(QWidget *parent, const QObject *opener)
{
    if (parent && !parent->window()->graphicsProxyWidget())
        return parent;
    // An embedded parent becomes the start of the search itself; the opener counts only when
    // parent is null.
    return windowFor(parent ? parent : opener);
}

void adopt(QWidget *dialog, const QObject *opener)
{
    // Reparenting hides a widget, so one already visible is left alone.
    if (!dialog || dialog->parentWidget() || dialog->isVisible())
        return;
    QWidget *window = windowFor(opener);
    if (!window || window == dialog)
        return;
    Qt::WindowFlags flags = dialog->windowFlags();
    // With a parent and the plain Qt::Widget type it would become a child drawn inside the window.
    if ((flags & Qt::WindowType_Mask) == Qt::Widget)
        flags |= Qt::Window;
    dialog->setParent(window, flags);
}

} // namespace DialogHost
