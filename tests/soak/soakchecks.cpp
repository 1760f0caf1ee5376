// The checks against the server: tag polling, alarm lists, page texts, charts and query answers,
// judged by monitor() four times a second.

#include "soak.h"

#include "alarmviewcheck.h"

#include "QorvexApi/slicing/workslicer.h"
#include "alarms/activealarmmodelmanager.h"
#include "alarms/activealarmmodelrunner.h"
#include "alarms/activealarmtable.h"
#include "alarms/alarmhandler.h"
#include "alarms/alarmplayer.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/projectsettings.h"
#include "core/tagvaluetable.h"
#include "pages/scadaengine.h"
#include "projectfiles/tagdatabase/filedatatree.h"
#include "projectfiles/tagdatabase/tgchfileprocessor.h"
#include "reports/engine/reportproxymodel.h"

#include <QRegularExpression>
#ifdef SOAK_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

#include <cstring>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

// The names the project in the folder gives the tags asked for.
QStringList Soak::tagNamesIn(const QString &dir, const QList<int> &ids)
{
    QStringList names;
    const QStringList files = Soak::servedFiles(dir);
    if (files.size() < 2)
        return names;
    const std::unique_ptr<FileDataTree> tree(
        TgchFileProcessor::loadFileData(dir + QLatin1Char('/') + files.at(1)));
    if (!tree)
        return names;
    for (const pEtiketDef_t *tag : tree->tags) {
        if (ids.contains(tag->Id) && !names.contains(tag->Name))
            names << tag->Name;
    }
    return names;
}

// A tag query run on the Reports table: every answer the table shows
// from now on, until the next such run, is of the tags asked for.
void Soak::armAskedTable()
{
    auto *reports = qobject_cast<ReportWidget *>(store() ? store()->reportsTabWidget() : nullptr);
    auto *table = reportChild<QAbstractItemView>("tableView_tagPeriodFilter");
    if (!reports || !table || !reports->isQueryPending())
        return;
    const ReportQueryData query = reports->latestTagQuery();
    if (query.contentType != 0 || query.tagfilter.ftip != 0 || query.tagfilter.itemIdList.isEmpty())
        return;
    m_askedTable = AskedTable{reports, table, table->model(), query.tagfilter.itemIdList};
    m_askedTable.servedDirs << m_servedDir;
}

// The server names each tag of an answer by the project it serves when it
// answers, which a switch of projects puts ahead of the client's until the
// client has loaded the new one: every project served while a query waits
// may name its rows.
void Soak::noteServedDirForQuery()
{
    if (m_askedTable.reports && !m_askedTable.servedDirs.contains(m_servedDir))
        m_askedTable.servedDirs << m_servedDir;
}

// An answer overtaken by a newer one's (a query asked again before its
// answer came, a server that answers out of order) never takes the
// newer one's place.
void Soak::checkAskedTable()
{
    AskedTable &asked = m_askedTable;
    if (!asked.reports || !asked.table) {
        asked = AskedTable();
        return;
    }
    QAbstractItemModel *model = asked.table->model();
    if (asked.reports->isQueryPending() || model == asked.shown)
        return;
    asked.shown = model;
    auto *proxy = qobject_cast<ReportProxyModel *>(model);
    if (!proxy)
        return;
    // The answer names each row's tag in its "Tag" column.
    const int column = proxy->headerNames().indexOf(QStringLiteral("Tag"));
    if (column < 0)
        return;
    // A tag is known by its id: its name may be the client's project's or
    // that of a project the server served while the query waited.
    QStringList names;
    for (const pEtiketDef_t &tag : CoreApp::instance()->tags()) {
        if (asked.tags.contains(tag.Id))
            names << tag.Name;
    }
    noteServedDirForQuery();
    for (const QString &dir : qAsConst(asked.servedDirs)) {
        for (const QString &name : tagNamesIn(dir, asked.tags)) {
            if (!names.contains(name))
                names << name;
        }
    }
    const qint64 now = m_clock.elapsed();
    for (int row = 0; row < qMin(proxy->rowCount(), 500); ++row) {
        const QString tag = proxy->index(row, column).data().toString();
        if (names.contains(tag))
            continue;
        // The simulator's word of a switch may come a moment after its answer: looked at again.
        if (asked.unknownSince < 0)
            asked.unknownSince = now;
        if (now - asked.unknownSince < ServedWordMs) {
            asked.shown = nullptr;
            return;
        }
        fail(QStringLiteral("the Reports table shows tag \"%1\" after a query of the tags %2 (%3): an "
                            "older answer stands for the newer")
                 .arg(tag, textsOf(asked.tags), names.join(QLatin1Char(','))));
    }
    asked.unknownSince = -1;
    ++m_answerOrderChecks;
}

QString Soak::textsOf(const QList<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

// The back history's last entry is the page shown: a back step that
// showed nothing (a page of an earlier project) would leave them apart,
// and its flag would keep the next page out of the history.
void Soak::checkBackHistory(qint64 now)
{
    pWindowListItem_t *shown = running() ? store()->currentTabWindow() : nullptr;
    const QList<int> history = store() ? store()->backHistory() : QList<int>();
    const bool apart = shown && !history.isEmpty() && history.last() != shown->pageId;
    if (lastedOver(apart, now, &m_backApartSince, 3000))
        fail(QStringLiteral("page %1 is shown, but the back history ends with %2")
                 .arg(shown->pageId)
                 .arg(history.last()));
}

// The watchers.

void Soak::noteLongStep(double cpuMs, const char *name)
{
    // The run is closing up (its window's teardown is no step of the run).
    if (m_finishing || !m_heartbeat)
        return;
    // No step lets the event loop in, so no action was recorded in it: the last one came
    // before it began.
    const QString before = SoakJournal::instance().lastAction();
    // Holds and a passing run's figures name steps of 20 ms or more (a lower --step-ms
    // hears of shorter ones too, only to judge them).
    if (cpuMs >= LongStepMs) {
        m_heartbeat->noteStep(cpuMs, name);
        if (cpuMs > m_longSteps.value(m_longSteps.size() - 1).cpuMs + 1.0)
            m_longSteps.append({cpuMs, QLatin1String(name), before});
    }
    if (cpuMs > m_options.stepLimitMs)
        fail(QStringLiteral("one step of sliced GUI-thread work (%1) took %2 ms of CPU time (limit %3 ms), "
                            "after %4")
                 .arg(QLatin1String(name))
                 .arg(cpuMs, 0, 'f', 1)
                 .arg(m_options.stepLimitMs)
                 .arg(before));
}

void Soak::monitor()
{
    const qint64 now = m_clock.elapsed();
    // While the GUI thread does not turn (held by the client, or by a
    // busy machine) the polling clock stands still: the heartbeat judges
    // that time.
    const qint64 excess = m_lastMonitorTick > 0 ? now - m_lastMonitorTick - 500 : 0;
    m_lastMonitorTick = now;
    if (m_restart)
        checkRestart(now);
    if (m_station)
        checkStation(now);
    if (excess > 0) {
        for (qint64 *since : {&m_pollSentAt, &m_pendingSince})
            if (*since >= 0)
                *since += excess;
        m_connectedSince += excess;
    }
    Comm *comm = Comm::instance();
    const bool connected = comm && comm->conState() == E_CLINETSTATE_AUTH_ACCEPTED &&
                           CoreApp::instance()->appState() == A_RUNNING;
    if (connected && !m_connected)
        m_connectedSince = now;
    m_connected = connected;
    if (!connected) {
        m_pollSentAt = -1;
        m_pendingSince = -1;
    } else if (now > m_faultUntil) {
        // The answer to a poll sent before a silence of the server ended is
        // lost, and nothing makes the client ask for those tags again unless
        // something reads them: such a poll is owed no answer.
        if (m_pollSentAt >= 0 && m_pollSentClockAt < m_answersLostUntil)
            m_pollSentAt = -1;
        const qint64 from = qMax(m_connectedSince, m_faultUntil);
        if (m_pollSentAt >= 0 && now - qMax(m_pollSentAt, from) > m_options.pollGapLimitMs)
            fail(QStringLiteral("polling gap: tags polled %1 ms ago, no answer since, while connected")
                     .arg(now - m_pollSentAt));
        if (comm->tagTable().hasPending()) {
            if (m_pendingSince < 0)
                m_pendingSince = now;
            if (now - qMax(m_pendingSince, from) > m_options.pollGapLimitMs)
                fail(QStringLiteral("polling gap: tags read %1 ms ago were never requested, while connected")
                         .arg(now - m_pendingSince));
        } else {
            m_pendingSince = -1;
        }
    }

    checkOrphans(now);
    checkOutliving(now);
    checkPopupOwner(now);
    checkPopupProbe(now);
    checkDownloadProbe(now);
    checkExports(now);
    askAlarmsSeen(now);
    checkAlarmViews(now);
    askTagValues(now);
    checkCharts(now);
    checkAskedTable();
    checkBackHistory(now);
    checkRights(now);
    checkWrites(now);
    checkUncompared(now);
    if (now - m_lastBusyScan >= 1000) {
        checkBusy(now, qMin<qint64>(now - m_lastBusyScan, 1500));
        m_lastBusyScan = now;
        checkWidgetsWhenLoggedOut(now);
    }
    if (now - m_lastMemorySample >= 1000) {
        m_lastMemorySample = now;
        checkMemory(now);
        const qint64 rss = m_memory->residentNow();
        if (now - m_lastReport >= 60000) {
            m_lastReport = now;
            out() << "soak: " << now / 1000 << " s, step " << SoakJournal::instance().step() << ", rss "
                  << rss / (1024 * 1024) << " MiB, longest GUI gap " << m_heartbeat->longestGapMs() << " ms ("
                  << m_heartbeat->longestHeldMs() << " ms not waiting for a CPU), longest poll wait "
                  << m_longestPollWaitMs << " ms, page texts compared " << m_textComparisons
                  << " times, alarm list " << m_alarmComparisons << " times" << Qt::endl;
        }
    }
}

// Page texts and the alarm list are compared in quiet spells, which come on
// the schedule's steps, and a restarted client's page with the server's
// values: a run whose steps stand still (a wait that never ends) compares
// nothing, and would pass on whatever the client then shows. The bound
// outlasts a restart waiting for its faults' undos or a second station to
// log off, one restarted client coming up and ending (each client started
// counts as a move), and an unattended station coming back.
#ifdef SOAK_ASAN
static constexpr qint64 StandStillLimitMs = 480000;
#else
static constexpr qint64 StandStillLimitMs = 180000;
#endif

void Soak::noteCompared()
{
    m_lastComparedAt = m_clock.elapsed();
    m_lastComparedStep = m_slot;
}

void Soak::checkUncompared(qint64 now)
{
    const qint64 stretch = now - m_lastComparedAt;
    if (stretch > m_longestUncomparedMs) {
        m_longestUncomparedMs = stretch;
        m_longestUncomparedFrom = m_lastComparedAt;
    }
    if (stretch > StandStillLimitMs && now - m_slotMovedAt > StandStillLimitMs)
        fail(QStringLiteral("the schedule stood still at slot %1 for %2 s, and nothing was compared with the "
                            "server's for %3 s (since slot %4)")
                 .arg(m_slot)
                 .arg((now - m_slotMovedAt) / 1000)
                 .arg(stretch / 1000)
                 .arg(m_lastComparedStep));
}

// Resident memory by its peak (sampled by a thread, so a held GUI thread
// hides none) against the figure after warm-up, and the heap's half-minute
// floors by their slope: a leak of a few MiB a minute shows within minutes,
// long before the peak bound.
void Soak::checkMemory(qint64 now)
{
    const QString rising = m_heartbeat->takeRisingStall();
    if (!rising.isEmpty())
        fail(rising);
    const qint64 peak = m_memory->takePeakResident();
    const qint64 warmup = warmupMs();
    if (m_baselineRss == 0 && now >= warmup) {
        m_baselineRss = m_memory->residentNow();
        out() << "soak: resident memory after warm-up " << m_baselineRss / (1024 * 1024) << " MiB at step "
              << SoakJournal::instance().step() << Qt::endl;
    }
    // The sanitizer's quarantine of freed memory fills over the run: allowed on top.
    const int allowedMb = m_options.rssGrowthMb + sanitizerQuarantineMb();
    if (m_baselineRss > 0 && peak > m_baselineRss + qint64(allowedMb) * 1024 * 1024)
        fail(QStringLiteral("resident memory grew from %1 MiB to %2 MiB (bound: %3 MiB of growth)")
                 .arg(m_baselineRss / (1024 * 1024))
                 .arg(peak / (1024 * 1024))
                 .arg(allowedMb));
    // A held storm or flood list, or a project load, is no leak: its samples are left out of the floors.
    if (m_alarmListHeld || m_guiState == GUI_LOADING_PROJECT)
        m_memory->markDisturbed();
    judgeHeapFloors(now);
}

// The heap's half-minute floors while running: their level follows the page
// shown and the lists held, by ten MiB or more, so their slope is the median
// of the slopes between every two of the last 16 after warm-up (a floor a
// state held high moves it little), judged once they span 6 minutes, failing
// when over the bound in two judgements in a row.
void Soak::judgeHeapFloors(qint64 now)
{
    QList<QPair<qint64, qint64>> floors;
    for (const MemoryWatch::Span &span : m_memory->spans()) {
        if (span.floor >= 0 && span.endMs - MemoryWatch::FloorSpanMs >= warmupMs())
            floors.append({span.endMs, span.floor});
    }
    if (floors.size() == m_floorsJudged)
        return;
    m_floorsJudged = floors.size();
    floors = floors.mid(qMax(0, int(floors.size()) - HeapFloors));
    if (floors.isEmpty() || floors.last().first - floors.first().first < HeapFloorsSpanMs)
        return;
    const double slope = medianSlopeMbPerMin(floors);
    ++m_floorJudgements;
    m_floorSlope = slope;
    m_floorSlopeMax = qMax(m_floorSlopeMax, slope);
    const bool over = slope > m_options.heapSlopeMbPerMin;
    if (over && std::exchange(m_floorSlopeOver, over)) {
        QStringList texts;
        for (const auto &f : qAsConst(floors))
            texts << QString::number(f.second / (1024 * 1024));
        fail(QStringLiteral(
                 "the heap's half-minute floors rose %1 MiB a minute over the last %2 s (bound %3 MiB a "
                 "minute): %4 MiB")
                 .arg(slope, 0, 'f', 2)
                 .arg((floors.last().first - floors.first().first) / 1000)
                 .arg(m_options.heapSlopeMbPerMin, 0, 'f', 1)
                 .arg(texts.join(QLatin1Char(' '))));
    }
    m_floorSlopeOver = over;
    Q_UNUSED(now)
}

double Soak::medianSlopeMbPerMin(const QList<QPair<qint64, qint64>> &points)
{
    std::vector<double> slopes;
    for (int i = 0; i < points.size(); ++i) {
        for (int j = i + 1; j < points.size(); ++j) {
            const double minutes = (points.at(j).first - points.at(i).first) / 60000.0;
            if (minutes > 0)
                slopes.push_back((points.at(j).second - points.at(i).second) / (1024.0 * 1024.0) / minutes);
        }
    }
    if (slopes.empty())
        return 0;
    std::nth_element(slopes.begin(), slopes.begin() + slopes.size() / 2, slopes.end());
    return slopes.at(slopes.size() / 2);
}

// The heap while logged out, a few seconds after each log out, less Qt's
// pixmap cache: what the sessions before left behind, measured in the same
// state each time (no pages, no session), unlike the heap while running,
// whose level follows the page shown and the lists held. Its least-squares
// slope over the run after warm-up fails past the bound once it spans 3
// minutes. Between the two, a
// leak of twice the bound fails a 10-minute seed.
void Soak::noteLoggedOutHeap(qint64 now)
{
    // A storm's or flood's list left over is no leak.
    if (m_alarmListHeld || m_baselineRss == 0)
        return;
    // Less Qt's pixmap cache, which holds up to its limit (ten MiB, more
    // once a big page raised it) of the session's pictures for a while after
    // it ends, or nothing: read as heap, its fill reads as growth. Bounded,
    // it hides no leak that keeps growing.
    const qint64 heap = heapBytes();
    const qint64 cache = pixmapCacheBytes();
    m_loggedOutHeap.append({now, heap - cache});
    if (m_options.verbose)
        out() << "soak: heap while logged out at " << now / 1000 << " s: " << heap / (1024 * 1024)
              << " MiB, of it Qt's pixmap cache " << cache / (1024 * 1024) << " MiB" << Qt::endl;
#ifdef SOAK_ASAN
    // What holds the heap, by where it was allocated (docs/soak.md).
    if (qEnvironmentVariableIntValue("SOAK_HEAP_PROFILE") > 0)
        __sanitizer_print_memory_profile(95, 40);
#endif
    judgeLoggedOutHeap();
}

void Soak::judgeLoggedOutHeap()
{
    if (m_loggedOutHeap.size() < LoggedOutHeapSamples ||
        m_loggedOutHeap.last().first - m_loggedOutHeap.first().first < LoggedOutHeapSpanMs)
        return;
    const double slope = heapSlopeMbPerMin(m_loggedOutHeap);
    ++m_loggedOutHeapJudgements;
    m_heapSlope = slope;
    m_heapSlopeMax = qMax(m_heapSlopeMax, slope);
    if (slope <= m_options.heapSlopeMbPerMin)
        return;
    QStringList samples;
    for (const auto &sample : qAsConst(m_loggedOutHeap))
        samples << QStringLiteral("%1 at %2 s").arg(sample.second / (1024 * 1024)).arg(sample.first / 1000);
    fail(QStringLiteral(
             "the heap while logged out rose %1 MiB a minute, less Qt's pixmap cache (bound %2 MiB a "
             "minute): %3 MiB")
             .arg(slope, 0, 'f', 2)
             .arg(m_options.heapSlopeMbPerMin, 0, 'f', 1)
             .arg(samples.join(QStringLiteral(", "))));
}

// Least squares through the floors, in MiB a minute.
double Soak::heapSlopeMbPerMin(const QList<QPair<qint64, qint64>> &floors)
{
    const int n = floors.size();
    if (n < 2)
        return 0;
    double mx = 0, my = 0;
    for (const auto &f : floors) {
        mx += f.first / 60000.0;
        my += f.second / (1024.0 * 1024.0);
    }
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0;
    for (const auto &f : floors) {
        const double dx = f.first / 60000.0 - mx;
        sxy += dx * (f.second / (1024.0 * 1024.0) - my);
        sxx += dx * dx;
    }
    return sxx > 0 ? sxy / sxx : 0;
}

// The alarm list holds what the server lists for the user once things
// are quiet: connected a while, no server command for a while and none
// waiting to be undone (a storm held, churn), no fault in force. The
// simulator says how many active alarms the session's rights let it see.
bool Soak::alarmsQuiet(qint64 now) const
{
    return m_connected && running() && m_undos.isEmpty() && now > m_faultUntil && now > m_scenarioUntil &&
           now - m_connectedSince > 10000 && now - m_lastServerCommandAt > 10000;
}

void Soak::askAlarmsSeen(qint64 now)
{
    if (!alarmsQuiet(now)) {
        m_alarmsMismatchSince = -1;
        return;
    }
    if (now - m_alarmsAskedAt < 2000)
        return;
    m_alarmsAskedAt = now;
    // Of this window's session: another station may be logged in too.
    m_sim.write("alarms-seen\nalarm-states " + sessionSelector().toUtf8() + '\n');
}

// The alarm list entry by entry against what the server shows the session:
// the same entries (so none of another project's), each in its state (an
// acknowledgement, this station's or another's, shown as one).
void Soak::noteAlarmStates(const QString &line)
{
    static const QRegularExpression states(QStringLiteral("alarm states: (\\S+) ?(\\S*)$"));
    const QRegularExpressionMatch m = states.match(line.trimmed());
    const qint64 now = m_clock.elapsed();
    if (!m.hasMatch())
        return;
    // The sound is judged over matching quiet samples in a row: any other sample starts anew.
    const int soundApartFrom = std::exchange(m_alarmSoundApartFromList, -1);
    if (!alarmsQuiet(now)) {
        m_alarmStatesApartSince = -1;
        return;
    }
    if (m.captured(1) == QLatin1String("more") || m.captured(1) == QLatin1String("no"))
        return;
    ActiveAlarmTable *table =
        AlarmHandler::instance() ? AlarmHandler::instance()->getActiveAlarmsModel() : nullptr;
    if (!table)
        return;
    QStringList server = m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<std::tuple<int, int, int>> entries;
    for (int row = 0; row < table->rowCount(); ++row) {
        const AlarmLog alarm = table->alarmAt(row);
        entries.append({alarm.logId, alarm.alarmId, alarm.state});
    }
    std::sort(entries.begin(), entries.end());
    QStringList client;
    for (const auto &e : entries)
        client << QStringLiteral("%1:%2:%3").arg(std::get<0>(e)).arg(std::get<1>(e)).arg(std::get<2>(e));
    ++m_alarmStateComparisons;
    // With another station up: the window's list matched a server list that changed since the
    // station came up, which a window no longer taking lists would not have.
    if (m_station && m_station->up) {
        const QString listed = server.join(QLatin1Char(','));
        if (!m_entriesAtStationUp)
            m_entriesAtStationUp = listed;
        else if (client == server && listed != *m_entriesAtStationUp)
            notePlantMet(QLatin1String("alarms-stale"));
    }
    if (client == server) {
        m_alarmStatesApartSince = -1;
        judgeAlarmSound(server, soundApartFrom);
        return;
    }
    if (m_alarmStatesApartSince < 0)
        m_alarmStatesApartSince = now;
    if (now - m_alarmStatesApartSince <= AlarmsMismatchMs)
        return;
    const QSet<QString> clientSet(client.begin(), client.end());
    const QSet<QString> serverSet(server.begin(), server.end());
    QStringList onlyClient = (clientSet - serverSet).values();
    QStringList onlyServer = (serverSet - clientSet).values();
    onlyClient.sort();
    onlyServer.sort();
    fail(
        QStringLiteral(
            "the alarm list's entries (log id:alarm id:state) have differed from the server's for %1 s "
            "of quiet: the list alone shows %2; the server alone %3")
            .arg((now - m_alarmStatesApartSince) / 1000)
            .arg(onlyClient.mid(0, 10).join(QLatin1Char(' ')), onlyServer.mid(0, 10).join(QLatin1Char(' '))));
}

// Every list asks for the sound while the setting is on: once the lists have settled, the sound
// has been started and not stopped while the list holds a triggered entry, and stopped (or never
// started) while it holds none. A mismatch fails when it has lasted over matching samples while
// three more lists came: the setting switched off and on again between two samples can leave
// the sound as the last list before the switch asked, until the next list asks.
void Soak::judgeAlarmSound(const QStringList &serverEntries, int apartFromList)
{
    AlarmHandler *hub = AlarmHandler::instance();
    const AlarmPlayer *player = hub->player();
    const ActiveAlarmModelRunner *runner = hub->modelManager() ? hub->modelManager()->runner() : nullptr;
    if (!player || !runner || !ProjectSettings::instance()->alarmSoundEnabled() || !runner->isSettled() ||
        !player->gate().isSettled())
        return;
    const int triggered =
        int(std::count_if(serverEntries.begin(), serverEntries.end(), [](const QString &entry) {
            return entry.section(QLatin1Char(':'), 2, 2).toInt() == AlarmTriggered;
        }));
    ++m_alarmSoundComparisons;
    const bool sounding = player->gate().isSounding();
    if (sounding == (triggered > 0))
        return;
    const int lists = runner->offeredCount();
    m_alarmSoundApartFromList = apartFromList < 0 ? lists : apartFromList;
    if (lists - m_alarmSoundApartFromList < 3)
        return;
    fail(QStringLiteral("the alarm sound has been %1 over %2 lists while the server's list holds %3 "
                        "triggered entries (the alarm list matching it, quiet)")
             .arg(sounding ? QStringLiteral("on") : QStringLiteral("off"))
             .arg(lists - m_alarmSoundApartFromList)
             .arg(triggered));
}

// The sound is judged over lists that came while the setting stayed on and the alarms stayed
// quiet: a switch of the setting (one a step, so each is seen here) or a busy spell starts anew.
void Soak::noteAlarmSoundSetting(qint64 now)
{
    const bool on = ProjectSettings::instance()->alarmSoundEnabled();
    if (on != m_alarmSoundWasOn || !alarmsQuiet(now))
        m_alarmSoundApartFromList = -1;
    m_alarmSoundWasOn = on;
}

void Soak::noteAlarmsSeen(const QString &line)
{
    // "alarms seen: USER N, USER N, ...": this window's session's count, with another
    // station logged in or not (sessions of one user see alike).
    static const QRegularExpression seen(QStringLiteral("^alarms seen: (.*)$"));
    const QRegularExpressionMatch m = seen.match(line.trimmed());
    const qint64 now = m_clock.elapsed();
    if (!m.hasMatch() || !alarmsQuiet(now))
        return;
    const QString own = sessionSelector().mid(1);
    int server = -1;
    for (const QString &entry : m.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        if (entry.section(QLatin1Char(' '), 0, 0) == own)
            server = entry.section(QLatin1Char(' '), 1, 1).toInt();
    }
    if (server < 0)
        return;
    ActiveAlarmTable *table =
        AlarmHandler::instance() ? AlarmHandler::instance()->getActiveAlarmsModel() : nullptr;
    if (!table)
        return;
    const int client = table->rowCount();
    ++m_alarmComparisons;
    noteCompared();
    if (client == server) {
        m_alarmsMismatchSince = -1;
        return;
    }
    if (m_alarmsMismatchSince < 0)
        m_alarmsMismatchSince = now;
    if (m_options.verbose)
        out() << "soak: alarm list " << client << " rows, the server lists " << server << " for "
              << m.captured(1) << Qt::endl;
    if (now - m_alarmsMismatchSince > AlarmsMismatchMs)
        fail(QStringLiteral("the alarm list has shown %1 rows for %2 s of quiet; the server lists %3 active "
                            "alarms for %4")
                 .arg(client)
                 .arg((now - m_alarmsMismatchSince) / 1000)
                 .arg(server)
                 .arg(own + (m_station && m_station->up ? QStringLiteral(", another station logged in")
                                                        : QString())));
}

// Every alarm list's view against its live table once quiet: what its
// filter passes and the order its sorted list shows, kept change by
// change through storms, floods and a new filter or sort, must be what
// judging the table afresh gives.
void Soak::checkAlarmViews(qint64 now)
{
    if (!alarmsQuiet(now)) {
        m_alarmViewsApartSince = -1;
        return;
    }
    if (now - m_alarmViewsCheckedAt < 2000)
        return;
    m_alarmViewsCheckedAt = now;
    QString why;
    for (ActiveAlarmsWidget *alarms : m_window->findChildren<ActiveAlarmsWidget *>()) {
        bool pending = false;
        why = AlarmViewCheck::difference(alarms, &pending);
        if (pending)
            why = QStringLiteral("its filter is still judging the rows");
        if (!why.isEmpty())
            break;
    }
    ++m_alarmViewComparisons;
    if (why.isEmpty()) {
        m_alarmViewsApartSince = -1;
        return;
    }
    if (m_alarmViewsApartSince < 0)
        m_alarmViewsApartSince = now;
    if (m_options.verbose)
        out() << "soak: alarm list view: " << why << Qt::endl;
    if (now - m_alarmViewsApartSince > AlarmsMismatchMs)
        fail(QStringLiteral("an alarm list's view has differed from its table for %1 s of quiet: %2")
                 .arg((now - m_alarmViewsApartSince) / 1000)
                 .arg(why));
}

// The scene of the page shown, while the page view is on screen.
QGraphicsScene *Soak::shownPageScene() const
{
    pWindowListItem_t *window = store() ? store()->currentTabWindow() : nullptr;
    ScadaView *view = window ? window->view : nullptr;
    return view && view->isVisible() ? view->scene() : nullptr;
}

// The shown page's texts against the server's values, while quiet: the
// simulator says what it answers for their tags and how long each value
// has held.
void Soak::askTagValues(qint64 now)
{
    if (!alarmsQuiet(now)) {
        m_textMismatchSince.clear();
        m_probes.clear();
        return;
    }
    if (now - m_tagValuesAskedAt < 2000)
        return;
    m_tagValuesAskedAt = now;
    m_probes = PageCheck::probes(shownPageScene());
    if (!m_probes.isEmpty())
        m_textTabs.insert(store()->currentTabWindow()->tabIndex);
    if (m_options.plant == QLatin1String("wrong-shown") && m_wrongShownTag < 0)
        plantWrongShown();
    QStringList ids;
    for (const PageCheck::Probe &probe : qAsConst(m_probes)) {
        for (int id : probe.tagIds) {
            if (!ids.contains(QString::number(id)))
                ids << QString::number(id);
        }
    }
    // Tags an earlier project defined and this one does not: the server
    // leaves them unanswered, so the client has no value for them.
    QSet<int> defined;
    for (const pEtiketDef_t &tag : CoreApp::instance()->tags())
        defined.insert(tag.Id);
    m_knownTagIds.unite(defined);
    for (int id : qAsConst(m_knownTagIds)) {
        if (!defined.contains(id) && !ids.contains(QString::number(id)))
            ids << QString::number(id);
    }
    if (!ids.isEmpty())
        m_sim.write("tag-values " + sessionSelector().toUtf8() + ' ' + ids.join(QLatin1Char(' ')).toUtf8() +
                    '\n');
}

// The planted fault of the labels', pictures' and gauges' judgement: a tag only
// those show (no text reads it) is shown one more than the server's value,
// each answer overwritten as it comes.
void Soak::plantWrongShown()
{
    QSet<int> read;
    for (const PageCheck::Probe &probe : qAsConst(m_probes)) {
        if (probe.kind == PageCheck::Probe::Text || probe.kind == PageCheck::Probe::Cell)
            read.unite(QSet<int>(probe.tagIds.begin(), probe.tagIds.end()));
    }
    for (const PageCheck::Probe &probe : qAsConst(m_probes)) {
        if (probe.kind == PageCheck::Probe::Text || probe.kind == PageCheck::Probe::Cell ||
            read.contains(probe.tagIds.value(0)))
            continue;
        m_wrongShownTag = probe.tagIds.value(0);
        // Without the fault the tag is only watched: its comparisons are the judgement met.
        if (m_options.unplanted)
            return;
        SoakJournal::instance().record(
            QStringLiteral("- planted: tag %1, which a %2 shows, is shown one more than "
                           "the server's value")
                .arg(m_wrongShownTag)
                .arg(PageCheck::kindName(probe.kind)));
        connect(Comm::instance(), &Comm::tagValuesReceived, this, [this] {
            auto &table = const_cast<TagValueTable &>(Comm::instance()->tagTable());
            pEtiketItem_t *slot = table.slot(static_cast<unsigned long>(m_wrongShownTag));
            if (!slot || !TagValueTable::holdsValue(*slot) ||
                !TagValueCodec::isKnownCode(int(slot->typeCode)))
                return;
            const QByteArray raw(reinterpret_cast<const char *>(slot->rawValue), pEtiketItem_t::RawValueSize);
            const QByteArray more = TagValueCodec::encodeNumber(
                TagValueCodec::decodeNumber(raw, int(slot->typeCode)) + 1, int(slot->typeCode));
            std::memcpy(slot->rawValue, more.constData(),
                        size_t(qMin(more.size(), int(pEtiketItem_t::RawValueSize))));
        });
        return;
    }
}

void Soak::noteTagValues(const QString &line)
{
    QString user;
    QHash<int, PageCheck::ServerTag> tags;
    const qint64 now = m_clock.elapsed();
    if (!PageCheck::parseTagValues(line, &user, &tags) || !alarmsQuiet(now))
        return;
    checkUnansweredTags(tags, now);
    QGraphicsScene *scene = shownPageScene();
    for (const PageCheck::Probe &probe : qAsConst(m_probes)) {
        if (!probe.item || probe.graphics->scene() != scene || !probe.graphics->isVisible())
            continue;
        const QPair<QObject *, QPair<int, int>> key{probe.item,
                                                    {probe.row, probe.column + 1000 * probe.kind}};
        QString expected;
        // A value that moved starts the count again.
        if (!PageCheck::expectedText(probe, tags, TextSteadyMs, &expected)) {
            m_textMismatchSince.remove(key);
            continue;
        }
        ++m_textComparisons;
        noteCompared();
        if (m_wrongShownTag >= 0 && probe.tagIds.value(0) == m_wrongShownTag)
            notePlantMet(QLatin1String("wrong-shown"));
        const QString shown = PageCheck::shownText(probe);
        if (shown == expected) {
            m_textMismatchSince.remove(key);
            continue;
        }
        const qint64 since = m_textMismatchSince.value(key, now);
        m_textMismatchSince.insert(key, since);
        const QString kind = PageCheck::kindName(probe.kind);
        if (m_options.verbose)
            out() << "soak: page " << kind << " \"" << shown << "\", with the server's values \"" << expected
                  << "\"" << Qt::endl;
        if (now - since > TextMismatchMs)
            fail(QStringLiteral("a page %1 (tags %2) has shown \"%3\" for %4 s of quiet; with the values the "
                                "server answers %5 it reads \"%6\" (%7)")
                     .arg(kind, textsOf(probe.tagIds), shown)
                     .arg((now - since) / 1000)
                     .arg(user, expected, shownPageRefresh()));
    }
}

// How the shown page refreshes: an item never refreshed (a picture index of
// -1) on a page still building, its paint held, is not what the operator sees.
QString Soak::shownPageRefresh() const
{
    const pWindowListItem_t *window = store() ? store()->currentTabWindow() : nullptr;
    const ScadaEngine *engine = window ? window->engine : nullptr;
    if (!engine)
        return QStringLiteral("the page has no engine");
    return engine->isBuilding()  ? QStringLiteral("the page is building")
           : engine->isRunning() ? QStringLiteral("the page refreshes")
                                 : QStringLiteral("the page's refresh is stopped");
}

// Whether a difference has lasted over the limit: `since` is when it
// began, -1 while there is none.
bool Soak::lastedOver(bool differs, qint64 now, qint64 *since, qint64 limit)
{
    if (!differs) {
        *since = -1;
        return false;
    }
    if (*since < 0)
        *since = now;
    return now - *since > limit;
}

// A tag the server leaves out of every answer (one the project no longer
// defines) has no value in the client: nothing of an earlier session or
// project stands in for it.
void Soak::checkUnansweredTags(const QHash<int, PageCheck::ServerTag> &tags, qint64 now)
{
    // A project that failed to load in the server's new version keeps
    // running as it was until the next attempt.
    if (CoreApp::instance()->getProjectVersion() != quint64(Comm::instance()->remoteProjectVersion())) {
        m_unansweredHeldSince = -1;
        return;
    }
    const TagValueTable &table = Comm::instance()->tagTable();
    QString held;
    for (auto it = tags.constBegin(); it != tags.constEnd(); ++it) {
        const pEtiketItem_t *slot = table.peek(static_cast<unsigned long>(it.key()));
        if (it->state.status != TagValueTable::NoValueStatus || !slot)
            continue;
        ++m_unansweredComparisons;
        if (slot->status != TagValueTable::NoValueStatus)
            held +=
                QStringLiteral(" %1 (status %2, time %3)").arg(it.key()).arg(slot->status).arg(slot->time);
    }
    if (lastedOver(!held.isEmpty(), now, &m_unansweredHeldSince, TextMismatchMs))
        fail(
            QStringLiteral("tags the server leaves unanswered still hold values in the client:%1").arg(held));
}

// Live charts keep their newest points in view whatever the server's
// clock says.
void Soak::checkCharts(qint64 now)
{
    if (!alarmsQuiet(now) || now - m_chartsCheckedAt < 1000) {
        if (!alarmsQuiet(now))
            m_chartsOffSince = -1;
        return;
    }
    m_chartsCheckedAt = now;
    const QStringList off = PageCheck::chartsOffTheirWindow(shownPageScene(), 5.0);
    ++m_chartComparisons;
    if (lastedOver(!off.isEmpty(), now, &m_chartsOffSince, ChartOffMs))
        fail(QStringLiteral("%1 (for %2 s of quiet; the server's clock is %3 s off this machine's)")
                 .arg(off.first())
                 .arg((now - m_chartsOffSince) / 1000)
                 .arg(clockOffsetSeconds() + m_clockJumpS));
}
