// A second station on the same server: another client, in a process and
// folder of its own (another machine), logged in beside the run's window. Its
// operator acknowledges alarms and writes values; the run's window must show
// both, and its alarm list, counted and compared entry by entry with what the
// server shows its own session, stays right with two sessions.

#include "soak.h"

#include "alarms/alarmhandler.h"
#include "core/comm.h"
#include "core/instantsettings.h"
#include "pages/items/scadaobject.h"

#include <QAction>
#include <QDir>
#include <QGraphicsItem>
#include <QSettings>

namespace {

// The station comes up within this (a first download and load of its own), and ends when told.
#ifdef SOAK_ASAN
constexpr qint64 StationUpMs = 150000;
#else
constexpr qint64 StationUpMs = 60000;
#endif
constexpr qint64 StationEndMs = 30000;

} // namespace

QString Soak::stationHome() const
{
    return m_home + QStringLiteral("/station");
}

// The station started, as its operator logs in: trusting the simulator's
// certificates, with the run's time limits.
void Soak::startStation()
{
    m_station = std::make_unique<SecondStation>();
    SecondStation &s = *m_station;
    s.user = QString::fromLatin1(Users[pick(3)]);
    s.stayMs = between(60000, 180000);
    record(QStringLiteral("second station: %1 logs in for %2 s").arg(s.user).arg(s.stayMs / 1000));
    {
        QDir().mkpath(stationHome() + QStringLiteral("/config/TOLVARIN"));
        QSettings client(stationHome() + QStringLiteral("/config/TOLVARIN/SentrovaClient.ini"),
                         QSettings::IniFormat);
        client.setValue(QStringLiteral("Remote/CaCertificates"), m_certificates.caCertificatePath());
        client.setValue(QStringLiteral("Remote/QueryTimeout"), 15);
        client.setValue(QStringLiteral("Remote/TransferTimeout"), 15);
    }
    s.since = m_clock.elapsed();
}

// Started once no timed server fault is left to undo (a station meeting a server that refuses it
// would not come up), like a restarted client.
void Soak::launchStation()
{
    SecondStation &s = *m_station;
    s.child = std::make_unique<QProcess>();
    startClientChild(s.child.get(), stationHome(), &s.pending, &s.errors, [this](const QString &line) {
        onStationLine(line);
        return m_station != nullptr;
    });
    connect(s.child.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) { onStationEnded(code, status); });
    s.since = m_clock.elapsed();
    s.child->start();
    record(QStringLiteral("second station: started"));
}

void Soak::onStationLine(const QString &line)
{
    SecondStation &s = *m_station;
    if (m_options.verbose)
        out() << "  station> " << line << Qt::endl;
    if (!line.startsWith(QLatin1String("part ")))
        SoakJournal::instance().note(QStringLiteral("- station says: ") + line);
    s.said.append(line);
    if (s.said.size() > 12)
        s.said.removeFirst();
    if (line == QLatin1String("login page")) {
        s.child->write(QStringLiteral("login %1 %1 %2 0\n").arg(s.user, address()).toUtf8());
    } else if (line.startsWith(QLatin1String("error ")) && !s.up) {
        // Refused (a fault of the run's that came meanwhile): its operator logs in again.
        SoakJournal::instance().record(QStringLiteral("- second station: ") + line +
                                       QStringLiteral(", logs in again"));
        QTimer::singleShot(3000, this, [this] {
            if (m_station && m_station->child && !m_station->up)
                m_station->child->write(
                    QStringLiteral("login %1 %1 %2 0\n").arg(m_station->user, address()).toUtf8());
        });
    } else if (line.startsWith(QLatin1String("live ")) && !s.up) {
        s.up = true;
        s.since = m_clock.elapsed();
        m_entriesAtStationUp.reset();
        record(QStringLiteral("second station: up"));
        if (planted(QLatin1String("alarms-stale")))
            // The planted fault: the run's window takes no alarm list from now on.
            disconnect(Comm::instance(), nullptr, AlarmHandler::instance(), nullptr);
    } else if (line.startsWith(QLatin1String("acknowledged ")) || line.startsWith(QLatin1String("wrote ")) ||
               line.startsWith(QLatin1String("error "))) {
        SoakJournal::instance().record(QStringLiteral("- second station: ") + line);
    }
}

void Soak::onStationEnded(int code, QProcess::ExitStatus status)
{
    SecondStation &s = *m_station;
    s.errors += s.child->readAllStandardError();
    const bool sanitizer = s.errors.contains("Sanitizer") || s.errors.contains("runtime error:");
    if (sanitizer || code != 0 || status != QProcess::NormalExit || !s.closeSent) {
        out() << "soak: the second station's standard error, its end:\n"
              << QString::fromUtf8(s.errors.right(6000)) << Qt::endl;
        fail(QStringLiteral("the second station ended unasked or badly (exit code %1%2)")
                 .arg(code)
                 .arg(status == QProcess::CrashExit ? QStringLiteral(", crashed") : QString()));
    }
    s.child.release()->deleteLater();
    record(QStringLiteral("second station: gone"));
    ++m_stationsJudged;
    m_station.reset();
}

// The station's operator at work: alarms acknowledged (what 0), or a value
// written to a tag a page item of the run's window writes (1), drawn when -1.
void Soak::stationActs(int what)
{
    SecondStation &s = *m_station;
    if (!s.up || s.closeSent) {
        record(QStringLiteral("second station: not up"));
        return;
    }
    if (what < 0)
        what = pick(2);
    if (what == 0) {
        const int count = between(1, 5);
        record(QStringLiteral("second station: acknowledges %1 alarms").arg(count));
        s.child->write(QStringLiteral("ack %1\n").arg(count).toUtf8());
        return;
    }
    QList<int> tags;
    for (ScadaPageData *page : store()->getPages()) {
        ScadaView *view = page->window.view;
        for (QGraphicsItem *item :
             view && view->scene() ? view->scene()->items() : QList<QGraphicsItem *>()) {
            auto *object = dynamic_cast<ScadaObject *>(item);
            if (object && object->bLoadData() && object->bLoadData()->eventAction == 3 &&
                object->tagSlot(0) >= 0 && !tags.contains(int(object->tagSlot(0))))
                tags << int(object->tagSlot(0));
        }
    }
    std::sort(tags.begin(), tags.end());
    if (tags.isEmpty()) {
        record(QStringLiteral("second station: no tag to write"));
        return;
    }
    const int tag = tags.at(pick(int(tags.size())));
    const int value = between(0, 100);
    record(QStringLiteral("second station: writes %1 to tag %2").arg(value).arg(tag));
    s.child->write(QStringLiteral("write %1 %2\n").arg(tag).arg(value).toUtf8());
}

// Bounds on the station's way up and out; its time up ends it.
void Soak::checkStation(qint64 now)
{
    SecondStation &s = *m_station;
    if (!s.child) {
        if (!m_undos.isEmpty() || m_restarting || now < m_faultUntil || now < m_scenarioUntil ||
            m_download.phase != DownloadProbe::Idle)
            s.since = now;
        else
            launchStation();
        return;
    }
    if (s.up && !s.closeSent && now - s.since > s.stayMs) {
        s.closeSent = true;
        s.since = now;
        s.child->write("exit\n");
        record(QStringLiteral("second station: logs off and closes"));
    }
    const qint64 limit = s.closeSent ? StationEndMs : StationUpMs;
    if ((s.closeSent || !s.up) && now - s.since > limit) {
        out() << "soak: the second station's standard error, its end:\n"
              << QString::fromUtf8(s.errors.right(4000)) << "\nsoak: what it said last:\n  "
              << s.said.join(QStringLiteral("\n  ")) << Qt::endl;
        fail(QStringLiteral("the second station did not %1 within %2 s")
                 .arg(s.closeSent ? QStringLiteral("end") : QStringLiteral("come up with live values"))
                 .arg(limit / 1000));
    }
}

// A restart of the run's client waits for no station: one not started yet is
// dropped, one up logs off now, one coming up logs off once up.
void Soak::stationGivesWay()
{
    SecondStation &s = *m_station;
    if (!s.child) {
        record(QStringLiteral("second station: not started, a restart comes first"));
        m_station.reset();
        return;
    }
    s.stayMs = 0;
}

// The run's own user, whose session the simulator's answers are asked of.
QString Soak::sessionSelector() const
{
    return QStringLiteral("@") + InstantSettings::instance()->userName();
}
