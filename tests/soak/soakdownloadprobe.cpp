// The download probe: a broken project download, then a clean one that must load whole.

#include "soak.h"

#include "core/coreapp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>

// Runs one probe at a time through a small state machine held in m_download. startDownloadProbe()
// notes the ids of the loaded tags, alarms and pages, then has the server break a download of
// another project. noteDownloadGuiState() waits for the client to report that failure and switches
// the server back, and checkDownloadProbe() compares what the clean download loaded with the noted
// ids and the served files. noteServedVersion() supplies the version and folder these steps
// compare against, while noteDownloadDisturbance() drops a probe that another action has
// interfered with.
const char *const *Soak::downloadBreaks()
{
    static const char *const kinds[] = {"drop-download", "corrupt-part", "broken-definitions", "missing-ini"};
    return kinds;
}

// Only ids are collected, here and for alarms and pages, so the later comparison notices entries
// gone or added, not ones changed under the same id.
QSet<int> Soak::loadedTagIds() const
{
    QSet<int> ids;
    for (const pEtiketDef_t &tag : CoreApp::instance()->tags())
        ids.insert(tag.Id);
    return ids;
}

QSet<int> Soak::loadedAlarmIds() const
{
    QSet<int> ids;
    for (const pAlarmItem_t &alarm : CoreApp::instance()->alarms())
        ids.insert(alarm.Id);
    return ids;
}

QSet<int> Soak::loadedPageIds() const
{
    QSet<int> ids;
    for (ScadaPageData *page : store()->getPages())
        ids.insert(page->window.pageId);
    return ids;
}

// Returns false, with the previous probe's state untouched, when the conditions for a fair probe
// are not met. Otherwise it sends the break first and the project switch second, so that the fault
// is already set when the switch calls for a download.
bool Soak::startDownloadProbe()
{
    // The running project is the one served, and no fault of the
    // schedule is in force that would break or hold the download.
    static const char *const holding[] = {"slow-download", "drop-answers project", "refuse-logins",
                                          "drop-after",    "tiny-writes",          "slow-answers"};
    // m_undos holds the command that will end each fault, so a waiting "slow-download 0" means
    // that slow-download is still in force. Matching by prefix leaves the argument out of it.
    for (const auto &undo : qAsConst(m_undos)) {
        for (const char *command : holding) {
            if (undo.second.startsWith(QLatin1String(command)))
                return false;
        }
    }
    if (m_options.verbose)
        out() << "soak: download probe? served " << m_servedVersion << ", loaded "
              << CoreApp::instance()->getProjectVersion() << ", connected " << m_connected << Qt::endl;
    // A second station would take the broken download the server serves next.
    if (m_station || m_restarting || downloading() || m_servedVersion <= 0 ||
        CoreApp::instance()->getProjectVersion() != quint64(m_servedVersion) || !m_connected)
        return false;
    // The reset comes before the snapshots, and those before the switch, so the sets describe the
    // running project and not the one about to be served.
    DownloadProbe &p = m_download;
    p = DownloadProbe();
    // The counter walks through the kinds in order: counts 0 to 3 take each once, and count 4
    // starts again at "drop-download". The 4 must stay equal to the length of the array in
    // downloadBreaks().
    p.kind = QLatin1String(downloadBreaks()[m_downloadProbes++ % 4]);
    p.tags = loadedTagIds();
    p.alarms = loadedAlarmIds();
    p.pages = loadedPageIds();
    p.since = m_clock.elapsed();
    p.phase = DownloadProbe::AwaitFailure;
    m_nextDownloadProbeAt = m_clock.elapsed() + probeBetween(40000, 90000);
    record(QStringLiteral("probe: a broken download (%1) of another project").arg(p.kind));
    probeSim(p.kind);
    ++m_projectSwitches;
    probeSim(QStringLiteral("switch-project"));
    return true;
}

// A server command of the schedule, or an operator's leave, that breaks,
// holds or replaces the probe's download: the probe ends unjudged.
void Soak::noteDownloadDisturbance(const QString &action)
{
    if (m_download.phase == DownloadProbe::Idle || m_probeSim)
        return;
    static const char *const disturbing[] = {"server: drop",
                                             "server: switch-project",
                                             "server: bump-version",
                                             "server: refuse-logins",
                                             "server: slow-",
                                             "server: corrupt-part",
                                             "server: broken-defin",
                                             "server: missing-ini",
                                             "server: version-zero",
                                             "server: silent",
                                             "log out",
                                             "menu entry \"Log out\"",
                                             "log in",
                                             "profile",
                                             "probe: log out",
                                             "probe: popup"};
    // Commands that end a fault do not disturb the probe: "server: slow-answers 0" is passed over,
    // while "server: slow-answers 1500" goes on to the prefixes, since the space before the 0 is
    // part of the match.
    if (action.endsWith(QLatin1String(" 0")) || action.endsWith(QLatin1String(" off")))
        return;
    for (const char *prefix : disturbing) {
        if (action.startsWith(QLatin1String(prefix))) {
            if (m_options.verbose)
                out() << "soak: download probe (" << m_download.kind << ") ends unjudged: " << action
                      << Qt::endl;
            ++m_downloadProbesUnjudged;
            m_download = DownloadProbe();
            return;
        }
    }
}

// The simulator's answers: the version it serves and from where.
void Soak::noteServedVersion(const QString &line)
{
    // A line such as "serving /srv/b as project version 8" gives folder /srv/b and version 8. The
    // pattern for a bare version would match this line too, so this one has to be tried first or
    // the folder would be missed.
    static const QRegularExpression serving(QStringLiteral("serving (.+) as project version (\\d+)$"));
    // Takes 12 from "project version is now 12" as well as from "project version 12, ...". Such an
    // answer leaves m_servedDir as it was.
    static const QRegularExpression bumped(
        QStringLiteral("(?:^|, | )project version (?:is now )?(\\d+)(?:$|,)"));
    const QString text = line.trimmed();
    QRegularExpressionMatch m = serving.match(text);
    if (m.hasMatch()) {
        m_servedDir = QDir::cleanPath(m.captured(1));
        m_servedVersion = m.captured(2).toLongLong();
        ++m_versionAnswers;
        noteServedDirForQuery();
        return;
    }
    m = bumped.match(text);
    if (m.hasMatch()) {
        m_servedVersion = m.captured(1).toLongLong();
        ++m_versionAnswers;
    }
}

// Moves the probe from AwaitFailure to AwaitClean on the first failure state; in other phases GUI
// states are ignored.
void Soak::noteDownloadGuiState(GuiStates state, const QString &text)
{
    DownloadProbe &p = m_download;
    if (p.phase != DownloadProbe::AwaitFailure)
        return;
    // A lost link ends a download too (a drop left pending by the schedule may come first).
    const bool failed = state == GUI_PROJECT_ERROR || state == GUI_CONNECTION_LOST;
    if (state == GUI_PROJECT_LOADED && CoreApp::instance()->getProjectVersion() == quint64(m_servedVersion))
        fail(QStringLiteral("a broken download (%1) loaded as version %2 without a word of its failure")
                 .arg(p.kind)
                 .arg(m_servedVersion));
    if (!failed)
        return;
    if (text.trimmed().isEmpty())
        fail(QStringLiteral("a failed download (%1) was reported without words").arg(p.kind));
    // Only the first line is kept, as checkDownloadProbe() later searches the visible labels for
    // it.
    p.words = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    record(QStringLiteral("probe: the failed download (%1) is reported: \"%2\"").arg(p.kind, p.words));
    p.phase = DownloadProbe::AwaitClean;
    // The clean download gets a time limit of its own, counted from the reported failure.
    p.since = m_clock.elapsed();
    // Back to the running project, as a new version: the next download is clean.
    ++m_projectSwitches;
    probeSim(QStringLiteral("switch-project"));
    // Read after the switch is sent: checkDownloadProbe() waits for the count to rise above this,
    // so a version learned before the switch is not taken for the clean one.
    p.versionAnswers = m_versionAnswers;
}

// A file that cannot be opened gives an empty array, so a missing cached file differs from a
// served one with content.
QByteArray Soak::fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The served project's settings file and the definitions file it names.
QStringList Soak::servedFiles(const QString &dir)
{
    QStringList files{QStringLiteral("TolvarinScada.ini")};
    QSettings ini(dir + QStringLiteral("/TolvarinScada.ini"), QSettings::IniFormat);
    const QString definitions = ini.value(QStringLiteral("EtiketDosyasi/EtiketFile")).toString();
    if (!definitions.isEmpty())
        files << definitions;
    return files;
}

void Soak::checkDownloadProbe(qint64 now)
{
    DownloadProbe &p = m_download;
    if (p.phase == DownloadProbe::Idle)
        return;
    if (p.phase == DownloadProbe::AwaitFailure) {
        if (now - p.since > DownloadProbeMs)
            fail(QStringLiteral("a broken download (%1) was not reported as failed within %2 s")
                     .arg(p.kind)
                     .arg(DownloadProbeMs / 1000));
        return;
    }
    const quint64 loaded = CoreApp::instance()->getProjectVersion();
    // Judging waits until the server has told its version since the switch back, the client runs
    // with no download under way, and the loaded version is the served one. Until then only the
    // time limit is checked.
    if (m_versionAnswers <= p.versionAnswers || !running() || downloading() ||
        loaded != quint64(m_servedVersion)) {
        if (now - p.since > DownloadProbeMs)
            fail(QStringLiteral("the clean download after a failed one (%1: \"%2\") did not load within %3 s "
                                "(version %4 loaded, %5 served)")
                     .arg(p.kind, p.words)
                     .arg(DownloadProbeMs / 1000)
                     .arg(loaded)
                     .arg(m_servedVersion));
        return;
    }
    ++m_downloadProbesJudged;
    record(QStringLiteral("probe: the clean download after %1 loaded version %2").arg(p.kind).arg(loaded));
    // Lists ids that came with "+" and ids that went with "-": {1, 2, 3} before and {2, 3, 4}
    // after give "+4 -1". An empty text means the sets are equal.
    const auto differ = [](const QSet<int> &before, const QSet<int> &after) {
        QStringList texts;
        for (int id : after - before)
            texts << QStringLiteral("+%1").arg(id);
        for (int id : before - after)
            texts << QStringLiteral("-%1").arg(id);
        // Sets have no fixed order, so sorting keeps the message stable. The order is that of
        // text: "+10" comes before "+9", and additions before removals, which the cut to ten
        // entries may therefore leave out.
        std::sort(texts.begin(), texts.end());
        return texts.mid(0, 10).join(QLatin1Char(' '));
    };
    const QString tags = differ(p.tags, loadedTagIds());
    const QString alarms = differ(p.alarms, loadedAlarmIds());
    const QString pages = differ(p.pages, loadedPageIds());
    if (!tags.isEmpty() || !alarms.isEmpty() || !pages.isEmpty())
        fail(QStringLiteral("after a failed download (%1) of another project, the clean download of the "
                            "running one differs from it: tags %2; alarms %3; pages %4")
                 .arg(p.kind, tags, alarms, pages));
    // The cached project: the served files whole, nothing of an attempt beside it.
    const QString folder = QDir::cleanPath(CoreApp::instance()->projectFolder());
    // cleanPath() has removed any trailing slash, without which fileName() would be empty. For a
    // folder /data/proj the loop below searches /data for names beginning with ".proj-"; the
    // Hidden filter is needed to list such dot names.
    const QFileInfo info(folder);
    for (const QString &entry :
         info.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        if (entry.startsWith(QLatin1Char('.') + info.fileName() + QLatin1Char('-')))
            fail(QStringLiteral("after a failed download (%1) and a clean one, %2 lies beside the cached "
                                "project")
                     .arg(p.kind, entry));
    }
    // Against the folder served at judgement time, as the simulator last said.
    for (const QString &name : servedFiles(m_servedDir)) {
        if (fileBytes(folder + QLatin1Char('/') + name) != fileBytes(m_servedDir + QLatin1Char('/') + name))
            fail(QStringLiteral("after a failed download (%1) and a clean one, the cached %2 is not the "
                                "served one (%3)")
                     .arg(p.kind, name, m_servedDir));
    }
    // Words of the failure still on screen.
    for (QWidget *w : QApplication::allWidgets()) {
        // The check for empty words matters: contains() is true for an empty string, so every
        // visible label would otherwise count as showing the failure.
        auto *label = qobject_cast<QLabel *>(w);
        if (label && label->isVisible() && !p.words.isEmpty() && label->text().contains(p.words))
            fail(QStringLiteral("after a clean download the failure of the one before (%1) is still shown: "
                                "\"%2\"")
                     .arg(p.kind, label->text()));
    }
    // p refers to m_download, so this ends the probe itself; left in AwaitClean, it would be
    // judged again on the next call.
    p = DownloadProbe();
}
