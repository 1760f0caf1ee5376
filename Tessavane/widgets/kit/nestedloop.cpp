#include "nestedloop.h"

#include "dialoghost.h"

#include "QorvexApi/slicing/workslicer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QList>
#include <QMenu>
#include <QRegularExpression>

#include <utility>

namespace NestedLoop {

namespace {

struct PendingTeardown
{
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void()> run;
};

// GUI thread only, like the loops themselves.
QList<Scope *> &runningScopes()
{
    static QList<Scope *> scopes;
    return scopes;
}

QList<PendingTeardown> &pendingTeardowns()
{
    static QList<PendingTeardown> pending;
    return pending;
}

bool flushQueued = false;

void runPending()
{
    flushQueued = false;
    // A loop started since the last one ended: its end queues the run again.
    if (!runningScopes().isEmpty())
        return;
    const QList<PendingTeardown> pending = std::exchange(pendingTeardowns(), {});
    for (const PendingTeardown &teardown : pending) {
        if (!teardown.hasContext || teardown.context)
            teardown.run();
    }
}

void queuePending()
{
    if (flushQueued || pendingTeardowns().isEmpty() || !QCoreApplication::instance())
        return;
    flushQueued = true;
    // From the event loop: the handler that ran the last loop may still use
    // its objects on its way back.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &runPending, Qt::QueuedConnection);
}

// A loop is not started for objects whose teardown waits already.
bool teardownWaiting()
{
    return !pendingTeardowns().isEmpty();
}

} // namespace

Scope::Scope(QWidget *loopWidget)
    : m_widget(loopWidget)
{
    runningScopes().append(this);
}

Scope::~Scope()
{
    runningScopes().removeOne(this);
    if (runningScopes().isEmpty())
        queuePending();
}

void Scope::end()
{
    m_ended = true;
    if (!m_widget)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(m_widget))
        dialog->reject();
    else
        m_widget->close();
}

int depth()
{
    return runningScopes().size();
}

bool tearingDown()
{
    return teardownWaiting();
}

void tearDown(QObject *context, std::function<void()> teardown)
{
    if (runningScopes().isEmpty() && !teardownWaiting()) {
        teardown();
        return;
    }
    pendingTeardowns().append({QPointer<QObject>(context), context != nullptr, std::move(teardown)});
    // Innermost first, so each loop ends inside the one that started it.
    const QList<Scope *> scopes = runningScopes();
    for (int i = scopes.size() - 1; i >= 0; --i)
        scopes.at(i)->end();
    if (scopes.isEmpty())
        queuePending();
}

std::optional<int> run(const QObject *owner, QWidget *loopWidget, const std::function<int()> &loop)
{
    if (teardownWaiting())
        return std::nullopt;
    const QPointer<const QObject> alive(owner);
    const Scope scope(loopWidget);
    const int result = loop();
    if ((owner && !alive) || scope.endedByTeardown())
        return std::nullopt;
    return result;
}

namespace {

// A step of sliced work (a received frame's handling) never lets the loop in:
// all it would run would count as that step and wait for it. A job's passes
// to let events in run nothing there and the job goes on in one piece; long
// jobs start after the step instead (TurnBudget::outsideSteps).
bool insideStep()
{
    return vorn::core::TurnBudget::current().inStep();
}

} // namespace

bool processEvents(const QObject *owner)
{
    if (insideStep())
        return !teardownWaiting();
    return run(owner, nullptr,
               [] {
                   QCoreApplication::processEvents();
                   return 0;
               })
        .has_value();
}

namespace {

// A loop no teardown ends nor refuses: teardowns asked for meanwhile wait for it.
bool runUnended(const QObject *owner, const std::function<void()> &loop)
{
    const QPointer<const QObject> alive(owner);
    {
        const Scope scope(nullptr);
        loop();
    }
    return !owner || alive;
}

} // namespace

bool yield(const QObject *owner)
{
    if (insideStep())
        return true;
    return runUnended(owner, [] { QCoreApplication::processEvents(); });
}

bool wait(const QObject *owner, QEventLoop &loop, QEventLoop::ProcessEventsFlags flags)
{
    return runUnended(owner, [&loop, flags] { loop.exec(flags); });
}

std::optional<int> exec(const QObject *owner, QDialog *dialog)
{
    if (!dialog)
        return std::nullopt;
    // Without a parent Qt would centre it on the screen, beside the window it is about.
    DialogHost::adopt(dialog, owner);
    return run(owner, dialog, [dialog] { return dialog->exec(); });
}

bool accepted(const QObject *owner, QDialog *dialog)
{
    return exec(owner, dialog).value_or(QDialog::Rejected) == QDialog::Accepted;
}

QAction *exec(const QObject *owner, QMenu *menu, const QPoint &globalPos)
{
    if (!menu)
        return nullptr;
    QAction *chosen = nullptr;
    const bool ran = run(owner, menu, [&] {
                         chosen = menu->exec(globalPos);
                         return 0;
                     }).has_value();
    return ran ? chosen : nullptr;
}

std::optional<QMessageBox::StandardButton> message(const QObject *owner, QMessageBox::Icon icon,
                                                   QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, DialogHost::parentFor(parent, owner));
    box.setDefaultButton(defaultButton);
    const std::optional<int> result = exec(owner, &box);
    if (!result)
        return std::nullopt;
    return static_cast<QMessageBox::StandardButton>(*result);
}

QString saveFileName(const QObject *owner, QWidget *parent, const QString &caption, const QString &folder,
                     const QString &filter)
{
    QFileDialog dialog(DialogHost::parentFor(parent, owner), caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets the chosen type's (its first
    // pattern's): "report" saved as an Excel file becomes report.xlsx.
    const auto takeSuffix = [&dialog](const QString &chosen) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("\\*\\.([A-Za-z0-9]+)")).match(chosen);
        dialog.setDefaultSuffix(match.hasMatch() ? match.captured(1) : QString());
    };
    takeSuffix(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, takeSuffix);
    if (!accepted(owner, &dialog))
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace NestedLoop
