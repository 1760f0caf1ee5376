#pragma once

class QGraphicsItem;
class QObject;
class QWidget;

// Every dialog, message box and window the client opens belongs to a window:
// the one its opener lies in (the main window, a popup page, a detached
// chart), or the main window when the opener is no widget or page item. Made
// with that window as its parent, Qt places it over that window, kept on the
// screen, and it goes with the window. One made without (centred on the
// screen by Qt, beside a smaller main window) is caught when it is shown: it
// is placed over the main window all the same, and the log names its class.
namespace DialogHost {

// The window of last resort; the application sets it once it has one, and
// from then on watches every dialog shown.
void setMainWindow(QWidget *window);
QWidget *mainWindow();

// The window a dialog opened by the opener belongs to: a widget's window, the
// window showing a page item's scene (also for a widget embedded in a page),
// else the main window, else the active window. Null when there is none.
QWidget *windowFor(const QObject *opener);
// The same for a page item that is no object.
QWidget *windowShowing(const QGraphicsItem *item);
// The parent for a dialog that the caller would give the parent (may be
// null): that widget, unless it lies embedded in a page's scene, else the
// window the opener belongs to.
QWidget *parentFor(QWidget *parent, const QObject *opener);
// Gives a dialog not shown yet and without a parent to the window the opener
// belongs to; it stays a window of its own.
void adopt(QWidget *dialog, const QObject *opener);

} // namespace DialogHost
