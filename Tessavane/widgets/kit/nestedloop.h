#pragma once

#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

// Nested event loops (dialogs, menus, message boxes) started from page items,
// the alarm views and the report window. While one runs, the timers and the
// server go on, and they may unload the very objects whose handler waits in
// the loop. Two rules make that harmless:
// - teardowns of those objects go through tearDown(): while a loop runs, the
//   loops are ended (as if cancelled) and the teardown waits until the last
//   one has returned and control is back in the event loop;
// - the loops are run through the functions below, which give a result only
//   when the owner of the handler still exists and no teardown ended the loop.
namespace NestedLoop {

// Counts as a running nested loop from construction to destruction; a
// teardown ends the loop by closing the widget that runs it.
class Scope
{
public:
    explicit Scope(QWidget *loopWidget);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    // A teardown closed the loop's widget: what it returned means nothing.
    bool endedByTeardown() const { return m_ended; }
    void end();

private:
    QPointer<QWidget> m_widget;
    bool m_ended = false;
};

// How many guarded loops run now.
int depth();
// Whether a teardown waits for the running loops: a loop that returned
// without a result while one waits was ended by it.
bool tearingDown();
// Runs the teardown at once when no guarded loop runs. Otherwise ends every
// running loop and runs it once the last has returned, from the event loop;
// it is dropped when the context is gone by then.
void tearDown(QObject *context, std::function<void()> teardown);

// Runs a nested loop of the widget (the loop returns its result) for a
// handler of the owner: the result, or nothing when the owner is gone or a
// teardown ended the loop. Nothing runs while a teardown waits. Without a
// widget the loop cannot be ended early; the teardown still waits for it.
std::optional<int> run(const QObject *owner, QWidget *loopWidget, const std::function<int()> &loop);
// QCoreApplication::processEvents() for a handler of the owner: false when
// the owner is gone or a teardown waits for it. Inside a step of sliced work
// (TurnBudget) it, and yield(), run nothing: no step lets the loop in.
bool processEvents(const QObject *owner);
// QCoreApplication::processEvents() in the middle of a long job of the owner
// (a page build): counted as a nested loop, so a teardown asked for meanwhile
// waits until it has returned instead of running under the job. Unlike
// processEvents() it runs while a teardown waits and no teardown ends it:
// false only when the owner is gone.
bool yield(const QObject *owner);
// QEventLoop::exec() while the owner waits for a job that ends the loop (a
// worker thread, a keychain query): counted as a nested loop like yield(),
// and like it run even while a teardown waits, since the job must be seen to
// its end. False only when the owner is gone.
bool wait(const QObject *owner, QEventLoop &loop,
          QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
// QDialog::exec() for a handler of the owner: the dialog's result, or nothing
// when the owner is gone or a teardown ended the dialog. A dialog without a
// parent is given the window the owner belongs to (DialogHost).
std::optional<int> exec(const QObject *owner, QDialog *dialog);
// True only when the dialog was accepted and its owner still exists.
bool accepted(const QObject *owner, QDialog *dialog);
// QMenu::exec() at a global position: the chosen action, or null when none
// was chosen, the owner is gone or a teardown closed the menu.
QAction *exec(const QObject *owner, QMenu *menu, const QPoint &globalPos);
// A message box with the given buttons: the button pressed, or nothing as above.
// Without a parent it goes over the window the owner belongs to, as does the
// save-file dialog below.
std::optional<QMessageBox::StandardButton>
message(const QObject *owner, QMessageBox::Icon icon, QWidget *parent, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// A save-file dialog: the chosen file name, or an empty one as above.
QString saveFileName(const QObject *owner, QWidget *parent, const QString &caption, const QString &folder,
                     const QString &filter);

} // namespace NestedLoop
