// The report: a failure with the seed, step and last actions, the end of a run and its figures.

#include "soak.h"

#include "ui_mainwindow.h"

#include "QorvexApi/slicing/workslicer.h"
#include "core/comm.h"
#include "core/coreapp.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>

// Prints what a soak run has to say and ends it, in one of two ways. A failure goes to stderr with
// the open popup or dialog, the connection state and a command that replays the journal, and the
// process exits there with status 1. A run that gets to its end first passes through finish(),
// which copies the heartbeat's figures, closes dialogs and asks the event loops to exit.
// tearDown() must come after those loops have returned: it destroys the window, stops the
// simulator and prints the totals through the shared stdout stream.
QTextStream &out()
{
    // Built at the first call and shared by all callers. QTextStream buffers its text, so a line
    // shows once Qt::endl or a flush sends it out.
    static QTextStream stream(stdout);
    return stream;
}

// Never returns, so callers need no return after it and tearDown() does not run. SIGUSR2 must have
// a handler by now: its default action would end the process before the child is killed.
void Soak::fail(const QString &why)
{
    m_heartbeat.reset();
    QString open;
    // A popup is named ahead of a modal dialog, as it can lie over one. With neither open the text
    // stays empty, and since it carries its own newline the message then has no blank line.
    if (QWidget *modal = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                           : QApplication::activeModalWidget())
        open =
            QStringLiteral("open: %1 \"%2\"\n").arg(modal->metaObject()->className(), modal->windowTitle());
    Comm *comm = Comm::instance();
    // The qPrintable pointers lead into temporaries that live until this call ends; kept in
    // variables they would dangle.
    std::fprintf(stderr, "\nsoak: FAILED: %s\n%sconnection %s, state %s\n%s\n%s\n", qPrintable(why),
                 qPrintable(open), comm ? qPrintable(comm->conStateEnum()) : "-",
                 qPrintable(CoreApp::instance()->appStateEnum()),
                 qPrintable(SoakJournal::instance().summary()), qPrintable(replayLines()));
    // Where the GUI thread is: the nesting of event loops shows.
    raise(SIGUSR2);
    // _exit flushes no stdio buffers, so anything stderr still holds has to go out here.
    std::fflush(stderr);
    m_finishing = true;
    // A child process outlives its parent's _exit, and no destructor runs to stop it.
    SoakJournal::killChild();
    ::_exit(1);
}

// Where the failure came in the schedule, and how to bring that step back: its
// journal, replayed, meets each step's state as this run met it.
QString Soak::replayLines() const
{
    QString text =
        QStringLiteral("soak: the last schedule step: %1").arg(SoakJournal::instance().lastSlotLine());
    // A negative m_replayParted means that no step has parted from the journal.
    if (replaying() && m_replayParted >= 0)
        text +=
            QStringLiteral("\nsoak: replay: step %1 was the first to meet another state than the journal's")
                .arg(m_replayParted);
    QString journal = SoakJournal::instance().filePath();
    if (journal.isEmpty())
        return text;
    // The run's own folder goes with it: its journal is kept in the working folder.
    if (journal.startsWith(m_home + QLatin1Char('/'))) {
        // Seed 7 gives soak-seed7.journal, so a later failure with the same seed replaces the kept
        // file.
        const QString kept =
            QDir::current().absoluteFilePath(QStringLiteral("soak-seed%1.journal").arg(m_options.seed));
        // QFile::copy refuses to overwrite, so an earlier copy has to go first. If the copy fails,
        // the text names the journal where it was written.
        QFile::remove(kept);
        if (QFile::copy(journal, kept))
            journal = kept;
    }
    // The same command, the journal read instead of written.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // The index moves on only when nothing was removed, because a removal brings the next argument
    // to the same place. With "--journal j --verbose" both first entries go and index 0 then holds
    // "--verbose". The qMin covers a flag that comes last without its value.
    for (int i = 0; i < arguments.size();) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--journal") || a == QLatin1String("--replay"))
            arguments.erase(arguments.begin() + i, arguments.begin() + qMin(i + 2, int(arguments.size())));
        else if (a.startsWith(QLatin1String("--journal=")) || a.startsWith(QLatin1String("--replay=")))
            arguments.removeAt(i);
        else
            ++i;
    }
    // Both strings go into one arg() call, which fills the places in a single pass: a "%2" inside
    // the arguments is left as it is.
    text += QStringLiteral("\nsoak: its steps replay with: soakrun %1 --replay %2")
                .arg(arguments.join(QLatin1Char(' ')), journal);
    return text;
}

// Needs the heartbeat alive and the event loop running. It only asks the loops to end; the window
// and the simulator are still there when it returns.
void Soak::finish()
{
    if (m_options.unplanted && plantNotesItsMeeting() && !m_plantMet)
        fail(QStringLiteral("the run without the planted %1 never met what its judgement judges: it "
                            "proves nothing")
                 .arg(m_options.plant.isEmpty() ? m_options.writeFault : m_options.plant));
    // Set before the waits below, which still deliver timers: the probes and their delayed steps
    // return when they see it.
    m_finishing = true;
    leaveTurnedAwayBlip(QStringLiteral("run ended before recovery"));
    // Copied now because tearDown() drops the heartbeat before it prints, and so that closing the
    // dialogs below does not count.
    m_longestGapMs = m_heartbeat->longestGapMs();
    m_longestHeldMs = m_heartbeat->longestHeldMs();
    m_longestLoadHeldMs = m_heartbeat->longestLoadHeldMs();
    m_stalls = m_heartbeat->stalls();
    m_tick.stop();
    m_monitor.stop();
    record(QStringLiteral("end of run"));
    // Open dialogs and menus go first, as an operator closing up.
    for (int i = 0; i < 20; ++i) {
        // Looked up afresh each round, since closing one may uncover or open another. Twenty
        // rounds of 50 ms bound this to about a second, after which the run ends with whatever is
        // still open.
        QWidget *modal = QApplication::activePopupWidget();
        if (!modal)
            modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        // Runs the event loop so that the closing takes effect before the next look.
        QTest::qWait(50);
    }
    // Every event loop ends, nested ones too; the window goes once the
    // stack has unwound (tearDown), never under a page build or dialog.
    QCoreApplication::exit(0);
}

// After the event loop: the window, the simulator, the figures.
// Failures end the process in fail(): reaching here is a pass.
void Soak::tearDown()
{
    // Read while the window still stands, so the figure at the end includes it.
    const qint64 rss = m_memory->residentNow();
    const QList<GuiHeartbeat::LongGap> gaps = m_heartbeat->longGaps();
    vorn::core::TurnBudget::current().setLongStepHandler(0, nullptr);
    m_heartbeat.reset();
    if (m_window) {
        // The action belongs to the window's ui, so the logout has to come before the reset.
        ui()->actionLog_out->trigger();
        m_window.reset();
    }
    m_sim.write("quit\n");
    // Also sends the buffered "quit", with no event loop left to do it, and gives up after ten
    // seconds.
    m_sim.waitForFinished(10000);
    SoakJournal::setChildPid(0);
    const vorn::core::TurnBudget::LongestStep step = vorn::core::TurnBudget::current().longestStep();
    out() << "soak: longest step of sliced GUI-thread work " << QString::number(step.cpuMs, 'f', 1)
          << " ms of CPU time (" << step.name << ")" << Qt::endl;
    // The long steps and gaps, each with the action before it: where to look first.
    for (int i = m_longSteps.size() - 1; i >= qMax(0, int(m_longSteps.size()) - 5); --i)
        out() << "soak: long step " << QString::number(m_longSteps.at(i).cpuMs, 'f', 1) << " ms ("
              << m_longSteps.at(i).name << ") after " << m_longSteps.at(i).before << Qt::endl;
    for (const GuiHeartbeat::LongGap &gap : gaps)
        out() << "soak: GUI thread held " << gap.heldMs << " ms (" << gap.wallMs << " ms in all"
              << (gap.loading ? ", a project loading" : "") << ") after " << gap.before
              << (gap.within.isEmpty() ? QString() : QStringLiteral(", in it ") + gap.within)
              << (gap.step.isEmpty() ? QString() : QStringLiteral(", held by a step of ") + gap.step)
              << Qt::endl;
    // Each half minute: its floor, or "-" where loads or held lists left too few samples; its
    // least and most (MiB).
    out() << "soak: heap by half minute (floor least-most MiB):";
    // Whole MiB by integer division: 5767168 bytes, 5.5 MiB, shows as 5. A negative floor stands
    // for none.
    for (const MemoryWatch::Span &span : m_memory->spans())
        out() << ' ' << (span.floor < 0 ? QStringLiteral("-") : QString::number(span.floor / (1024 * 1024)))
              << ' ' << span.least / (1024 * 1024) << '-' << span.most / (1024 * 1024) << ';';
    out() << " the floors' slope at the end " << QString::number(m_floorSlope, 'f', 2)
          << " MiB a minute, at most " << QString::number(m_floorSlopeMax, 'f', 2) << ", judged "
          << m_floorJudgements << " times" << Qt::endl;
    out() << "soak: heap while logged out, less Qt's pixmap cache (MiB at s):";
    // Each sample pairs milliseconds with bytes: 90000 and 209715200 print as 200@90.
    for (const auto &sample : qAsConst(m_loggedOutHeap))
        out() << ' ' << sample.second / (1024 * 1024) << '@' << sample.first / 1000;
    out() << "; slope at the end " << QString::number(m_heapSlope, 'f', 2) << " MiB a minute, at most "
          << QString::number(m_heapSlopeMax, 'f', 2) << " (bound " << m_options.heapSlopeMbPerMin
          << "), judged " << m_loggedOutHeapJudgements << " times" << Qt::endl;
    // The longest gap and held times are the copies finish() took. Seconds and MiB are cut, not
    // rounded: 59999 ms shows as 59 s.
    out() << "soak: passed: " << SoakJournal::instance().step() << " steps (" << m_faults
          << " server faults) in " << m_clock.elapsed() / 1000 << " s; longest GUI gap " << m_longestGapMs
          << " ms (" << m_longestHeldMs << " ms not waiting for a CPU; " << m_longestLoadHeldMs
          << " ms while a project loaded; " << m_stalls << " stalls over 2 s), longest poll wait "
          << m_longestPollWaitMs << " ms; resident memory after warm-up " << m_baselineRss / (1024 * 1024)
          << " MiB, peak " << m_memory->peakResident() / (1024 * 1024) << " MiB, at the end "
          << rss / (1024 * 1024) << " MiB; widgets while logged out " << m_widgetBase << " at first, at most "
          << m_widgetPeak << " (" << m_widgetCounts << " counts), open files " << m_filesBase
          << " at first, at most " << m_filesPeak << ", threads " << m_threadsBase << " at first, at most "
          << m_threadsPeak << "; exports checked " << m_exportsChecked << " (" << m_exportsWritten
          << " files); alarm list compared with the server's " << m_alarmComparisons
          << " times; alarm sound against the server's list " << m_alarmSoundComparisons
          << " times; page texts with the server's values " << m_textComparisons
          << " times; longest stretch comparing neither " << m_longestUncomparedMs / 1000 << " s (from "
          << m_longestUncomparedFrom / 1000 << " s); tags the server leaves unanswered "
          << m_unansweredComparisons << " times after " << m_projectSwitches
          << " project switches; live charts against their windows " << m_chartComparisons
          << " times (server clock " << clockOffsetSeconds() << " s off); "
          << "Reports table answers against their queries " << m_answerOrderChecks << " times; "
          << "broken downloads followed by a clean one " << m_downloadProbesJudged << " judged, "
          << m_downloadProbesUnjudged << " disturbed; windows open at a leave closed in time "
          << m_outlivingClosed << "; popups open under a leave " << m_popupsUnderLeave
          << "; alarm list views against their tables " << m_alarmViewComparisons << " times ("
          << m_alarmProbes
          << " sorted and filtered through a storm or flood); live charts detached and closed "
          << "before their answer " << m_detachProbes << "; writes that reached the server "
          << m_writesReached << ", refused and told " << m_writesRefusedTold
          << ", refused before the session's server acknowledged a write under its number "
          << m_writesRefusedUntold << ", lost in a link blip and told " << m_writesLostTold << ", "
          << m_writesBlipJudged << " of them through a link blip; " << turnedAwayFigures() << "; "
          << "pages against the rights in force " << m_rightsJudged << " times (" << m_grantsUnderScreens
          << " rights changed under open screens); unattended stations back " << m_unattendedJudged
          << "; second stations " << m_stationsJudged << "; client restarts judged " << m_restartsJudged
          << " (their "
          << "reopened pages " << m_reopenedPagesJudged << ")" << Qt::endl;
    // Set once the figures are out; a run that ends in fail() never gets here.
    s_runEnded = true;
}
