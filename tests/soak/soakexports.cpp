// Exports, checked: every file the client says it wrote is there, whole and well formed for its
// format, with the rows the list showed; an export that wrote nothing said so.

#include "soak.h"

#include "reports/engine/reportproxymodel.h"
#include "widgets/kit/fancytabwidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>

// The alarm and event logs of the Reports tab, exported.
void Soak::reportExport()
{
    if (store()->reportsTabIndex() < 0)
        return;
    // The alarm and event logs, and the results of a tag query.
    static const char *const names[] = {"alarmLogs_csv", "alarmLogs_xls", "alarmLogs_xml", "alarmLogs_html",
                                        "eventLogs_csv", "eventLogs_xls", "eventLogs_xml", "eventLogs_html",
                                        "period_csv",    "period_excell", "period_xml",    "period_html"};
    const QString name = QStringLiteral("toolButton_export_filter_") +
                         QLatin1String(names[pick(int(sizeof names / sizeof *names))]);
    record(QStringLiteral("reports: export ") + name);
    // The button sits on its log's page: unless it is shown, that page is
    // opened first (a tag query run), and the export asked for once it
    // has slid in, whether its answer has come or not.
    int delay = 0;
    const auto *shown = reportChild<QAbstractButton>(qPrintable(name));
    if (!shown || !shown->isVisible() ||
        m_window->tabWidget()->currentIndex() != store()->reportsTabIndex()) {
        reports(name.contains(QLatin1String("eventLogs"))   ? 3
                : name.contains(QLatin1String("alarmLogs")) ? 2
                                                            : pick(2));
        delay = between(600, 2500);
    }
    QTimer::singleShot(delay, this, [this, name] {
        if (!store() || store()->reportsTabIndex() < 0 || !running() || QApplication::activeModalWidget() ||
            QApplication::activePopupWidget())
            return;
        showTab(store()->reportsTabIndex());
        if (auto *button = reportChild<QAbstractButton>(qPrintable(name));
            button && button->isVisible() && button->isEnabled()) {
            forgetTouch();
            armExport(name, reportResultView(name));
            button->click();
        }
    });
}

ExportCheck::Format Soak::exportFormatOf(const QString &button)
{
    if (button.endsWith(QLatin1String("csv")))
        return ExportCheck::Format::Csv;
    if (button.endsWith(QLatin1String("xml")))
        return ExportCheck::Format::Xml;
    if (button.endsWith(QLatin1String("html")))
        return ExportCheck::Format::Html;
    return ExportCheck::Format::Xlsx;
}

// The list of the Reports tab whose rows an export button writes.
QAbstractItemView *Soak::reportResultView(const QString &button) const
{
    const char *view = button.contains(QLatin1String("eventLogs"))   ? "treeView_eventLogs"
                       : button.contains(QLatin1String("alarmLogs")) ? "treeView_alarmHistory"
                                                                     : "tableView_tagPeriodFilter";
    return reportChild<QAbstractItemView>(view);
}

void Soak::armExport(const QString &button, QAbstractItemView *view)
{
    m_armedExport.armed = true;
    m_armedExport.format = exportFormatOf(button);
    m_armedExport.source = button;
    m_armedExport.view = view;
}

void Soak::exportFileChosen(const ArmedExport &armed, QFileDialog *dialog, const QString &path, bool left,
                            bool cancel)
{
    if (!armed.armed)
        return;
    PendingExport pending;
    pending.what = armed;
    pending.path = path;
    pending.dialog = dialog;
    pending.chosenAt = m_clock.elapsed();
    pending.left = left;
    pending.cancelWish = cancel;
    pending.changed = std::make_shared<bool>(false);
    if (QAbstractItemModel *model = armed.view ? armed.view->model() : nullptr) {
        // A report view showing a run's "no answer" text in place of a result: its
        // exports still write the last answer that arrived, which nothing on screen
        // shows, so there are no shown rows to hold the file to.
        const bool reportMessage = armed.source.startsWith(QLatin1String("toolButton_export_filter_")) &&
                                   !model->inherits("ReportProxyModel");
        pending.rowsShown = reportMessage ? -1 : model->rowCount();
        const std::shared_ptr<bool> changed = pending.changed;
        const auto mark = [changed] {
            *changed = true;
        };
        pending.watches << connect(model, &QAbstractItemModel::rowsInserted, this, mark)
                        << connect(model, &QAbstractItemModel::rowsRemoved, this, mark)
                        << connect(model, &QAbstractItemModel::modelReset, this, mark)
                        << connect(model, &QAbstractItemModel::layoutChanged, this, mark)
                        << connect(model, &QObject::destroyed, this, mark);
        // The view showing another list meanwhile changes what it showed too.
        if (armed.view)
            pending.watches << connect(armed.view, &QObject::destroyed, this, mark);
    }
    m_pendingExports.append(pending);
}

// A log out, another profile or a new project version tears down the
// lists an export may still be writing: it then ends as cancelled.
void Soak::noteLeaveDuringExports(const QString &action)
{
    if (!exportWindowShown())
        return;
    static const char *const leaves[] = {"log out", "profile", "server: bump-version"};
    for (const char *leave : leaves) {
        if (action.startsWith(QLatin1String(leave))) {
            for (PendingExport &pending : m_pendingExports)
                pending.left = true;
        }
    }
}

bool Soak::exportWindowShown()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("ExportProgressDialog") && w->isVisible())
            return true;
    }
    return false;
}

QString Soak::dialogText(QWidget *dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        return box->text();
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(QLatin1Char(' '));
}

// A dialog that opens while exports are pending tells their outcome; one
// that names a file it saved is held to that file.
void Soak::noteExportMessage(QWidget *modal)
{
    if (qobject_cast<QFileDialog *>(modal) || qobject_cast<QMenu *>(modal))
        return;
    // An export with nothing to export says so in place of asking for a file: the
    // next file dialog is not its.
    m_armedExport = ArmedExport();
    for (PendingExport &pending : m_pendingExports) {
        if (!pending.dialog)
            pending.told = true;
    }
    static const QRegularExpression savedInto(QStringLiteral("saved into (\\S+\\.xlsx)"));
    const QRegularExpressionMatch m = savedInto.match(dialogText(modal));
    if (!m.hasMatch())
        return;
    const QString path = m.captured(1);
    if (path == std::exchange(m_lastSavedInto, path))
        return;
    const ExportCheck::Verdict verdict = ExportCheck::checkFile(path, ExportCheck::Format::Xlsx);
    ++m_exportsChecked;
    if (!verdict.ok)
        fail(QStringLiteral("the client says it saved %1, but the file %2").arg(path, verdict.why));
}

// Judges each export once it has ended: no export window left, its
// message (if any) up.
void Soak::checkExports(qint64 now)
{
    if (m_pendingExports.isEmpty())
        return;
    bool running = false;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("ExportProgressDialog") && w->isVisible()) {
            running = true;
            for (PendingExport &pending : m_pendingExports) {
                if (!pending.cancelWish || pending.cancelled)
                    continue;
                if (auto *cancel = w->findChild<QAbstractButton *>(QStringLiteral("pushButton_cancel"))) {
                    record(QStringLiteral("export: Cancel"));
                    pending.cancelled = true;
                    cancel->click();
                }
            }
        }
    }
    if (running)
        return;
    if (QWidget *modal = QApplication::activeModalWidget())
        noteExportMessage(modal);
    for (int i = 0; i < m_pendingExports.size();) {
        PendingExport &pending = m_pendingExports[i];
        if (pending.dialog) {
            ++i;
            continue;
        }
        // The export has run by the next pass: it writes in one go, or
        // shows its progress window, or its message waits for an answer.
        if (pending.dialogGoneAt < 0)
            pending.dialogGoneAt = now;
        if (now - pending.dialogGoneAt < 200) {
            ++i;
            continue;
        }
        for (const QMetaObject::Connection &c : qAsConst(pending.watches))
            disconnect(c);
        judgeExport(pending);
        m_pendingExports.removeAt(i);
    }
}

bool Soak::fileHolds(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == text;
}

void Soak::judgeExport(const PendingExport &pending)
{
    const QString what =
        QStringLiteral("%1 export (%2) to %3")
            .arg(ExportCheck::formatName(pending.what.format), pending.what.source, pending.path);
    ++m_exportsChecked;
    if (!QFileInfo::exists(pending.path)) {
        // Cancelled by the operator, or the tab left under it: nothing to
        // tell. Else a failure must say so.
        // The list whose export it was gone (a log out, a new project) ends
        // it unwritten, with no one left to tell.
        if (pending.told || pending.cancelled || pending.left || !pending.what.view) {
            if (m_options.verbose)
                out() << "soak: " << what << ": no file, " << (pending.told ? "told" : "cancelled or left")
                      << Qt::endl;
            return;
        }
        fail(what + QStringLiteral(": no file written and no message"));
    }
    // The alarm-log HTML and XML exports with no alarm answer at hand (none
    // yet, or a tag or event answer replaced it) write the file saying so.
    if (pending.what.source.contains(QLatin1String("alarmLogs_")) &&
        (pending.what.format == ExportCheck::Format::Html ||
         pending.what.format == ExportCheck::Format::Xml) &&
        fileHolds(pending.path, "Report Generation Failure")) {
        if (m_options.verbose)
            out() << "soak: " << what << ": no alarm answer at hand, the file says so" << Qt::endl;
        return;
    }
    const ExportCheck::Verdict verdict = ExportCheck::checkFile(pending.path, pending.what.format);
    if (!verdict.ok)
        fail(what + QStringLiteral(": broken file: ") + verdict.why);
    ++m_exportsWritten;
    const bool changed = *pending.changed;
    if (verdict.blankRows > 0)
        fail(what + QStringLiteral(": %1 of its %2 rows are blank%3")
                        .arg(verdict.blankRows)
                        .arg(verdict.dataRows)
                        .arg(changed ? QStringLiteral(" (the list changed during the export)") : QString()));
    if (!changed && pending.rowsShown >= 0 && verdict.dataRows != pending.rowsShown)
        fail(what + QStringLiteral(": %1 rows written, the list showed %2")
                        .arg(verdict.dataRows)
                        .arg(pending.rowsShown));
    if (m_options.verbose)
        out() << "soak: " << what << ": " << verdict.dataRows << " rows, well formed" << Qt::endl;
}
