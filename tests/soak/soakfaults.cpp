// Server faults, alone or under an operator action.

#include "soak.h"

#include "ui_mainwindow.h"

#include "core/comm.h"
#include "core/coreapp.h"
#include "core/projectsettings.h"

// One request of what a server's answers serve: a page, a query, a page item's dialog
// or menu, and with four kinds also pages switched one after another.
void Soak::askForAnswers(int kinds)
{
    switch (pick(kinds)) {
    case 0:
        openPage();
        break;
    case 1:
        reports();
        break;
    case 2:
        touchItem();
        break;
    default:
        pageFlurry();
    }
}

// Every read the client asks for answered many times over (tag polls,
// trends, reports, database texts, requested files) while pages,
// charts and queries ask: the GUI thread keeps turning, no step of it
// runs long, and what the copies bring is what one answer brings.
void Soak::answerFlood()
{
    const int times = between(2, 40);
    const int ms = between(3000, 15000);
    serverSpell(QStringLiteral("repeat-answers %1").arg(times), ms, QStringLiteral("repeat-answers 1"), 5000);
    askForAnswers(4);
}

// A request the server takes and never answers, of each kind (a trend,
// a report, a database text, a requested file, a write, the project),
// then, after the client's time limit, the next of that kind and one of
// another: nothing of the lost one may hold a busy indicator or leak in.
void Soak::unansweredThenNext()
{
    static const char *const kinds[] = {"trend", "report", "dbq", "file", "write", "project"};
    const int kind = pick(6);
    const QString name = QLatin1String(kinds[kind]);
    sim(QStringLiteral("drop-answers %1 %2").arg(name).arg(between(1, 3)));
    undoLater(between(20000, 40000), QStringLiteral("drop-answers %1 0").arg(name));
    const int other = (kind + 1 + pick(5)) % 6;
    const int report = pick(4);
    const auto ask = [this, report](int k) {
        if (k == 0)
            reports(0);
        else if (k == 1)
            reports(report);
        else if (k == 4)
            touchItem();
        else if (k == 5)
            sim(QStringLiteral("bump-version"));
        else
            openPage();
    };
    ask(kind);
    QTimer::singleShot(between(15500, 20000), this, [this, ask, kind, other] {
        // Nor does one who has left the station meanwhile ask again.
        if (!store() || !running() || m_unattended.active)
            return;
        record(QStringLiteral("the next request after an unanswered one"));
        ask(kind);
        ask(other);
    });
}

// Trend answers cut in their content or by a dropped link, asked for by a
// page's charts or by a tag query of the Reports tab drawn as a plot.
void Soak::trendFault()
{
    if (chance(0.5)) {
        sim(QStringLiteral("cut-trends on"));
        undoLater(between(3000, 20000), QStringLiteral("cut-trends off"));
    } else {
        sim(QStringLiteral("drop-trend"));
    }
    if (chance(0.5))
        openPage();
    else
        reports(0);
}

// An answer cut in its middle by a dropped link (a requested file, a
// report, a trend, a project download), and once connected again the next
// request of that kind: nothing of the failed one may leak into it.
void Soak::cutAnswerThenNext()
{
    static const char *const kinds[] = {"file", "report", "trend", "project"};
    const int kind = pick(4);
    const int report = 1 + pick(3);
    sim(QStringLiteral("drop-in %1").arg(QLatin1String(kinds[kind])));
    const auto ask = [this, kind, report] {
        if (kind == 1)
            reports(report);
        else if (kind == 3)
            sim(QStringLiteral("bump-version"));
        else if (kind == 2 && report == 1)
            reports(0);
        else
            openPage();
    };
    ask();
    QTimer::singleShot(between(4000, 9000), this, [this, ask] {
        if (store() && running() && !m_unattended.active)
            ask();
    });
}

// A server slow to answer every request (now and then slower than the
// client waits): pages, queries and writes asked for meanwhile.
void Soak::slowServer()
{
    const int ms = chance(0.2) ? between(16000, 25000) : between(1000, 8000);
    const int spell = between(10000, 40000);
    // Answers asked for at the spell's end still come that much later.
    serverSpell(QStringLiteral("slow-answers %1").arg(ms), spell, QStringLiteral("slow-answers 0"),
                ms + 5000);
    askForAnswers(3);
}

// The server's project changes (pages, tags and alarms gone, renamed or
// added, or back again) while screens of the old one are open: the alarm
// list filtered, a tag query, a page item's dialog or menu, a page.
void Soak::switchProjectUnderScreens()
{
    // Now and then the server is slow, so what is asked for just before
    // is answered after the switch: it must not land in the new screens.
    if (chance(0.35)) {
        const int ms = between(500, 4000);
        sim(QStringLiteral("slow-answers %1").arg(ms));
        undoLater(between(3000, 8000), QStringLiteral("slow-answers 0"));
        holdChecksFor(8000 + ms + 5000);
    }
    const int what = pick(5);
    if (what == 0)
        alarmListTools();
    else if (what == 1)
        reports(pick(4));
    else if (what == 2)
        touchItem();
    else if (what == 3)
        sameQueryTwice();
    else
        openPage();
    QTimer::singleShot(between(0, 3000), this, [this] {
        if (!m_finishing) {
            ++m_projectSwitches;
            sim(QStringLiteral("switch-project"));
        }
    });
    // Back through pages of the project the switch replaced.
    if (chance(0.5)) {
        QTimer::singleShot(between(4000, 15000), this, [this] {
            if (store() && running() && !m_unattended.active)
                backStep();
        });
    }
}

// A query of the Reports tab asked again (the same list, or another
// tag) before its answer came: the older answer must not stand for the
// newer.
void Soak::sameQueryTwice()
{
    const int kind = pick(4);
    // Now and then the server answers the second before the first.
    if (chance(0.5)) {
        const int ms = between(1500, 5000);
        sim(QStringLiteral("slow-answers %1").arg(ms));
        sim(QStringLiteral("overtaking on"));
        undoLater(ms + 3000, QStringLiteral("overtaking off"));
        undoLater(ms + 3000, QStringLiteral("slow-answers 0"));
        holdChecksFor(2 * ms + 8000);
    }
    reports(kind);
    QTimer::singleShot(between(30, 600), this, [this, kind] {
        if (store() && running())
            reports(kind);
    });
}

// A write on its way, the server slow to acknowledge it, when the
// operator logs out.
void Soak::logOutDuringWrite()
{
    const int ms = between(1000, 4000);
    serverSpell(QStringLiteral("slow-answers %1").arg(ms), ms + 2000, QStringLiteral("slow-answers 0"),
                ms + 5000);
    touchItem();
    QTimer::singleShot(between(200, ms), this, [this] {
        // An operator who has left the station in the meantime logs out no more.
        if (!loggedOut() && !m_unattended.active) {
            record(QStringLiteral("log out during a write"));
            ui()->actionLog_out->trigger();
        }
    });
}

// The server sends nothing for that long; what it would have sent is lost.
// The silence starts as the command reaches the server, a little later.
void Soak::silenceServer(int seconds)
{
    m_answersLostUntil = m_clock.elapsed() + seconds * 1000 + 1000;
    sim(QStringLiteral("silent %1").arg(seconds));
}

// A write, an acknowledgement or a query while the link is down or the
// server silent: the request must end, not wait for ever.
void Soak::duringOutage()
{
    if (chance(0.5)) {
        sim(QStringLiteral("drop"));
    } else {
        const int seconds = chance(0.7) ? between(1, 6) : between(26, 32);
        m_faultUntil = qMax(m_faultUntil, m_clock.elapsed() + seconds * 1000 + 3000);
        silenceServer(seconds);
    }
    // A trend or report query into the outage, too: its busy indicator
    // must end.
    const int what = pick(3);
    if (what == 0)
        touchItem();
    else if (what == 1)
        alarmPage(true);
    else
        reports(pick(3));
}

// A new project version downloading slowly, and the operator leaving or
// switching profiles in the middle of it.
void Soak::reloadAndInterrupt()
{
    sim(QStringLiteral("slow-download %1").arg(between(100, 500)));
    undoLater(between(5000, 15000), QStringLiteral("slow-download 0"));
    sim(QStringLiteral("bump-version"));
    m_interruptDownload = true;
}

void Soak::interruptDownload()
{
    const int how = pick(3);
    if (how == 0) {
        logOut();
    } else if (how == 1) {
        if (ProjectSettings::instance()->profiles().size() < 2)
            resetProfiles();
        record(QStringLiteral("profiles mid-download"));
        later([this] { ui()->toolButton_profiles->click(); });
    } else {
        record(QStringLiteral("log out and in mid-download"));
        later([this] {
            ui()->actionLog_out->trigger();
            login();
        });
    }
}

void Soak::fault()
{
    // Every server command below is drawn alone (a server restart aside).
    m_wholeStep = true;
    switch (pick(23)) {
    case 0:
        sim(QStringLiteral("drop"));
        break;
    case 1: {
        // Shorter than the watchdog, or long enough for it to fire.
        const int seconds = chance(0.7) ? between(1, 6) : between(26, 32);
        m_faultUntil = m_clock.elapsed() + seconds * 1000 + 3000;
        silenceServer(seconds);
        break;
    }
    case 2:
        sim(QStringLiteral("bump-version"));
        break;
    case 3:
        sim(QStringLiteral("refuse-logins on"));
        undoLater(between(2000, 15000), QStringLiteral("refuse-logins off"));
        break;
    case 4:
        sim(QStringLiteral("storm %1").arg(between(20, 1500)));
        undoLater(between(5000, 40000), QStringLiteral("calm"));
        break;
    case 5: {
        const int count = between(5, 120);
        record(QStringLiteral("server: info x%1").arg(count));
        for (int i = 0; i < count; ++i)
            m_sim.write(QStringLiteral("info Soak notice %1 of %2\n").arg(i + 1).arg(count).toUtf8());
        ++m_faults;
        break;
    }
    case 6:
        sim(QStringLiteral("slow-download %1").arg(between(50, 800)));
        undoLater(between(10000, 60000), QStringLiteral("slow-download 0"));
        break;
    case 7:
        sim(QStringLiteral("drop-download"));
        break;
    case 8:
        // Nothing this time: quiet spells belong to a schedule too.
        record(QStringLiteral("server: nothing this time"));
        break;
    case 9:
        sim(QStringLiteral("status"));
        break;
    case 10:
        // Requested files (pages, pictures, icons) and trend answers the client must refuse.
        sim(QStringLiteral("broken-files on"));
        undoLater(between(5000, 40000), QStringLiteral("broken-files off"));
        break;
    case 11: {
        // How the bytes travel: the client must not care.
        static const char *const ways[] = {"shuffle", "tiny-writes", "merge-frames", "junk", "second-first"};
        const QString way = QString::fromLatin1(ways[pick(5)]);
        const int ms = between(3000, 20000);
        sim(way + QStringLiteral(" on"));
        undoLater(ms, way + QStringLiteral(" off"));
        // Cut into writes of a few bytes, a poll answer takes its time.
        if (way == QLatin1String("tiny-writes"))
            m_faultUntil = qMax(m_faultUntil, m_clock.elapsed() + ms + 5000);
        break;
    }
    case 12:
        // The plant-size project's floods reach 100 000 entries.
        sim(QStringLiteral("flood %1").arg(between(50, largePlant() ? 100000 : 3000)));
        if (chance(0.5)) {
            sim(QStringLiteral("churn on"));
            undoLater(between(3000, 20000), QStringLiteral("churn off"));
        }
        undoLater(between(5000, 30000), QStringLiteral("calm"));
        break;
    case 13:
        sim(chance(0.5) ? QStringLiteral("write-acks zero") : QStringLiteral("write-acks none"));
        undoLater(between(5000, 30000), QStringLiteral("write-acks named"));
        break;
    case 14: {
        // The next download is broken, and a new version asks for one.
        static const char *const breaks[] = {"corrupt-part", "broken-definitions", "missing-ini"};
        sim(QString::fromLatin1(breaks[pick(3)]));
        sim(QStringLiteral("bump-version"));
        break;
    }
    case 15:
        sim(QStringLiteral("drop-after %1").arg(between(5, 30)));
        undoLater(between(20000, 60000), QStringLiteral("drop-after 0"));
        break;
    case 16:
        // Logins told of project version 0 (no project): the client must
        // cope, and load the real one once the server says so again.
        sim(QStringLiteral("version-zero on"));
        sim(QStringLiteral("drop"));
        undoLater(between(3000, 20000), QStringLiteral("version-zero off"));
        break;
    case 17: {
        // Another API version, or a newer server offering an update, at the next login.
        const bool api = chance(0.5);
        static const int apis[] = {0, 104, 106, 32767};
        sim(api ? QStringLiteral("api-version %1").arg(apis[pick(4)])
                : QStringLiteral("server-version 9142"));
        sim(QStringLiteral("drop"));
        undoLater(between(3000, 20000),
                  api ? QStringLiteral("api-version 105") : QStringLiteral("server-version 9141"));
        break;
    }
    case 18: {
        // Saved queries asked for and never answered.
        sim(QStringLiteral("drop-answers saved %1").arg(between(1, 3)));
        undoLater(between(10000, 30000), QStringLiteral("drop-answers saved 0"));
        holdChecksFor(20000);
        break;
    }
    case 19: {
        // Tag polls answered late, inside the polling bound: the client
        // must not pile polls up nor lose values.
        const int ms = between(300, 3000);
        const int spell = between(5000, 30000);
        sim(QStringLiteral("slow-polls %1").arg(ms));
        undoLater(spell, QStringLiteral("slow-polls 0"));
        holdChecksFor(spell + 5000);
        break;
    }
    case 20: {
        // The server's clock jumps (set by hand, or corrected), and back later.
        static const int jumps[] = {-3600, -600, -90, 90, 600, 3600};
        const int at = clockOffsetSeconds() + jumps[pick(6)];
        sim(QStringLiteral("clock-offset %1").arg(at));
        undoLater(between(10000, 60000), QStringLiteral("clock-offset %1").arg(clockOffsetSeconds()));
        break;
    }
    case 21:
        restartServer();
        break;
    case 22:
        // Another station's operator acknowledges alarms: this list must show them so.
        sim(QStringLiteral("ack-other %1").arg(between(1, 20)));
        break;
    }
    m_wholeStep = false;
}

// An export of the alarm list or of a Reports tab log, half the time with
// a server fault in force: a storm or flood churning the list, a drop, a
// silent spell, or a query into the fault just before.
void Soak::exportUnderFault()
{
    if (chance(0.5))
        fault();
    if (chance(0.5)) {
        showTab(store()->alarmsTabIndex());
        if (ActiveAlarmsWidget *alarms = shownAlarmList())
            alarmListExport(alarms);
        return;
    }
    if (chance(0.3))
        reports(pick(4));
    reportExport();
}

// The operator leaves the station while its server fails in a way that only
// time mends: every login answered late (past the watchdog now and then),
// with the link dropped so the client logs in again; or every project
// archive without its settings file, under a new version, so each download
// fails to load. The faults end after a while; the station must be back,
// running the server's project, within a bound of that, with no one there.
void Soak::leaveUnattended()
{
    // The spell judges a running station coming back: one on its login page
    // (logged out, or a login turned away) waits for an operator, not time.
    if (!running())
        return;
    // So does one whose next login the server turns away (refused, another
    // version): such faults end before the operator leaves.
    for (int i = 0; i < m_undos.size();) {
        const QString &undo = m_undos.at(i).second;
        if (undo.startsWith(QLatin1String("refuse-logins")) ||
            undo.startsWith(QLatin1String("version-zero")) || undo.startsWith(QLatin1String("api-version"))) {
            sim(undo);
            m_undos.removeAt(i);
        } else {
            ++i;
        }
    }
    const bool slowLogin = chance(0.5);
    const int ms = between(10000, 60000);
    if (slowLogin) {
        const int lateMs = chance(0.3) ? between(26000, 40000) : between(2000, 20000);
        sim(QStringLiteral("slow-login %1").arg(lateMs));
        sim(QStringLiteral("drop"));
        undoLater(ms, QStringLiteral("slow-login 0"));
    } else {
        sim(QStringLiteral("broken-project on"));
        sim(QStringLiteral("bump-version"));
        undoLater(ms, QStringLiteral("broken-project off"));
    }
    m_unattended = Unattended{true, m_clock.elapsed(),
                              slowLogin ? QStringLiteral("slow logins")
                                        : QStringLiteral("a project that cannot be loaded")};
    record(QStringLiteral("the operator leaves the station under %1 for %2 s")
               .arg(m_unattended.what)
               .arg(ms / 1000));
    if (planted(QLatin1String("station-gives-up")))
        // The planted fault: the station gives up, as a client that stops trying would.
        QTimer::singleShot(2000, this, [] { CoreApp::instance()->logOff(); });
}

// While unattended no operator acts; the station is judged back once it runs
// the server's project again, within the bound of the faults' end.
bool Soak::checkUnattended(qint64 now)
{
    if (!m_unattended.active)
        return false;
    static constexpr qint64 BackMs =
#ifdef SOAK_ASAN
        150000;
#else
        60000;
#endif
    // The faults still in force, or waiting to be undone.
    bool undone = true;
    for (const auto &undo : qAsConst(m_undos)) {
        if (undo.second.startsWith(QLatin1String("slow-login")) ||
            undo.second.startsWith(QLatin1String("broken-project")))
            undone = false;
    }
    if (!undone) {
        m_unattended.since = now;
        return true;
    }
    Comm *comm = Comm::instance();
    if (running() && comm->conState() == E_CLINETSTATE_AUTH_ACCEPTED &&
        CoreApp::instance()->getProjectVersion() == quint64(comm->remoteProjectVersion())) {
        m_unattended.active = false;
        ++m_unattendedJudged;
        record(QStringLiteral("the station is back %1 ms after %2 ended")
                   .arg(now - m_unattended.since)
                   .arg(m_unattended.what));
        return false;
    }
    if (now - m_unattended.since > BackMs)
        fail(
            QStringLiteral("an unattended station was not back %1 s after %2 ended (connection %3, state %4)")
                .arg((now - m_unattended.since) / 1000)
                .arg(m_unattended.what, comm->conStateEnum(), CoreApp::instance()->appStateEnum()));
    return true;
}

// A quiet spell: every fault undone at once, then a while of plain
// operator work with no server command, in which the alarm list must come
// to hold what the server lists. The plant holds still meanwhile, so every
// page text reads values that have held long enough to be compared.
void Soak::quietSpell()
{
    m_writeOwed = false;
    for (const auto &undo : qAsConst(m_undos))
        sim(undo.second);
    m_undos.clear();
    sim(QStringLiteral("calm"));
    sim(QStringLiteral("hold on"));
    // How the server acknowledges the spell's writes: mostly under their number.
    const int acks = m_options.writeFault.isEmpty() ? pick(5) : 0;
    sim(acks < 3    ? QStringLiteral("write-acks named")
        : acks == 3 ? QStringLiteral("write-acks zero")
                    : QStringLiteral("write-acks none"));
    m_holding = true;
    m_blipInSpell = false;
    // About 25-40 s and 30-60 s at the schedule's pace.
    m_quietUntilSlot = m_slot + between(100, 160);
    m_nextQuietSlot = m_quietUntilSlot + between(120, 240);
    record(QStringLiteral("quiet spell"));
}

void Soak::endQuietSpell()
{
    if (!m_holding || inQuietSpell())
        return;
    m_holding = false;
    sim(QStringLiteral("hold off"));
    if (m_writeAcks != WriteAcks::Named)
        sim(QStringLiteral("write-acks named"));
}
