/*
 * Plays the server side of the client's protocol. Links report connects, messages and disconnects;
 * each link has one Session, which goes from greeting through acceptance to login before its
 * requests are handled. Each request goes to the handler for its id, and answers leave through
 * frame and writeFrame, files and trends first through queueTransfer, while the scenario switches
 * distort, delay or cut them. Timers evaluate and push alarms and drop silent sessions, and
 * executeCommand changes the same scenario the handlers read. A write can call back into these
 * methods, so sessions are closed and deleted later, from the event loop.
 */
#include "simserver.h"
#include "QorvexApi/message/jsontext.h"

#include "queryperiod.h"
#include "reportanswer.h"

#include "QorvexApi/message/message.h"
#include "QorvexApi/user/messages.h"
#include "projectfiles/foldercompressor.h"
#include "projectfiles/tagdatabase/filedatatree.h"
#include "projectfiles/tagdatabase/tgchfileprocessor.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>
#include <random>
#include <tuple>

using namespace vorn::ruvo;

namespace simserver {

namespace {

// A file request starting with this asks for a component by uid: req_comx_file_abc looks up abc.
const QString kComponentRequestPrefix = QStringLiteral("req_comx_file_");
// Bounds the work and size of one trend answer; ids asked beyond the first 64 distinct ones get no
// block.
constexpr int kMaxTrendTags = 64;

// Bytes put between frames in the junk scenario; never the start byte 0x13.
const QByteArray kJunk = QByteArray::fromHex("aa5500ff42ec");

// Derives a version from the archive when no kept one applies: the first six digest bytes, high
// byte first, form a 48-bit number whose lowest bit is then set. Digest bytes 00 00 00 00 01 02
// give 0x102, returned as 0x103 (259). Equal archives get equal versions.
quint64 versionFromContents(const QByteArray &archive)
{
    const QByteArray digest = QCryptographicHash::hash(archive, QCryptographicHash::Sha1);
    quint64 v = 0;
    for (int i = 0; i < 6; ++i) {
        // The cast keeps a byte over 0x7f from being sign-extended where char is signed, which
        // would set all the higher bits of v.
        v = (v << 8) | static_cast<unsigned char>(digest[i]);
    }
    return v | 1; // never 0: the client takes 0 for a version error
}

// Copies the files below from, subfolders included, leaving out the one whose relative path equals
// skipRelative; an empty skipRelative leaves out none. Folders without files are not recreated.
// The first failed copy ends it with false, and what was copied so far stays in place.
bool copyTree(const QString &from, const QString &to, const QString &skipRelative)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        if (relative == skipRelative) {
            continue;
        }
        const QString target = to + QLatin1Char('/') + relative;
        // QFile::copy neither makes folders nor overwrites, so the parent folder is made first and
        // the target tree has to be new.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

// Cuts the definitions file named by the staged project's settings file in
// half, so it no longer parses.
bool cutDefinitionsFile(const QString &stagedProject)
{
    const QSettings ini(stagedProject + QStringLiteral("/TolvarinScada.ini"), QSettings::IniFormat);
    const QString name = ini.value(QStringLiteral("EtiketDosyasi/EtiketFile")).toString();
    QFile file(stagedProject + QLatin1Char('/') + name);
    // An empty name would make the path the project folder itself, so it is refused here and
    // rebuildArchive gives up.
    if (name.isEmpty() || !file.open(QIODevice::ReadWrite)) {
        return false;
    }
    return file.resize(file.size() / 2);
}

// A transfer part whose packed bytes are set as they are.
class RawTransferPart : public user::FileTransferMessage
{
public:
    // setFileData packs what it is given; this puts bytes in unchanged, so that queueTransfer can
    // send a damaged stream inside an otherwise correct frame.
    void setPackedData(const QByteArray &packed) { mFileData = packed; }
};

} // namespace

// One file on its way to one session: finished frames in sending order, with sent as the index of
// the next one. sent stays below frames.size() while the transfer is in the session's list.
// dropHalfway makes sendNextPart end the connection in the middle; isProject keeps clocks back
// while it runs.
struct SimServer::Transfer
{
    QList<QByteArray> frames;
    bool isProject = false;
    bool dropHalfway = false;
    int sent = 0;
};

// What the server knows of one connection. It is owned by mSessions while connected, then by
// mEndedSessions until the event loop deletes it. serial is not given twice in a run, so delayed
// work compares it to find out whether a link pointer still means the same connection.
struct SimServer::Session
{
    PeerLink *link = nullptr;
    quint64 serial = 0;
    short fedId = -1;
    // Set by handleConnectionRequest; until then frames carry receiver id -1 and a login is
    // ignored.
    bool accepted = false;
    bool loggedIn = false;
    // Once true it stays true: no message is handled and no frame written any more, even while the
    // object still waits to be closed or deleted.
    bool closing = false;
    int heldRequests = 0; // slow answers still waiting
    UserGrant user;
    qint64 lastHeardMs = 0;
    bool projectTransferActive = false;
    // Wall-clock time before which sendClock sends nothing; set when the last part of a project
    // goes out.
    qint64 clocksQuietUntilMs = 0;
    QByteArray outBuffer; // pieces still to write in the split and merged scenarios
    // Counts the tiny writes; pump takes the size of the next piece from it.
    int tinyStep = 0;
    QTimer pumpTimer;
    QList<Transfer> transfers;
    // Repeats while transfers wait in the slow download scenario, sending one part per tick;
    // sendNextPart stops it.
    QTimer partTimer;
    QTimer dropTimer;
};

// Only connects things: start loads the files and starts the timers. The history callback reads
// mTags when a query runs, so it follows definitions loaded later or replaced by switchProject.
SimServer::SimServer(const SimOptions &options, QObject *parent)
    : QObject(parent)
    , mOptions(options)
    , mHistory([this](int tagId, qint64 timeMs) { return mTags.valueAt(tagId, timeMs); })
    , mTimeSource([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    // The settings file holds "QList<int>" values; reading it needs their stream operators.
    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");
    mTags.setWriteHoldMs(options.writeHoldMs);
    mTags.setClockOffsetMs(clockOffsetMs());
    connect(&mAlarmEvaluateTimer, &QTimer::timeout, this, &SimServer::evaluateAlarms);
    connect(&mAlarmPushTimer, &QTimer::timeout, this, &SimServer::onAlarmPushTimer);
    connect(&mZombieTimer, &QTimer::timeout, this, &SimServer::dropSilentSessions);
    connect(&mRuntimeTimer, &QTimer::timeout, this, [this] {
        log(QStringLiteral("maximum run time reached"));
        emit quitRequested();
    });
    // The other server timers repeat; this one ends the run once.
    mRuntimeTimer.setSingleShot(true);
}

// Sessions in both lists have to be deleted here. The deletions queued by peerDisconnected have
// this object as their context, so Qt discards them when it goes away.
SimServer::~SimServer()
{
    saveNextLogId();
    qDeleteAll(mSessions);
    qDeleteAll(mEndedSessions);
}

// Empty without a state folder; loadNextLogId and saveNextLogId take that as having nothing to
// keep.
QString SimServer::nextLogIdPath() const
{
    return mOptions.stateDir.isEmpty() ? QString()
                                       : QDir(mOptions.stateDir).filePath(QStringLiteral("next-log-id"));
}

// A missing file is the normal first start and changes nothing. Anything but a number above 0 is
// logged and ignored, so numbering goes on from the engine's own start. 16 bytes are enough for
// the digits of any int.
void SimServer::loadNextLogId()
{
    QFile file(nextLogIdPath());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    bool ok = false;
    const int next = file.read(16).trimmed().toInt(&ok);
    if (ok && next > 0) {
        mAlarms.continueLogIdsFrom(next);
    } else {
        log(QStringLiteral("ignoring %1: not a log id").arg(file.fileName()));
    }
}

// start sets mFiles only after the definitions and the archive have loaded, so a server that
// failed before that does not overwrite the kept number with a fresh one. QSaveFile replaces the
// old file on commit, so a failed write leaves the old number readable.
void SimServer::saveNextLogId() const
{
    const QString path = nextLogIdPath();
    if (path.isEmpty() || !mFiles) { // never started
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(mAlarms.nextLogId()) + '\n') < 0 ||
        !file.commit()) {
        log(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
}

// The machine's own clock, without the clock offset. Time-outs, quiet periods and the silent
// period use it, so a clock-offset command can neither drop a session nor end a silence.
qint64 SimServer::wallNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void SimServer::log(const QString &text) const
{
    qInfo().noquote() << QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz")) << text;
}

QString SimServer::servedProjectPath() const
{
    return mOptions.stateDir.isEmpty() ? QString()
                                       : QDir(mOptions.stateDir).filePath(QStringLiteral("served-project"));
}

ServedProject SimServer::loadServedProject() const
{
    ServedProject saved;
    if (ServedProject::load(servedProjectPath(), &saved) == ServedProject::NotARecord) {
        log(QStringLiteral("ignoring %1: not a served-project record").arg(servedProjectPath()));
    }
    return saved;
}

// chooseVersion compares this with the kept record. A new scenario switch that changes what
// rebuildArchive packs has to be added here too, or a restart would hand out the old version
// number for other contents.
QByteArray SimServer::servedDigest() const
{
    // Whatever rebuildArchive puts in besides the folder: the same folder with other
    // scenario switches is another archive, so another version.
    const Scenario &s = mOptions.scenario;
    const QByteArray shaping =
        QByteArray("pad-kib=") + QByteArray::number(s.padProjectKiB) +
        " without-ini=" + QByteArray::number(int(s.missingIniOnce || s.missingIniAlways)) +
        " cut-definitions=" + QByteArray::number(int(s.brokenDefinitionsOnce));
    return ServedProject::digestOf(mOptions.projectDir, shaping);
}

// Needs mArchive and the final mOptions.projectDir. The operator's number wins; without a kept
// record the number comes from the archive; the same folder with the same digest keeps its
// version; anything else gets a number after the highest one kept.
void SimServer::chooseVersion(const ServedProject &saved)
{
    const bool known = saved.isValid();
    if (mOptions.projectVersion) {
        // The operator's number for the configured folder.
        mProjectVersion = mOptions.projectVersion;
        // The highest number survives a lower one from the operator: with 9 kept and 5 given, the
        // server serves 5, but the next bump still counts on from 9.
        mHighestVersion = known ? qMax(saved.highest, mProjectVersion) : mProjectVersion;
    } else if (!known) {
        mProjectVersion = versionFromContents(mArchive);
        mHighestVersion = mProjectVersion;
    } else if (saved.folder == ServedProject::cleanFolder(mOptions.projectDir) &&
               saved.digest == servedDigest()) {
        mProjectVersion = saved.version;
        mHighestVersion = saved.highest;
    } else {
        // Counted from saved.highest and not saved.version, because numbers between the two may
        // have been announced for other contents.
        mProjectVersion = ServedProject::after(saved.highest);
        mHighestVersion = mProjectVersion;
    }
}

// Writes folder, version, digest and highest as one record. Folder and digest come from the
// current options, so mOptions.projectDir must already be the folder the version is meant for.
// Without a state folder there is nothing to keep, and this succeeds.
bool SimServer::saveServedProject(quint64 version, quint64 highest, QString *error) const
{
    const QString path = servedProjectPath();
    if (path.isEmpty()) {
        return true;
    }
    ServedProject record;
    record.folder = ServedProject::cleanFolder(mOptions.projectDir);
    record.version = version;
    record.digest = servedDigest();
    record.highest = highest;
    QString why;
    if (!record.save(path, &why)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, why);
        return false;
    }
    return true;
}

// The order matters: the kept record decides which folder is served, that folder's definitions and
// archive have to load, the version is chosen from them, and the record is written before the
// timers run. On false *error says why and no timer has been started.
bool SimServer::start(QString *error)
{
    const ServedProject saved = loadServedProject();
    // The project served before the restart, unless the operator numbers this one: a
    // given version names the configured folder, never the changed one.
    bool switched = false;
    if (saved.isValid() && !mOptions.projectVersion && !mOptions.variantProjectDir.isEmpty() &&
        saved.folder == ServedProject::cleanFolder(mOptions.variantProjectDir)) {
        // With the folders swapped, the rest of start works on the changed project, and
        // switchProject can later swap back to the configured one.
        std::swap(mOptions.projectDir, mOptions.variantProjectDir);
        switched = true;
    }
    if (!mOptions.stateDir.isEmpty() && !QDir().mkpath(mOptions.stateDir)) {
        *error = QStringLiteral("cannot make the state folder %1").arg(mOptions.stateDir);
        return false;
    }
    if (!loadUsers(error)) {
        return false;
    }
    // The changed project's simulation entries of tags it does not define are left out.
    QString why;
    // The kept project may no longer load, for instance after an edit. That does not stop the
    // server: the folders are swapped back and the configured one is loaded below in full, since
    // the failed attempt may already have put its tags into mTags.
    if (switched && !(loadDefinitions(&why, true) && rebuildArchive(&why))) {
        log(QStringLiteral("ignoring the kept project %1 (%2): serving %3 as a new version")
                .arg(mOptions.projectDir, why, mOptions.variantProjectDir));
        std::swap(mOptions.projectDir, mOptions.variantProjectDir);
        switched = false;
    }
    if (!QFileInfo(mOptions.projectDir).isDir()) {
        *error = QStringLiteral("project folder %1 does not exist").arg(mOptions.projectDir);
        return false;
    }
    if (!switched && (!loadDefinitions(error) || !rebuildArchive(error))) {
        return false;
    }
    // Made after the definitions and the archive have loaded; saveNextLogId takes a set mFiles as
    // the sign that the server came this far.
    mFiles =
        std::make_unique<ProjectFiles>(mOptions.projectDir, mOptions.requestOnlyDir, mOptions.libraryDir);
    mQueries = std::make_unique<SavedQueryStore>(
        mOptions.stateDir.isEmpty() ? QString()
                                    : QDir(mOptions.stateDir).filePath(QStringLiteral("saved-queries.json")));
    // Has to come before evaluateAlarms, so that alarms raised at start are numbered on from the
    // last run.
    loadNextLogId();
    loadPageRights();
    chooseVersion(saved);
    // Kept before anything is served: a server that cannot keep it would give this
    // version to other contents after a restart.
    if (!saveServedProject(mProjectVersion, mHighestVersion, error)) {
        return false;
    }
    // A first evaluation at once, so that a client logging in right away need not wait
    // alarmEvaluateMs for alarms that already stand.
    evaluateAlarms();
    mAlarmEvaluateTimer.start(mOptions.alarmEvaluateMs);
    mAlarmPushTimer.start(mOptions.alarmPushMs);
    // Looks twice per time-out, but no less often than every 10 s and no more often than every 50
    // ms: a time-out of 60000 gives 10000, one of 100 gives 50. A silent client is therefore
    // dropped up to one such interval after its time-out.
    mZombieTimer.start(qMin(10000, qMax(50, mOptions.zombieTimeoutMs / 2)));
    mRuntimeTimer.start(mOptions.maxRuntimeSeconds * 1000);
    log(QStringLiteral("project \"%1\" version %2, %3 tags, %4 active alarms, archive %5 bytes")
            .arg(mOptions.projectName)
            .arg(mProjectVersion)
            .arg(mTags.tagIds().size())
            .arg(mAlarms.activeAlarms().size())
            .arg(mArchive.size()));
    log(QStringLiteral("serving %1 as project version %2").arg(mOptions.projectDir).arg(mProjectVersion));
    return true;
}

// A missing file is written first and then read back by the same load as any other, so a first
// start and later ones take one path. A file that exists is not overwritten here.
bool SimServer::loadUsers(QString *error)
{
    if (mOptions.usersFile.isEmpty()) {
        *error = QStringLiteral("no users file given");
        return false;
    }
    if (!QFileInfo::exists(mOptions.usersFile)) {
        log(QStringLiteral("writing the demo users to %1 (admin/admin, operator/operator, viewer/viewer)")
                .arg(mOptions.usersFile));
        if (!UserStore::demoUsers(mOptions.passwordIterations).save(mOptions.usersFile, error)) {
            return false;
        }
    }
    return mUsers.load(mOptions.usersFile, error);
}

// Loads tags, alarms and simulation of mOptions.projectDir. New tags and alarms replace the old
// ones before the simulation file is looked at, so after a failure the caller has to load a good
// folder again, as start and switchProject do. With loose set, simulation entries of tags the
// project lacks are taken out before applySimulation sees them.
bool SimServer::loadDefinitions(QString *error, bool loose)
{
    const QString iniPath = QDir(mOptions.projectDir).filePath(QStringLiteral("TolvarinScada.ini"));
    const QSettings ini(iniPath, QSettings::IniFormat);
    const QString relative = ini.value(QStringLiteral("EtiketDosyasi/EtiketFile")).toString();
    // The name comes from the settings file and is joined to the project folder, so it has to pass
    // the relative-name check first.
    if (!ProjectFiles::isSafeRelativeName(relative)) {
        *error = QStringLiteral("%1 names no usable definitions file").arg(iniPath);
        return false;
    }
    const QString path = QDir(mOptions.projectDir).filePath(relative);
    // The tree is owned here and freed on return, so tags and alarms are taken out of it as values
    // and null entries are skipped.
    std::unique_ptr<FileDataTree> tree(TgchFileProcessor::loadFileData(path));
    if (!tree) {
        *error = QStringLiteral("cannot read the definitions file %1").arg(path);
        return false;
    }
    QList<SimTag> tags;
    for (const pEtiketDef_t *t : tree->tags) {
        if (t)
            tags.append(SimTag::fromDefinition(*t));
    }
    mTags.setTags(tags);
    QList<pAlarmItem_t> alarms;
    for (const pAlarmItem_t *a : tree->alarms) {
        if (a) {
            alarms.append(*a);
        }
    }
    mAlarms.setDefinitions(alarms);
    mAlarmDefinitions = alarms;

    if (!mOptions.simulationFile.isEmpty()) {
        QFile file(mOptions.simulationFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the simulation file %1").arg(mOptions.simulationFile);
            return false;
        }
        const QJsonDocument doc = JsonText::read(file.readAll());
        if (!doc.isObject()) {
            *error = QStringLiteral("the simulation file %1 is no JSON object").arg(mOptions.simulationFile);
            return false;
        }
        QJsonObject simulation = doc.object();
        if (loose) {
            QJsonObject tags = simulation.value(QStringLiteral("tags")).toObject();
            // keys() is a list of its own, so entries can be removed inside the loop. Keys are tag
            // ids as text; toInt turns one that is no number into 0, which then stays only if
            // there is a tag 0.
            for (const QString &id : tags.keys()) {
                if (!mTags.tag(id.toInt())) {
                    tags.remove(id);
                }
            }
            simulation.insert(QStringLiteral("tags"), tags);
        }
        if (!mTags.applySimulation(simulation, error)) {
            return false;
        }
    }
    return true;
}

// Packs the project folder into mArchive. Scenario changes are made to a staged copy in a scratch
// folder, which QTemporaryDir removes on return. mArchive is assigned last, so after any failure
// the former archive is still there to be served.
bool SimServer::rebuildArchive(QString *error)
{
    const Scenario &s = mOptions.scenario;
    QTemporaryDir scratch(mOptions.stateDir.isEmpty()
                              ? QDir::tempPath() + QStringLiteral("/simserver-XXXXXX")
                              : mOptions.stateDir + QStringLiteral("/archive-XXXXXX"));
    if (!scratch.isValid()) {
        *error = QStringLiteral("no scratch folder for the archive");
        return false;
    }
    QString source = mOptions.projectDir;
    const bool withoutIni = s.missingIniOnce || s.missingIniAlways;
    if (withoutIni || s.brokenDefinitionsOnce || s.padProjectKiB > 0) {
        // A staged copy, so the project folder itself is never changed.
        source = scratch.filePath(QStringLiteral("stage"));
        if (!copyTree(mOptions.projectDir, source,
                      withoutIni ? QStringLiteral("TolvarinScada.ini") : QString())) {
            *error = QStringLiteral("cannot stage the project folder");
            return false;
        }
        if (s.brokenDefinitionsOnce && !cutDefinitionsFile(source)) {
            *error = QStringLiteral("cannot cut the staged definitions file");
            return false;
        }
        if (s.padProjectKiB > 0) {
            // The command line allows at most 256 * 1024 KiB, which makes 268435456 bytes and
            // still fits an int.
            QByteArray filler(s.padProjectKiB * 1024, '\0');
            // Pseudo-random bytes hardly compress, so the archive really grows by about the asked
            // size, where zeros would shrink to almost nothing. The fixed seed gives the same
            // filler on each rebuild.
            std::mt19937 rng(12345);
            for (char &c : filler) {
                c = static_cast<char>(rng());
            }
            QFile pad(source + QStringLiteral("/padding.bin"));
            if (!pad.open(QIODevice::WriteOnly) || pad.write(filler) != filler.size()) {
                *error = QStringLiteral("cannot write the filler file");
                return false;
            }
        }
    }
    const QString archivePath = scratch.filePath(QStringLiteral("project.archive"));
    FolderCompressor compressor;
    if (!compressor.compressFolder(source, archivePath)) {
        *error = QStringLiteral("cannot pack the project folder %1").arg(mOptions.projectDir);
        return false;
    }
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read back the project archive");
        return false;
    }
    mArchive = archive.readAll();
    return true;
}

// Fills mPageRights, from a page's relative path to its two rights masks, for handleFileRequest.
// switchProject calls it again, hence the clear: paths of the former project must not remain.
void SimServer::loadPageRights()
{
    mPageRights.clear();
    QSettings ini(QDir(mOptions.projectDir).filePath(QStringLiteral("TolvarinScada.ini")),
                  QSettings::IniFormat);
    const int count = ini.beginReadArray(QStringLiteral("EkranDosyasi"));
    for (int i = 0; i < count; ++i) {
        ini.setArrayIndex(i);
        // A record's fields have to be read in the order and with the stream version they were
        // written with. Those not used here are read only to get to the rights at the end.
        QDataStream in(ini.value(QStringLiteral("ScaData")).toByteArray());
        in.setVersion(QDataStream::Qt_5_4);
        QString name;
        QString relativePath;
        qint32 id = 0;
        QString icon;
        bool geoView = false;
        qint32 type = 0;
        qint64 rights = 0;
        qint64 rights2 = 0;
        in >> name >> relativePath >> id >> icon >> geoView >> type >> rights >> rights2;
        // A record that ends early leaves the status not Ok, and its half-read values are not
        // stored.
        if (in.status() == QDataStream::Ok && !relativePath.isEmpty()) {
            mPageRights.insert(relativePath, qMakePair(rights, rights2));
        }
    }
    ini.endArray();
}

int SimServer::loggedInCount() const
{
    int n = 0;
    for (const Session *s : mSessions) {
        n += s->loggedIn ? 1 : 0;
    }
    return n;
}

// Null for a link that is unknown or already gone; delayed answers rely on that.
SimServer::Session *SimServer::sessionOf(PeerLink *link)
{
    return mSessions.value(link, nullptr);
}

// Goes round the positive range of a short, 1 to 32767, starting after the last id given, so a
// freed id is not taken again at once. Ids of sessions still in mSessions are passed over. -1
// means that none is free.
short SimServer::nextFederateId()
{
    for (int attempt = 0; attempt < 32767; ++attempt) {
        mLastFederateId = static_cast<short>(mLastFederateId >= 32767 ? 1 : mLastFederateId + 1);
        bool inUse = false;
        for (const Session *s : mSessions) {
            inUse = inUse || s->fedId == mLastFederateId;
        }
        if (!inUse) {
            return mLastFederateId;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- connection events

void SimServer::peerConnected(PeerLink *link)
{
    // Counts connections over the whole run. A new link can get the address of a deleted one, but
    // a serial does not come back.
    static quint64 serial = 0;
    auto *session = new Session;
    session->link = link;
    session->serial = ++serial;
    session->lastHeardMs = wallNow();
    session->pumpTimer.setSingleShot(true);
    // The lambdas hold the session by plain pointer. That works because the timers are its members
    // and end with it.
    connect(&session->pumpTimer, &QTimer::timeout, this, [this, session] { pump(*session); });
    connect(&session->partTimer, &QTimer::timeout, this, [this, session] { sendNextPart(*session); });
    session->dropTimer.setSingleShot(true);
    connect(&session->dropTimer, &QTimer::timeout, this,
            [this, session] { dropSession(*session, QStringLiteral("drop-after scenario")); });
    // In the map before the greeting is sent: the write can already call back with data from the
    // client or with its disconnect, and both look the session up.
    mSessions.insert(link, session);
    log(QStringLiteral("client %1 connected (node %2)").arg(link->remoteAddress()).arg(link->nodeId()));
    sendGreeting(*session);
}

// Each session ends here, whether the client left or dropSession had the link closed. It is taken
// out of mSessions first, so delayed answers and pushes no longer find it, and a second call for
// the same link does nothing.
void SimServer::peerDisconnected(PeerLink *link)
{
    Session *session = mSessions.take(link);
    if (!session) {
        return;
    }
    log(QStringLiteral("client %1 (%2) disconnected")
            .arg(link->remoteAddress(), session->loggedIn ? session->user.name : QStringLiteral("no login")));
    // A write that flushes the socket can lead here from inside a handler
    // that still holds the session: it is closed now and deleted once the
    // event loop runs again.
    session->closing = true;
    session->pumpTimer.stop();
    session->partTimer.stop();
    session->dropTimer.stop();
    mEndedSessions.append(session);
    QMetaObject::invokeMethod(
        this,
        [this, session] {
            // The list is the owner: only the code that takes the session out of it may delete it.
            if (mEndedSessions.removeOne(session)) {
                delete session;
            }
        },
        Qt::QueuedConnection);
}

// Sorts messages by the state they need. Connection request and login come before a login exists,
// a clock request is answered only after it, and anything else without a login is dropped. What
// remains is handled now, after a delay, or when holding ends.
void SimServer::messageReceived(PeerLink *link, const msg::Message &message)
{
    Session *session = sessionOf(link);
    if (!session || session->closing) {
        return;
    }
    // Each message counts as a sign of life, even one that is dropped further down, so
    // dropSilentSessions spares the client.
    session->lastHeardMs = wallNow();
    const int id = message.getMsgId();
    if (id == 3) {
        handleConnectionRequest(*session);
        return;
    }
    if (id == 17) {
        if (mOptions.scenario.slowLoginMs > 0) {
            // A server slow to log in: the answer comes late, on the connection it was asked on.
            const quint64 serial = session->serial;
            // The message is copied into the lambda, as the caller's need not outlive this call,
            // and link serves only as a key. By the time this runs the link may be gone or a new
            // one may have its address; the serial tells the two apart.
            QTimer::singleShot(mOptions.scenario.slowLoginMs, this, [this, link, serial, message] {
                Session *s = sessionOf(link);
                if (s && s->serial == serial && !s->closing) {
                    handleLogin(*s, message);
                }
            });
            return;
        }
        handleLogin(*session, message);
        return;
    }
    if (id == 2) {
        if (session->loggedIn) {
            sendClock(*session);
        }
        return;
    }
    if (!session->loggedIn) {
        log(QStringLiteral("dropped message %1 from %2: not logged in").arg(id).arg(link->remoteAddress()));
        return;
    }
    // A slow server: requests wait before they are handled; tag polls, clocks and
    // acknowledgements do not. The answer goes on the connection it was asked on.
    const bool request = id == 21 || id == 23 || id == 30 || id == 32 || id == 35 || id == 39 || id == 100;
    // Overtaking: the answer to a request asked while an earlier one waits comes first.
    const bool overtakes = mOptions.scenario.overtakingAnswers && session->heldRequests > 0;
    // Holding comes before the delay: while answers are held, neither slowAnswersMs nor overtaking
    // has a say.
    const bool hold = request && mOptions.scenario.holdAnswers;
    // Slow tag polls, apart from the rest.
    const bool slowPoll = id == 16 && mOptions.scenario.slowPollsMs > 0;
    // With slowAnswersMs at 5000 and overtaking on, a first request waits and makes heldRequests
    // 1; a second one asked a second later is handled at once. Without overtaking the second waits
    // its own 5 s and keeps its place.
    if (hold || slowPoll || (request && mOptions.scenario.slowAnswersMs > 0 && !overtakes)) {
        const quint64 serial = session->serial;
        // A poll is no request another could overtake.
        const bool counted = !slowPoll;
        if (counted) {
            ++session->heldRequests;
        }
        auto answer = [this, link, serial, message, counted] {
            Session *s = sessionOf(link);
            if (s && counted) {
                s->heldRequests = qMax(0, s->heldRequests - 1);
            }
            // The session is looked up and checked again because it can have ended, or begun to
            // close, during the wait.
            if (s && s->serial == serial && s->loggedIn && !s->closing) {
                handleRequest(*s, message);
            }
        };
        if (hold) {
            // Run in order of arrival when hold-answers is switched off. mHeldIds gets the message
            // id at the same index.
            mHeldAnswers.append(answer);
            mHeldIds.append(id);
        } else {
            QTimer::singleShot(slowPoll ? mOptions.scenario.slowPollsMs : mOptions.scenario.slowAnswersMs,
                               this, answer);
        }
        return;
    }
    handleRequest(*session, message);
}

void SimServer::handleRequest(Session &session, const msg::Message &message)
{
    // A flood of answers: reads are answered again and again (writes,
    // acknowledgements and saved queries change state, so they are not).
    const int id = message.getMsgId();
    const bool read = id == 16 || id == 23 || id == 30 || id == 35 || id == 39;
    // With repeatAnswers at 3 a read is answered three times, each under the request's number.
    // closing is looked at before each turn because an answer can end the connection; the session
    // object outlives the loop, as its deletion waits for the event loop.
    const int times = read ? qMax(1, mOptions.scenario.repeatAnswers) : 1;
    for (int i = 0; i < times && !session.closing; ++i) {
        answerRequest(session, message);
    }
}

// Picks the handler by message id and is called once per repetition. An id without a case gets no
// reply, not even an error.
void SimServer::answerRequest(Session &session, const msg::Message &message)
{
    switch (message.getMsgId()) {
    case 16:
        handleTagRequest(session, message);
        break;
    case 21:
        handleWrite(session, message);
        break;
    case 23:
        handleTrendRequest(session, message);
        break;
    case 27:
        handleAcknowledge(session, message);
        break;
    case 30:
        handleReportRequest(session, message);
        break;
    case 32:
        handleProjectRequest(session);
        break;
    case 35:
        handleDbQuery(session, message);
        break;
    case 39:
        handleFileRequest(session, message);
        break;
    case 100:
        handleJson(session, message);
        break;
    default:
        break; // ids this server does not answer
    }
}

// ---------------------------------------------------------------- sending

QByteArray SimServer::frame(Session &session, msg::Message &message, qint64 transactionId)
{
    // Header fields shared by all messages are set here, just before the bytes are taken, so
    // handlers fill in only their own content. An empty result means that the message did not fit;
    // send then writes nothing.
    message.setSenderId(0);
    // The first greeting goes out with -1, as no id has been given yet; a second greeting after
    // the acceptance carries the session's id.
    message.setReceiverId(session.accepted ? session.fedId : -1);
    message.setNodeId(session.link->nodeId());
    message.setTime(now());
    message.setTransactionId(transactionId);
    if (message.hasWriteError()) {
        log(QStringLiteral("message %1 does not fit a frame; not sent").arg(message.getMsgId()));
        return QByteArray();
    }
    // A deep copy: the message is a local of the caller and its buffer ends with it, while the
    // frames of a transfer wait in a list.
    return QByteArray(message.getBuffer(), message.getBufferSize());
}

// The way for answers of one frame; queueTransfer builds its frames itself and sends them part by
// part. The meter leaves out what writeFrame is going to discard, hence the same two tests here.
void SimServer::send(Session &session, msg::Message &message, qint64 transactionId)
{
    const QByteArray bytes = frame(session, message, transactionId);
    if (!bytes.isEmpty()) {
        if (!session.closing && !silent()) {
            mMeter.record(SendMeter::kindOf(message.getMsgId()), bytes.size(), wallNow());
        }
        writeFrame(session, bytes);
    }
}

bool SimServer::silent() const
{
    return wallNow() < mSilentUntilMs;
}

// The last gate before the link. A frame that comes during a silent period is lost, not sent
// afterwards.
void SimServer::writeFrame(Session &session, const QByteArray &bytes)
{
    if (session.closing || silent()) {
        return; // a silent server sends nothing at all
    }
    const Scenario &s = mOptions.scenario;
    QByteArray out = bytes;
    if (s.junkBetweenFrames) {
        out.prepend(kJunk);
    }
    // The outBuffer test keeps the order: if tiny-writes or merge-frames is switched off while
    // bytes still wait, a new frame joins the queue behind them instead of overtaking.
    if (!s.tinyWrites && !s.mergeFrames && session.outBuffer.isEmpty()) {
        session.link->writeBytes(out);
        return;
    }
    session.outBuffer.append(out);
    // A running timer is not started again, so under steady traffic merged frames still leave
    // about every 20 ms.
    if (!session.pumpTimer.isActive()) {
        session.pumpTimer.start(s.tinyWrites ? 0 : 20); // merged: gather what comes in 20 ms
    }
}

void SimServer::pump(Session &session)
{
    if (session.closing || session.outBuffer.isEmpty()) {
        return;
    }
    if (mOptions.scenario.tinyWrites) {
        // Pieces grow from 1 to 7 bytes and then start over: the first frame of a session, if 10
        // bytes long, goes out as 1, 2, 3 and 4 bytes. With both switches on, tiny writes win over
        // merged frames.
        const int n = qMin(session.outBuffer.size(), 1 + session.tinyStep++ % 7);
        session.link->writeBytes(session.outBuffer.left(n));
        session.outBuffer.remove(0, n);
        if (!session.outBuffer.isEmpty()) {
            session.pumpTimer.start(0);
        }
        return;
    }
    session.link->writeBytes(session.outBuffer);
    session.outBuffer.clear();
}

// Sent on connecting, and once more after the acceptance in the second-first scenario. It tells
// the client the address it is seen under.
void SimServer::sendGreeting(Session &session)
{
    user::FirstMessage greeting;
    greeting.setFedIP(session.link->remoteAddress().toStdString());
    send(session, greeting);
}

// A clock carries the current project version, which is how bumpVersion tells clients of a new
// project. Callers need not check the session: a clock that would come at the wrong time is left
// out without a word.
void SimServer::sendClock(Session &session)
{
    // A clock during a project download makes the client ask for the project again.
    if (!session.loggedIn || session.projectTransferActive || wallNow() < session.clocksQuietUntilMs) {
        return;
    }
    user::ClockUpdateMessage clock;
    clock.setProjectVersion(mProjectVersion);
    send(session, clock);
}

// The active alarms this user may read, as copies. One whose definition is gone is left out. If
// level is given, it is raised to the highest alarm_level among them but not lowered, so the
// caller sets the value to start from.
QList<AlarmLog> SimServer::visibleAlarms(const Session &session, int *level) const
{
    QList<AlarmLog> visible;
    for (const AlarmLog &log : mAlarms.activeAlarms()) {
        const pAlarmItem_t *d = mAlarms.definition(log.alarmId);
        if (d && session.user.allows(d->readRight1, d->readRight2)) {
            visible.append(log);
            if (level)
                *level = qMax(*level, int(d->alarm_level));
        }
    }
    return visible;
}

QString SimServer::alarmsSeen() const
{
    QStringList seen;
    for (const Session *session : mSessions) {
        if (session->loggedIn)
            seen << QStringLiteral("%1 %2").arg(session->user.name).arg(visibleAlarms(*session).size());
    }
    // Sorted, so the reply does not depend on the order in which the sessions are stored.
    seen.sort();
    return QStringLiteral("alarms seen: ") + seen.join(QStringLiteral(", "));
}

// The one logged-in session a control command asks about: the only one, or,
// when the argument starts with "@USER", the first of that user's (sessions of
// one user are shown the same); null when there is none or no sure one. The
// rest of the argument goes to *rest.
const SimServer::Session *SimServer::askedSession(const QString &argument, QString *rest, int *sessions) const
{
    QString user;
    *rest = argument;
    // For "@admin 5 7" the user is admin and *rest becomes "5 7"; without the sign *rest is the
    // whole argument.
    if (argument.startsWith(QLatin1Char('@'))) {
        user = argument.section(QLatin1Char(' '), 0, 0).mid(1);
        *rest = argument.section(QLatin1Char(' '), 1);
    }
    const Session *only = nullptr;
    int count = 0;
    for (const Session *session : mSessions) {
        if (!session->loggedIn || session->closing || (!user.isEmpty() && session->user.name != user))
            continue;
        ++count;
        if (!only)
            only = session;
    }
    *sessions = count;
    // Null stands both for no session and for too many; *sessions lets the caller tell 0 from 2 or
    // more.
    return user.isEmpty() && count > 1 ? nullptr : only;
}

// What the one logged-in session (or the user's, "@USER") is shown, entry by
// entry (log id, alarm id, state), sorted; nothing sure with several sessions.
QString SimServer::alarmStates(const QString &argument) const
{
    QString rest;
    int sessions = 0;
    const Session *only = askedSession(argument, &rest, &sessions);
    if (!only)
        return sessions > 1 ? QStringLiteral("alarm states: more than one session")
                            : QStringLiteral("alarm states: no session");
    QList<std::tuple<int, int, int>> entries;
    for (const AlarmLog &log : visibleAlarms(*only))
        entries.append({log.logId, log.alarmId, log.state});
    // Tuples compare as numbers, by log id, then alarm id, then state. Sorting the finished texts
    // would put 10 before 9.
    std::sort(entries.begin(), entries.end());
    QStringList texts;
    for (const auto &e : entries)
        texts << QStringLiteral("%1:%2:%3").arg(std::get<0>(e)).arg(std::get<1>(e)).arg(std::get<2>(e));
    return QStringLiteral("alarm states: %1 %2").arg(only->user.name, texts.join(QLatin1Char(',')));
}

// Another station's operator acknowledges up to N raised alarms.
QString SimServer::acknowledgeAsOther(const QString &argument)
{
    bool ok = false;
    const int count = argument.toInt(&ok);
    if (!ok || count < 1) {
        return QStringLiteral("usage: ack-other N");
    }
    // Counts only acknowledgements the engine accepted; alarms already acknowledged are passed
    // over and do not use up N. Clients hear of all of them in one push at the end.
    int done = 0;
    for (const AlarmLog &log : mAlarms.activeAlarms()) {
        if (done >= count) {
            break;
        }
        if (log.state != AlarmAcknowledged &&
            mAlarms.acknowledge(log.alarmId, QStringLiteral("other station"), QString(), now()) ==
                AlarmEngine::Acknowledged) {
            ++done;
        }
    }
    if (done > 0) {
        pushAlarms();
    }
    return QStringLiteral("acknowledged %1 alarms as another station").arg(done);
}

// Sends the session its whole visible list each time, not the changes since the last one, and
// sends it even when empty.
void SimServer::sendAlarms(Session &session)
{
    user::ActiveAlarmsMessage message;
    int level = 0;
    QList<AlarmLog> visible = visibleAlarms(session, &level);
    QList<AlarmLog *> pointers;
    // setAlarmData takes pointers, and these point into visible, which must neither change nor go
    // away before send has built the frame.
    for (AlarmLog &log : visible) {
        pointers.append(&log);
    }
    message.setAlarmData(pointers);
    message.setAlarmLevel(quint16(level));
    send(session, message);
    mMeter.addAlarms(visible.size(), wallNow());
}

// Cuts bytes into parts and queues them as finished frames. With the default part size, 600000
// bytes give parts of 262144, 262144 and 75712. Because the frames are built here, a project
// switched during a slow download does not mix into it. Without a pause they are all written
// before this returns.
void SimServer::queueTransfer(Session &session, int responseType, const QByteArray &bytes,
                              const QString &fileName, qint64 transactionId, bool isProject)
{
    const QList<QByteArray> parts = ProjectFiles::split(bytes, mOptions.partSize);
    if (parts.isEmpty()) {
        log(QStringLiteral("nothing to send for \"%1\" (empty); the client would wait for ever")
                .arg(fileName));
        return;
    }
    QList<int> order;
    for (int i = 0; i < parts.size(); ++i) {
        order.append(i);
    }
    if (mOptions.scenario.shuffleParts && parts.size() > 1) {
        // Seeded from the request's number and the part count, so the same request is shuffled the
        // same way each time.
        std::mt19937 rng(quint32(transactionId) ^ quint32(parts.size()));
        std::shuffle(order.begin(), order.end(), rng);
        // A shuffle can leave the order as it was, quite often with two parts. Reversing then
        // makes sure the parts really arrive out of order.
        if (std::is_sorted(order.begin(), order.end())) {
            std::reverse(order.begin(), order.end());
        }
    }
    Transfer transfer;
    transfer.isProject = isProject;
    // The part whose zlib stream is broken, once, when asked for.
    const int corruptPart = isProject && mOptions.scenario.corruptPartOnce ? int(parts.size()) / 2 : -1;
    // -1 matches no part. Of 5 parts the one at index 2 is damaged and logged as part 3. The flag
    // is cleared before anything is sent, so the next download is whole again.
    if (corruptPart >= 0) {
        mOptions.scenario.corruptPartOnce = false;
        log(QStringLiteral("part %1 of this project download is sent corrupt").arg(corruptPart + 1));
    }
    for (int i : order) {
        RawTransferPart part;
        part.setResponseType(FileResponseType(responseType));
        // Taken over the plain bytes, before setFileData packs them.
        part.setChecksum(qChecksum(parts[i].constData(), uint(parts[i].size())));
        // Good part numbers run from 1 to this count. In the broken-files scenario a file of 3
        // parts claims the numbers 4, 5 and 6 instead.
        part.setTotalPartCount(parts.size());
        // A part number beyond the count: the client refuses the file.
        part.setCurrentPartNo(!isProject && mOptions.scenario.brokenFiles ? parts.size() + 1 + i : i + 1);
        part.setFileData(parts[i]);
        if (i == corruptPart) {
            QByteArray packed = part.packedFileData();
            // Overwrites up to eight bytes from offset 6 on; with 14 packed bytes or more the
            // length does not change. Part number, count and checksum remain those of the good
            // part, so only unpacking can fail.
            packed.replace(6, qMin(8, packed.size() - 6), QByteArray(8, '\xff'));
            part.setPackedData(packed);
        }
        part.setFileName(fileName);
        transfer.frames.append(frame(session, part, transactionId));
    }
    if (isProject && mOptions.scenario.dropDuringDownload) {
        transfer.dropHalfway = true;
        mOptions.scenario.dropDuringDownload = false; // once
    }
    if (responseType == TrendDataResponse && mOptions.scenario.dropDuringTrendOnce) {
        transfer.dropHalfway = true;
        mOptions.scenario.dropDuringTrendOnce = false;
    }
    if ((responseType == FileDataResponse || responseType == ComxDataResponse) &&
        mOptions.scenario.dropDuringFileOnce) {
        transfer.dropHalfway = true;
        mOptions.scenario.dropDuringFileOnce = false;
    }
    // From here on sendClock sends nothing and handleProjectRequest ignores a second request,
    // until sendNextPart has taken the last part.
    if (isProject) {
        session.projectTransferActive = true;
    }
    // Transfers of one session go out one after the other; parts of two files are not interleaved.
    session.transfers.append(transfer);
    if (mOptions.scenario.slowDownloadMs > 0) {
        // The timer sends the first part as well, after one pause. If it already runs for an
        // earlier transfer it is left alone, so that one's rhythm is not disturbed.
        if (!session.partTimer.isActive()) {
            session.partTimer.start(mOptions.scenario.slowDownloadMs);
        }
        return;
    }
    // This also sends what an earlier slow transfer left over if the pause was switched off
    // meanwhile. Both conditions are read anew each turn, because a write can call back into
    // handlers that send parts themselves or end the session.
    while (!session.transfers.isEmpty() && !session.closing) {
        sendNextPart(session);
    }
}

// Sends one part of the first transfer. It is called by partTimer and by the loop in
// queueTransfer, possibly one inside the other, so it has to cope with a list that is already
// empty.
void SimServer::sendNextPart(Session &session)
{
    if (session.transfers.isEmpty() || session.closing) {
        session.partTimer.stop();
        return;
    }
    Transfer &t = session.transfers.first();
    const QByteArray &bytes = t.frames[t.sent];
    // Of 5 parts, two go out and the connection is dropped in place of the third. A single part
    // has no middle between frames, so half of its bytes are written first.
    if (t.dropHalfway && (t.frames.size() == 1 || t.sent == t.frames.size() / 2)) {
        if (t.frames.size() == 1) {
            // Has to come before dropSession, which sets closing and so keeps writeFrame from
            // sending.
            writeFrame(session, bytes.left(bytes.size() / 2));
        }
        dropSession(session, QStringLiteral("drop-during-download scenario"));
        return;
    }
    // Flushing the socket may hand received data on at once, and the handlers
    // may queue and send further parts: the books are done before the write.
    const QByteArray frame = bytes;
    ++t.sent;
    if (t.sent == t.frames.size()) {
        if (t.isProject) {
            session.projectTransferActive = false;
            // Quiet time counts from the last part, so the client can take the project in before a
            // clock reaches it.
            session.clocksQuietUntilMs = wallNow() + mOptions.quietAfterDownloadMs;
            log(QStringLiteral("project sent to %1 in %2 parts").arg(session.user.name).arg(t.frames.size()));
        }
        // t and bytes refer into this list and are no longer valid afterwards; frame was copied
        // beforehand so that it can still be written.
        session.transfers.removeFirst();
        if (session.transfers.isEmpty()) {
            session.partTimer.stop();
        }
    }
    writeFrame(session, frame);
}

// ---------------------------------------------------------------- handling

void SimServer::handleConnectionRequest(Session &session)
{
    if (session.accepted) {
        return; // one acceptance per connection
    }
    session.fedId = nextFederateId();
    // Set before sending, so that frame already addresses the acceptance to the new id.
    session.accepted = true;
    user::ConnectionAcceptedMessage accepted;
    accepted.setFedId(session.fedId);
    accepted.setVornApiVersion(short(mOptions.scenario.apiVersion));
    accepted.setServerVersion(short(mOptions.scenario.serverVersion));
    accepted.setProjectName(mOptions.projectName);
    send(session, accepted);
    if (mOptions.scenario.secondFirstMessage) {
        sendGreeting(session);
    }
}

// Needs the acceptance first and takes one login per connection; a login at any other time is
// ignored without an answer. A refusal is answered and leaves the connection open for another try.
void SimServer::handleLogin(Session &session, const msg::Message &message)
{
    if (!session.accepted || session.loggedIn) {
        return;
    }
    const user::UserAuthRequestMessage request(message);
    const QString name = QString::fromStdString(request.getUserName());
    const UserGrant *grant =
        mOptions.scenario.refuseLogins
            ? nullptr
            : mUsers.authenticate(name, QByteArray::fromStdString(request.getPassWord()));
    user::UserAuthAcceptMessage answer;
    if (!grant) {
        log(QStringLiteral("login refused for \"%1\" from %2").arg(name, session.link->remoteAddress()));
        answer.setAuthState(false);
        send(session, answer);
        return;
    }
    session.loggedIn = true;
    // A copy, so a later grant command does not change the rights of a session already logged in.
    session.user = *grant;
    session.link->loggedIn();
    log(QStringLiteral("\"%1\" logged in from %2").arg(name, session.link->remoteAddress()));
    answer.setAuthState(true);
    answer.setSessionID(QByteArray::number(QRandomGenerator::global()->generate64(), 16).toStdString());
    answer.setProjectVersion(mOptions.scenario.projectVersionZero ? 0 : mProjectVersion);
    answer.setRights(grant->rights);
    answer.setRights2(grant->rights2);
    answer.setRoles(grant->roles);
    answer.setClientCfaultTimeout(10);
    answer.setClientCfaultBgColor(QStringLiteral("#8b0000"));
    answer.setClientCfaultTxtColor(QStringLiteral("#ffffff"));
    answer.setClientAccDenBgColor(QStringLiteral("#37474f"));
    answer.setClientAccDenTxtColor(QStringLiteral("#ffffff"));
    answer.setDisablePageSelector(false);
    send(session, answer);
    // Sent after the login answer, so the client has its rights and project version before the
    // first alarms arrive, and without waiting for the next push.
    sendAlarms(session);
    if (mOptions.scenario.dropAfterSeconds > 0) {
        session.dropTimer.start(mOptions.scenario.dropAfterSeconds * 1000);
    }
}

// All tags are read at one point in time, so the states in one answer belong together. A tag for
// which stateFor returns false is simply missing from the answer.
void SimServer::handleTagRequest(Session &session, const msg::Message &message)
{
    const user::TagRequestMessage request(message);
    const qint64 t = now();
    QList<pEtiketItem_t> states;
    for (int id : request.getTagIds()) {
        pEtiketItem_t item;
        if (mTags.stateFor(id, session.user, t, &item)) {
            states.append(item);
        }
    }
    user::TagStateMessage answer;
    answer.setTagData(states);
    // Every poll is answered, under its number, even when it holds no state.
    send(session, answer, message.getTransactionId());
}

// A refused write gets a log line but no answer; an accepted one is acknowledged as the writeAcks
// scenario says. The drop-answers test comes before mTags.write, so a write dropped there does not
// change the tag either.
void SimServer::handleWrite(Session &session, const msg::Message &message)
{
    const user::DataWriteRequestMessage request(message);
    const int tagId = request.getTagID();
    if (answerDropped(QStringLiteral("write"))) {
        return;
    }
    const TagSimulator::WriteResult result =
        mTags.write(tagId, request.parameters().data, session.user, now());
    if (result != TagSimulator::Written) {
        // Indexed by the result, so the texts have to stand in the order of the WriteResult enum:
        // result 2 is logged as "not allowed".
        static const char *const reasons[] = {"", "no such tag", "not allowed", "device link lost"};
        // The request's number tells a watcher which write this was.
        log(QStringLiteral("write of tag %1 by \"%2\" refused: %3 (write %4)")
                .arg(tagId)
                .arg(session.user.name, QLatin1String(reasons[result]))
                .arg(message.getTransactionId()));
        return;
    }
    log(QStringLiteral("\"%1\" wrote tag %2 = %3 (write %4)")
            .arg(session.user.name)
            .arg(tagId)
            .arg(mTags.valueAt(tagId, now()))
            .arg(message.getTransactionId()));
    if (mOptions.scenario.writeAcks != Scenario::WriteAcks::None) {
        user::DataWriteAckMessage ack;
        const bool named = mOptions.scenario.writeAcks == Scenario::WriteAcks::Named;
        send(session, ack, named ? message.getTransactionId() : 0);
    }
    // Comes after the acknowledgement, so an alarm list caused by this write follows it. Waiting
    // for the timer instead would delay the alarm by up to alarmEvaluateMs.
    evaluateAlarms();
}

void SimServer::handleTrendRequest(Session &session, const msg::Message &message)
{
    if (answerDropped(QStringLiteral("trend"))) {
        return;
    }
    const user::TagTrendRequestMessage request(message);
    const ReportQueryData query = request.getQueryData();
    // Every interval kind asks for its own stretch; an empty one gets empty blocks.
    const QueryPeriod period = QueryPeriod::resolve(query.timeinterval, now());
    const qint64 start = period.startMs;
    // An exclusive end is moved back by one millisecond: a period up to but not including 60000 is
    // asked as ending at 59999.
    const qint64 end = period.endInclusive ? period.endMs : period.endMs - 1;
    // One block per asked tag (at most kMaxTrendTags); unknown and unreadable tags get an
    // empty block, so that every request gets its answer.
    QList<int> blocks;
    QList<int> readable;
    for (int id : query.tagfilter.itemIdList) {
        // A repeated id would give the same block twice. Unknown and unreadable tags count towards
        // the limit too, as each gets a block.
        if (blocks.contains(id) || blocks.size() >= kMaxTrendTags) {
            continue;
        }
        blocks.append(id);
        const SimTag *t = mTags.tag(id);
        if (t && session.user.allows(t->readRight1, t->readRight2)) {
            readable.append(id);
        }
    }
    // A history of its own is used instead of mHistory because it has to hide values: NaN for a
    // tag this user may not read makes that tag's block an empty one.
    const HistoryQuery history([this, readable](int tagId, qint64 t) {
        return readable.contains(tagId) ? mTags.valueAt(tagId, t) : std::numeric_limits<double>::quiet_NaN();
    });
    QByteArray payload = history.trendPayload(blocks, start, end);
    if (mOptions.scenario.cutTrends) {
        // Cut before the split into parts, so the parts arrive complete with matching checksums
        // and only the content inside is broken.
        payload.truncate(payload.size() / 2);
    }
    queueTransfer(session, TrendDataResponse, payload, QString(), message.getTransactionId(), false);
}

// Gives ReportAnswer callbacks instead of data, so it asks for tag values and names as the query
// needs them. The answer is one single frame, unlike a trend, and does not go through
// queueTransfer.
void SimServer::handleReportRequest(Session &session, const msg::Message &message)
{
    if (answerDropped(QStringLiteral("report"))) {
        return;
    }
    const user::ReportRequestMessage request(message);
    const ReportQueryData query = request.getQueryData();
    ReportAnswer::Source source;
    for (int id : mTags.tagIds()) {
        const SimTag *t = mTags.tag(id);
        if (t && session.user.allows(t->readRight1, t->readRight2)) {
            source.tagIds.append(id);
        }
    }
    // A copy for the value callback, which answers NaN for a tag outside this list even when the
    // query names it.
    const QList<int> readable = source.tagIds;
    source.valueAt = [this, readable](int tagId, qint64 t) {
        return readable.contains(tagId) ? mTags.valueAt(tagId, t) : std::numeric_limits<double>::quiet_NaN();
    };
    source.tagName = [this](int tagId) {
        const SimTag *t = mTags.tag(tagId);
        return t ? t->name : QString::number(tagId);
    };
    source.alarms = mAlarmDefinitions;
    const ReportAnswer report(source);
    user::ReportResponseMessage answer;
    answer.setReportData(report.answer(query, now()));
    log(QStringLiteral("report request from %1 (content type %2, limit %3) answered")
            .arg(session.user.name)
            .arg(query.contentType)
            .arg(query.limitRowCount));
    // Report answers carry no reference to their request; the number is echoed
    // unless the scenario plays a server that echoes none.
    const qint64 number = mOptions.scenario.unnumberedReports ? 0 : message.getTransactionId();
    if (mOptions.scenario.dropDuringReportOnce) {
        mOptions.scenario.dropDuringReportOnce = false;
        const QByteArray bytes = frame(session, answer, number);
        // Half of the frame goes out first and the drop follows, since writeFrame sends nothing
        // for a closing session. The flag is already cleared, so only one report is hit.
        writeFrame(session, bytes.left(bytes.size() / 2));
        dropSession(session, QStringLiteral("drop-in report scenario"));
        return;
    }
    send(session, answer, number);
}

// The user needs the right to read the alarm and the right to write. There is no answer of its
// own: after a success all logged-in clients, this one included, get the new list, and a result
// other than Acknowledged changes nothing here.
void SimServer::handleAcknowledge(Session &session, const msg::Message &message)
{
    const user::AcknowledgeAlarmMessage request(message);
    const pAlarmItem_t *d = mAlarms.definition(request.getAlarmID());
    if (!d || !session.user.allows(d->readRight1, d->readRight2) || !session.user.mayWrite()) {
        log(QStringLiteral("acknowledgement of alarm %1 by \"%2\" refused")
                .arg(request.getAlarmID())
                .arg(session.user.name));
        return;
    }
    const AlarmEngine::AckResult result = mAlarms.acknowledge(
        request.getAlarmID(), session.user.name, QString::fromStdString(request.getAckMessage()), now());
    if (result == AlarmEngine::Acknowledged) {
        log(QStringLiteral("\"%1\" acknowledged alarm %2").arg(session.user.name).arg(request.getAlarmID()));
        pushAlarms();
    }
}

void SimServer::handleProjectRequest(Session &session)
{
    // A second copy would only queue up behind the first. The flag falls when the last part is
    // sent.
    if (session.projectTransferActive) {
        log(QStringLiteral("project requested again during its download; ignored"));
        return;
    }
    if (answerDropped(QStringLiteral("project"))) {
        return;
    }
    // The once scenarios are packed at the time of the request. The first rebuild makes the
    // damaged archive, of which a copy is kept to send; the second, with the flags cleared, puts
    // the usual one back into mArchive. If the first rebuild fails, the archive at hand is sent.
    QByteArray archive = mArchive;
    if (mOptions.scenario.missingIniOnce || mOptions.scenario.brokenDefinitionsOnce) {
        QString error;
        if (rebuildArchive(&error)) {
            archive = mArchive;
        }
        // The client asks again and again: only once.
        mOptions.scenario.missingIniOnce = false;
        mOptions.scenario.brokenDefinitionsOnce = false;
        QString ignored;
        rebuildArchive(&ignored);
    }
    log(QStringLiteral("sending the project (%1 bytes) to \"%2\"")
            .arg(archive.size())
            .arg(session.user.name));
    // The project goes out under number -1 and not the request's. Its shuffled order therefore
    // depends on the number of parts alone.
    queueTransfer(session, ProjectDataResponse, archive, mOptions.projectName + QStringLiteral(".prj"), -1,
                  true);
}

// An unknown or unreadable tag is answered with NaN, so the client is not left waiting and cannot
// tell the two cases apart.
void SimServer::handleDbQuery(Session &session, const msg::Message &message)
{
    if (answerDropped(QStringLiteral("dbq"))) {
        return;
    }
    const user::DbqTextRequestMessage request(message);
    const pQueryValueRequest_t r = request.getRequest();
    const SimTag *t = mTags.tag(r.reportTag);
    double value = std::numeric_limits<double>::quiet_NaN();
    if (t && session.user.allows(t->readRight1, t->readRight2)) {
        value = mHistory.aggregate(r.reportTag, r.reportType, r.reportUnit, r.timeFactor, now());
    }
    user::DbqTextResponseMessage answer;
    answer.setResponseData(value);
    send(session, answer, message.getTransactionId());
}

// Serves two kinds of names: components from the library, recognised by their prefix, and files by
// relative path, where a page listed in mPageRights needs matching rights. A refused, missing or
// empty file is logged and gets no answer at all.
void SimServer::handleFileRequest(Session &session, const msg::Message &message)
{
    if (answerDropped(QStringLiteral("file"))) {
        return;
    }
    const user::FileRequestMessage request(message);
    const QString name = request.getFileName();
    if (name.startsWith(kComponentRequestPrefix)) {
        const QString uid = name.mid(kComponentRequestPrefix.size());
        const QString path = mFiles->findComponent(uid);
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            log(QStringLiteral("component \"%1\" requested by \"%2\" is not in the library")
                    .arg(uid, session.user.name));
            return;
        }
        // Sent under the file name found in the library, not under the name the client asked with.
        queueTransfer(session, ComxDataResponse, file.readAll(), QFileInfo(path).fileName(),
                      message.getTransactionId(), false);
        return;
    }
    auto rights = mPageRights.constFind(name);
    if (rights != mPageRights.constEnd() && !session.user.allows(rights->first, rights->second)) {
        log(QStringLiteral("file \"%1\" refused to \"%2\": page rights").arg(name, session.user.name));
        return;
    }
    const QString path = mFiles->resolve(name);
    QFile file(path);
    // An empty path means that resolve found nothing to serve, so it is tested before an attempt
    // to open the file.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("requested file \"%1\" is missing or outside the project; not answered")
                .arg(name));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        log(QStringLiteral("requested file \"%1\" is empty; not answered").arg(name));
        return;
    }
    queueTransfer(session, FileDataResponse, bytes, name, message.getTransactionId(), false);
}

// A second dispatch, on the id inside the JSON message: 101 saves a query, 102 asks for all of
// them and is answered as 103, and 104 removes one. Saving and removing get no answer, not even
// when a query is refused.
void SimServer::handleJson(Session &session, const msg::Message &message)
{
    const user::JsonDataMessage request(message);
    const QString text = QString::fromStdString(request.jsonData());
    switch (request.jsonMsgId()) {
    case 101:
        if (!mQueries->save(text)) {
            log(QStringLiteral("saved query from \"%1\" refused (no name, or too many)")
                    .arg(session.user.name));
        }
        break;
    case 102: {
        if (answerDropped(QStringLiteral("saved"))) {
            break;
        }
        // The answer must fit one wire string: leave out whole queries that do not.
        QStringList texts = mQueries->texts();
        user::JsonDataMessage answer;
        answer.setJsonMsgId(103);
        // Joins all queries, tests the size and drops the last one until the rest fits: if three
        // are too long and two fit, the first two are sent. The list gets shorter on each turn, so
        // the loop ends at the latest when it is empty. The store itself keeps them all.
        while (true) {
            answer.setJsonData(texts.join(SavedQueryStore::Separator).toStdString());
            if (answer.fitsOnWire() || texts.isEmpty()) {
                break;
            }
            texts.removeLast();
            log(QStringLiteral("saved queries do not fit one message; the last ones are left out"));
        }
        send(session, answer, message.getTransactionId());
        break;
    }
    case 104:
        mQueries->remove(text);
        break;
    default:
        break;
    }
}

// Sets the count for one kind, replacing what was left of an earlier one; 0 turns it off. After
// "trend 2" the next two calls of answerDropped for "trend" return true.
QString SimServer::dropAnswers(const QString &argument)
{
    // The words have to match those the handlers pass to answerDropped, or a count set here would
    // not be used up.
    static const QStringList kinds{
        QStringLiteral("trend"), QStringLiteral("report"), QStringLiteral("dbq"),    QStringLiteral("file"),
        QStringLiteral("saved"), QStringLiteral("write"),  QStringLiteral("project")};
    const QString kind = argument.section(QLatin1Char(' '), 0, 0).toLower();
    bool ok = false;
    const int count = argument.section(QLatin1Char(' '), 1).trimmed().toInt(&ok);
    if (!kinds.contains(kind) || !ok || count < 0 || count > 1000000) {
        return QStringLiteral("usage: drop-answers %1 N (requests, 0..1000000)")
            .arg(kinds.join(QLatin1Char('|')));
    }
    mDropAnswers[kind] = count;
    return QStringLiteral("the next %1 %2 request(s) get no answer").arg(count).arg(kind);
}

// Uses up one dropped answer of the given kind. Handlers ask before they change or send anything
// and return at once on true. A kind that was not set is not in the map, so its requests pass.
bool SimServer::answerDropped(const QString &kind)
{
    auto left = mDropAnswers.find(kind);
    if (left == mDropAnswers.end() || *left <= 0) {
        return false;
    }
    --*left;
    log(QStringLiteral("%1 request taken and not answered (drop-answers, %2 more)").arg(kind).arg(*left));
    return true;
}

// ---------------------------------------------------------------- alarm storms

QString SimServer::storm(const QString &argument)
{
    bool ok = false;
    const int count = argument.toInt(&ok);
    if (!ok || count < 1 || count > 1000000) {
        return QStringLiteral("usage: storm N (alarms, 1..1000000)");
    }
    const int raised = mAlarms.raiseStorm(count, now());
    // One push for the whole storm, and none if nothing was raised.
    if (raised > 0) {
        pushAlarms();
    }
    return QStringLiteral("storm: %1 alarms raised (%2 held), %3 active")
        .arg(raised)
        .arg(mAlarms.stormSize())
        .arg(mAlarms.activeAlarms().size());
}

// Base 0 makes the prefix decide: 0x10 is 16, and a leading 0 means octal, so 010 is 8. Once a
// word fails, ok stays false and the rest is not read. The line is split at spaces, so a user name
// containing one cannot be given.
QString SimServer::grant(const QString &argument)
{
    const QStringList words = argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = words.size() == 4;
    const int roles = ok ? words.at(1).toInt(&ok, 0) : 0;
    const qint64 rights = ok ? words.at(2).toLongLong(&ok, 0) : 0;
    const qint64 rights2 = ok ? words.at(3).toLongLong(&ok, 0) : 0;
    if (!ok) {
        return QStringLiteral("usage: grant USER ROLES RIGHTS RIGHTS2");
    }
    // Mind the order: the command takes the roles first, setGrant takes them last.
    if (!mUsers.setGrant(words.at(0), rights, rights2, roles)) {
        return QStringLiteral("grant: no user \"%1\"").arg(words.at(0));
    }
    return QStringLiteral("grant: \"%1\" roles %2, rights %3 and %4 from the next login")
        .arg(words.at(0))
        .arg(roles)
        .arg(rights)
        .arg(rights2);
}

QString SimServer::flood(const QString &argument)
{
    bool ok = false;
    const int count = argument.toInt(&ok);
    if (!ok || count < 1 || count > 1000000) {
        return QStringLiteral("usage: flood N (entries, 1..1000000)");
    }
    const int raised = mAlarms.raiseFlood(count, now());
    if (raised > 0) {
        pushAlarms();
    }
    return QStringLiteral("flood: %1 entries raised, %2 active")
        .arg(raised)
        .arg(mAlarms.activeAlarms().size());
}

// Pushes even when nothing has changed, because the list is also the keep-alive of idle sessions.
// Churn comes first, so its changes go out with this same push.
void SimServer::onAlarmPushTimer()
{
    if (mChurn) {
        mAlarms.churn(now());
    }
    pushAlarms();
}

QString SimServer::calmStorm()
{
    const int cleared = mAlarms.calm();
    if (cleared > 0) {
        pushAlarms();
    }
    return QStringLiteral("calm: %1 alarms cleared, %2 active")
        .arg(cleared)
        .arg(mAlarms.activeAlarms().size());
}

// ---------------------------------------------------------------- periodic work

void SimServer::evaluateAlarms()
{
    // One time for the whole pass, so that all alarm conditions are judged at the same moment.
    // When evaluate returns false nothing is sent here, and the push timer repeats the list in its
    // own time.
    const qint64 t = now();
    if (mAlarms.evaluate([this, t](int tagId) { return mTags.valueAt(tagId, t); }, t)) {
        pushAlarms();
    }
}

void SimServer::pushAlarms()
{
    // A write to a peer that has gone ends its session at once: each session
    // is looked up again rather than iterated over.
    const QList<PeerLink *> links = mSessions.keys();
    for (PeerLink *link : links) {
        Session *s = mSessions.value(link, nullptr);
        if (s && s->loggedIn && !s->closing) {
            sendAlarms(*s);
        }
    }
}

// Looping over mSessions directly works because dropSession only marks a session and queues its
// closing. With a time-out of 60000, a session last heard 60001 ms ago is dropped and one at
// exactly 60000 is not yet.
void SimServer::dropSilentSessions()
{
    const qint64 limit = wallNow() - mOptions.zombieTimeoutMs;
    for (Session *s : mSessions) {
        if (!s->closing && s->lastHeardMs < limit) {
            dropSession(*s, QStringLiteral("silent for %1 ms").arg(mOptions.zombieTimeoutMs));
        }
    }
}

// Ends a session from the server's side in two steps: it stops sending and handling now, and the
// link is closed from the event loop. Until peerDisconnected takes it out, the session stays in
// mSessions with closing set. A second call does nothing.
void SimServer::dropSession(Session &session, const QString &why)
{
    if (session.closing) {
        return;
    }
    log(QStringLiteral("dropping %1 (%2)").arg(session.link->remoteAddress(), why));
    session.closing = true;
    session.pumpTimer.stop();
    session.partTimer.stop();
    session.dropTimer.stop();
    // Closed from the event loop, so no caller is left holding a deleted session.
    const quint64 serial = session.serial;
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            // Searched by serial, as the session can be gone by now and its link address in use
            // again. close can change mSessions through peerDisconnected, so the loop is left
            // right after it.
            for (auto it = mSessions.begin(); it != mSessions.end(); ++it) {
                if (it.value()->serial == serial) {
                    it.key()->close();
                    return;
                }
            }
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- commands

bool SimServer::bumpVersion(QString *error)
{
    // Kept first: once announced, the number must not come back after a restart.
    const quint64 next = ServedProject::after(mHighestVersion);
    if (!saveServedProject(next, next, error)) {
        return false;
    }
    // Raised before the rebuild. If that fails, the number is spent and the next bump takes a
    // later one, while mProjectVersion still goes with the old archive.
    mHighestVersion = next;
    if (!rebuildArchive(error)) {
        return false;
    }
    mProjectVersion = next;
    log(QStringLiteral("project version is now %1").arg(mProjectVersion));
    const QList<PeerLink *> links = mSessions.keys();
    for (PeerLink *link : links) {
        if (Session *s = mSessions.value(link, nullptr)) {
            // sendClock itself passes over sessions without a login and those in or just after a
            // project download.
            sendClock(*s);
        }
    }
    return true;
}

// Swaps the two folders and serves the new one under a new version; a second call goes back the
// same way, again with a new number. If a step fails, the folders are swapped once more and the
// former one is loaded again, because its tags, files and page rights may already have been
// replaced.
QString SimServer::switchProject()
{
    if (mOptions.variantProjectDir.isEmpty()) {
        return QStringLiteral("no other project folder to switch to");
    }
    const auto serveFolder = [this](QString *why) {
        if (!loadDefinitions(why, true)) {
            return false;
        }
        // A ProjectFiles is made for one folder, so each swap needs a new one.
        mFiles =
            std::make_unique<ProjectFiles>(mOptions.projectDir, mOptions.requestOnlyDir, mOptions.libraryDir);
        loadPageRights();
        evaluateAlarms();
        return true;
    };
    std::swap(mOptions.projectDir, mOptions.variantProjectDir);
    QString error;
    // bumpVersion packs and records whatever mOptions.projectDir names, so the swap and the
    // loading have to be done before it.
    if (!serveFolder(&error) || !bumpVersion(&error)) {
        std::swap(mOptions.projectDir, mOptions.variantProjectDir);
        QString ignored;
        serveFolder(&ignored);
        return QStringLiteral("project not switched: %1").arg(error);
    }
    return QStringLiteral("serving %1 as project version %2").arg(mOptions.projectDir).arg(mProjectVersion);
}

void SimServer::sendInfo(const QString &text)
{
    // One number per call, shared by all receivers of the text and counted over the whole run.
    static int messageId = 0;
    QJsonObject info{{"messageId", ++messageId},
                     {"messageTitle", QStringLiteral("Server information")},
                     {"messageDescription", QStringLiteral("simulated server")},
                     {"messageContent", text},
                     {"senderUname", QStringLiteral("simserver")},
                     {"receiverUname", QString()},
                     {"infoMesTip", 0}};
    const QList<PeerLink *> links = mSessions.keys();
    for (PeerLink *link : links) {
        Session *s = mSessions.value(link, nullptr);
        if (!s || !s->loggedIn) {
            continue;
        }
        user::JsonDataMessage message;
        message.setJsonMsgId(105);
        // The object is used again for each client; only the receiver's name changes.
        info.insert(QStringLiteral("receiverUname"), s->user.name);
        message.setJsonData(QJsonDocument(info).toJson(QJsonDocument::Compact).toStdString());
        if (!message.fitsOnWire()) {
            log(QStringLiteral("information text too long for one message"));
            return;
        }
        // A random number of at least 1 stands in place of a request's number, since no request
        // stands behind this message.
        send(*s, message, QRandomGenerator::global()->bounded(1, std::numeric_limits<int>::max()));
    }
}

void SimServer::dropAll()
{
    for (Session *s : mSessions) {
        dropSession(*s, QStringLiteral("drop command"));
    }
}

QString SimServer::tagValues(const QString &argument) const
{
    QString rest;
    int sessions = 0;
    const Session *only = askedSession(argument, &rest, &sessions);
    if (!only) {
        return QStringLiteral("tag values need one logged-in session; there are %1").arg(sessions);
    }
    constexpr qint64 stepMs = 100;
    constexpr qint64 longestMs = 10000;
    const qint64 t = now();
    QStringList entries;
    const QStringList ids = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &text : ids) {
        bool ok = false;
        const int id = text.toInt(&ok);
        pEtiketItem_t item;
        // The same check as for a tag poll, with this user's rights, so "none" means that the
        // client would get no state for the tag either.
        if (!ok || !mTags.stateFor(id, only->user, t, &item)) {
            entries << QStringLiteral("%1:none").arg(text);
            continue;
        }
        const double value = mTags.valueAt(id, t);
        qint64 steady = 0;
        // Walks back in steps of 100 ms while the value stays equal. A value that changed 250 ms
        // ago matches at 100 and 200 and differs at 300, so 200 is reported; the search ends at
        // 10000. NaN does not equal itself and gives 0.
        while (steady < longestMs && mTags.valueAt(id, t - steady - stepMs) == value) {
            steady += stepMs;
        }
        // 17 significant digits are enough to read the same double back.
        entries << QStringLiteral("%1:%2:%3:%4:%5")
                       .arg(id)
                       .arg(item.status)
                       .arg(qint32(item.typeCode))
                       .arg(QString::number(value, 'g', 17))
                       .arg(steady);
    }
    return QStringLiteral("tag values for %1: %2").arg(only->user.name, entries.join(QLatin1Char(' ')));
}

// flags and kinds belong together by index: "report" has index 2 and sets dropDuringReportOnce. A
// new kind needs an entry in both, at the same place.
QString SimServer::dropIn(const QString &kind)
{
    Scenario &s = mOptions.scenario;
    bool *flags[] = {&s.dropDuringTrendOnce, &s.dropDuringFileOnce, &s.dropDuringReportOnce,
                     &s.dropDuringDownload};
    static const QStringList kinds{QStringLiteral("trend"), QStringLiteral("file"), QStringLiteral("report"),
                                   QStringLiteral("project")};
    const int index = kinds.indexOf(kind.toLower());
    if (index < 0) {
        return QStringLiteral("usage: drop-in trend|file|report|project");
    }
    *flags[index] = true;
    return QStringLiteral("the next %1 answer will be cut").arg(kinds.at(index));
}

// This text is written by hand and nothing ties it to executeCommand, so a new or changed command
// has to be entered here as well.
QString SimServer::commandHelp()
{
    return QStringLiteral(
        "commands:\n"
        "  status                  connections, logins, project version, active alarms, and\n"
        "                          what was sent in the last second\n"
        "  alarms-seen             per logged-in session, the user and how many active alarms\n"
        "                          its rights let it see\n"
        "  alarm-states [@USER]    what the one logged-in session (or USER's) is shown: log id:\n"
        "                          alarm id:state of every entry, sorted\n"
        "  ack-other N             another station acknowledges up to N raised alarms\n"
        "  tag-values [@USER] ID...  what the one logged-in session (or USER's) is answered for the\n"
        "                          tags now:\n"
        "                          id:status:type:value:ms the value has been steady (up to 10000)\n"
        "  storm N                 raise N alarms at once and hold them raised\n"
        "  flood N                 raise N log entries at once over the alarms in turn (several\n"
        "                          entries per alarm when N exceeds them) and hold them\n"
        "  churn on|off            held storm and flood entries change state at every push\n"
        "  hold on|off             every tag keeps its value from now (writes still take)\n"
        "  calm                    end the storm and flood: their alarms leave the list\n"
        "  silent N                send nothing for N seconds (the client's watchdog fires)\n"
        "  drop-answers KIND N     take the next N requests of a kind and never answer them\n"
        "                          (trend, report, dbq, file, saved, write, project; 0: none)\n"
        "  drop                    drop every connection\n"
        "  drop-after N            drop each connection N s after its login, those logged in\n"
        "                          N s from now (0: off, also for those counting)\n"
        "  drop-download           drop in the middle of the next project download\n"
        "  bump-version            new project version, announced with a clock (reload)\n"
        "  switch-project          serve the changed project (pages, tags and alarms gone,\n"
        "                          renamed, added) as a new version, or back again\n"
        "  info TEXT               information message to every logged-in client\n"
        "  shuffle on|off          transfer parts in shuffled order\n"
        "  tiny-writes on|off      frames cut into writes of a few bytes\n"
        "  merge-frames on|off     several frames per write\n"
        "  junk on|off             stray bytes between frames\n"
        "  broken-files on|off     requested files and trend answers sent with part numbers\n"
        "                          beyond their count\n"
        "  cut-trends on|off       trend answers sent with their content cut in half\n"
        "  drop-trend              drop in the middle of the next trend answer\n"
        "  drop-in KIND            drop in the middle of the next answer of a kind (trend, file,\n"
        "                          report, project)\n"
        "  slow-answers MS         every request waits MS before it is answered (tag polls do not)\n"
        "  hold-answers on|off     every request waits until holding ends (tag polls do not);\n"
        "                          off answers the held ones in order\n"
        "  overtaking on|off       with slow-answers, a request asked while another waits is\n"
        "                          answered at once, before the earlier one\n"
        "  repeat-answers N        every tag poll, trend, report, database text and file request\n"
        "                          is answered N times (1: once)\n"
        "  second-first on|off     greet again after the acceptance\n"
        "  grant USER ROLES RIGHTS RIGHTS2  the user's role bits and page rights (numbers, 0x\n"
        "                          for hex) from its next login on; sessions logged in keep theirs\n"
        "  refuse-logins on|off    refuse every login\n"
        "  version-zero on|off     logins get project version 0\n"
        "  api-version N           announced API version (105 is the client's)\n"
        "  server-version N        announced server version (9142 offers an update)\n"
        "  slow-polls MS           every tag poll is answered MS late\n"
        "  clock-offset S          the server's clock S seconds off the machine's from now\n"
        "  slow-download MS        pause between transfer parts\n"
        "  missing-ini             the next project archive lacks TolvarinScada.ini\n"
        "  broken-project on|off   every project archive lacks TolvarinScada.ini\n"
        "  slow-login MS           every login is answered MS late\n"
        "  write-acks named|zero|none  acknowledge writes under their number, under 0, or not\n"
        "  report-numbers named|zero  answer report queries under their number, or under 0\n"
        "  broken-definitions      the next project archive's definitions file is cut in half\n"
        "  corrupt-part            one part of the next project download has a broken zlib stream\n"
        "  quit                    stop the server\n");
}

// Runs one command line and returns the reply, empty for an empty line. "Storm 50" gives the
// command storm, in lower case, and the argument 50. Many commands only change the scenario, which
// the handlers read at their next use, so nothing has to be restarted.
QString SimServer::executeCommand(const QString &line)
{
    const QString trimmed = line.trimmed();
    const QString command = trimmed.section(QLatin1Char(' '), 0, 0).toLower();
    const QString argument = trimmed.section(QLatin1Char(' '), 1).trimmed();
    Scenario &s = mOptions.scenario;
    bool numberOk = false;
    // Parsed once for all commands. Those that want a number look at numberOk, so "silent" without
    // one is refused instead of being taken as 0.
    const int number = argument.toInt(&numberOk);
    // Accepts exactly on and off; anything else, ON in capitals included, leaves the flag as it
    // was and returns the usage text.
    auto onOff = [&](bool &flag, const char *what) -> QString {
        if (argument != QLatin1String("on") && argument != QLatin1String("off")) {
            return QStringLiteral("usage: %1 on|off").arg(command);
        }
        flag = argument == QLatin1String("on");
        return QStringLiteral("%1 %2").arg(QLatin1String(what), argument);
    };
    // Both bounds are allowed values. The target is written only when the number passes, so after
    // a refusal the former setting still holds.
    auto boundedNumber = [&](int &target, int lo, int hi, const char *what) -> QString {
        if (!numberOk || number < lo || number > hi) {
            return QStringLiteral("usage: %1 N (%2..%3)").arg(command).arg(lo).arg(hi);
        }
        target = number;
        return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(number);
    };

    if (command.isEmpty()) {
        return QString();
    }
    if (command == QLatin1String("help")) {
        return commandHelp();
    }
    if (command == QLatin1String("status")) {
        return QStringLiteral("%1 connections, %2 logged in, project version %3, %4 active alarms%5; %6")
            .arg(mSessions.size())
            .arg(loggedInCount())
            .arg(mProjectVersion)
            .arg(mAlarms.activeAlarms().size())
            .arg(silent() ? QStringLiteral(", silent") : QString())
            .arg(mMeter.describe(wallNow()));
    }
    if (command == QLatin1String("alarms-seen")) {
        return alarmsSeen();
    }
    if (command == QLatin1String("alarm-states")) {
        return alarmStates(argument);
    }
    if (command == QLatin1String("ack-other")) {
        return acknowledgeAsOther(argument);
    }
    if (command == QLatin1String("tag-values")) {
        return tagValues(argument);
    }
    if (command == QLatin1String("storm")) {
        return storm(argument);
    }
    if (command == QLatin1String("flood")) {
        return flood(argument);
    }
    if (command == QLatin1String("churn")) {
        return onOff(mChurn, "state changes of held alarms at every push");
    }
    if (command == QLatin1String("hold")) {
        if (argument != QLatin1String("on") && argument != QLatin1String("off")) {
            return QStringLiteral("usage: hold on|off");
        }
        if (argument == QLatin1String("on")) {
            mTags.hold(now());
        } else {
            mTags.release(now());
        }
        return QStringLiteral("tag values held: %1").arg(argument);
    }
    if (command == QLatin1String("calm")) {
        return calmStorm();
    }
    if (command == QLatin1String("silent")) {
        if (!numberOk || number < 0 || number > 3600) {
            return QStringLiteral("usage: silent N (seconds, 0..3600)");
        }
        // A new period replaces the one before, so "silent 0" ends a silence at once.
        mSilentUntilMs = wallNow() + qint64(number) * 1000;
        return QStringLiteral("silent for %1 s").arg(number);
    }
    if (command == QLatin1String("drop")) {
        const int n = mSessions.size();
        dropAll();
        return QStringLiteral("dropping %1 connections").arg(n);
    }
    if (command == QLatin1String("drop-after")) {
        const QString told = boundedNumber(s.dropAfterSeconds, 0, 86400, "drop after (s)");
        // boundedNumber shows a refusal only in its text, and its good reply here starts with
        // "drop after". A refused number must not restart timers that already run.
        if (told.startsWith(QLatin1String("usage"))) {
            return told;
        }
        // Sessions logged in already count from now; 0 calls off the drops they wait for.
        for (Session *session : qAsConst(mSessions)) {
            if (!session->loggedIn) {
                continue;
            }
            if (s.dropAfterSeconds > 0) {
                // Starting a running timer begins its count anew, so each logged-in session gets
                // the full time from now on.
                session->dropTimer.start(s.dropAfterSeconds * 1000);
            } else {
                session->dropTimer.stop();
            }
        }
        return told;
    }
    if (command == QLatin1String("drop-download")) {
        s.dropDuringDownload = true;
        return QStringLiteral("the next project download will be cut");
    }
    if (command == QLatin1String("bump-version")) {
        QString error;
        if (!bumpVersion(&error)) {
            return QStringLiteral("version not bumped: %1").arg(error);
        }
        return QStringLiteral("project version %1").arg(mProjectVersion);
    }
    if (command == QLatin1String("switch-project")) {
        return switchProject();
    }
    if (command == QLatin1String("info")) {
        if (argument.isEmpty()) {
            return QStringLiteral("usage: info TEXT");
        }
        sendInfo(argument);
        return QStringLiteral("information sent to %1 clients").arg(loggedInCount());
    }
    if (command == QLatin1String("shuffle")) {
        return onOff(s.shuffleParts, "shuffled parts");
    }
    if (command == QLatin1String("tiny-writes")) {
        return onOff(s.tinyWrites, "tiny writes");
    }
    if (command == QLatin1String("merge-frames")) {
        return onOff(s.mergeFrames, "merged frames");
    }
    if (command == QLatin1String("broken-files")) {
        return onOff(s.brokenFiles, "requested files and trend answers sent broken");
    }
    if (command == QLatin1String("cut-trends")) {
        return onOff(s.cutTrends, "trend answers cut in half");
    }
    if (command == QLatin1String("drop-trend")) {
        s.dropDuringTrendOnce = true;
        return QStringLiteral("the next trend answer will be cut");
    }
    if (command == QLatin1String("drop-in")) {
        return dropIn(argument);
    }
    if (command == QLatin1String("slow-answers")) {
        return boundedNumber(s.slowAnswersMs, 0, 600000, "answers wait (ms)");
    }
    if (command == QLatin1String("hold-answers")) {
        const QString said = onOff(s.holdAnswers, "answers held");
        if (!s.holdAnswers) {
            // The list is emptied before anything runs, because an answer's write can bring in new
            // messages, which must not meet the old entries. The answers then run in order of
            // arrival, and those whose connection has ended do nothing.
            const QList<std::function<void()>> held = std::exchange(mHeldAnswers, {});
            mHeldIds.clear();
            for (const auto &answer : held) {
                answer();
            }
        }
        return said;
    }
    if (command == QLatin1String("repeat-answers")) {
        return boundedNumber(s.repeatAnswers, 1, 100, "every read answered this many times:");
    }
    if (command == QLatin1String("overtaking")) {
        return onOff(s.overtakingAnswers, "overtaking answers");
    }
    if (command == QLatin1String("junk")) {
        return onOff(s.junkBetweenFrames, "junk between frames");
    }
    if (command == QLatin1String("second-first")) {
        return onOff(s.secondFirstMessage, "second greeting");
    }
    if (command == QLatin1String("grant")) {
        return grant(argument);
    }
    if (command == QLatin1String("refuse-logins")) {
        return onOff(s.refuseLogins, "refused logins");
    }
    if (command == QLatin1String("version-zero")) {
        return onOff(s.projectVersionZero, "project version 0 at login");
    }
    if (command == QLatin1String("api-version")) {
        return boundedNumber(s.apiVersion, -32768, 32767, "API version");
    }
    if (command == QLatin1String("server-version")) {
        return boundedNumber(s.serverVersion, -32768, 32767, "server version");
    }
    if (command == QLatin1String("slow-polls")) {
        return boundedNumber(s.slowPollsMs, 0, 600000, "tag polls answered after (ms)");
    }
    if (command == QLatin1String("clock-offset")) {
        const QString answer = boundedNumber(mOptions.clockOffsetSeconds, -400 * 86400, 400 * 86400,
                                             "the server's clock off the machine's (s)");
        // mTags is told the offset separately, so it has to follow each change. After a refused
        // number the option is unchanged and this sets the same value again.
        mTags.setClockOffsetMs(clockOffsetMs());
        return answer;
    }
    if (command == QLatin1String("slow-download")) {
        return boundedNumber(s.slowDownloadMs, 0, 60000, "pause between parts (ms)");
    }
    if (command == QLatin1String("drop-answers")) {
        return dropAnswers(argument);
    }
    if (command == QLatin1String("write-acks")) {
        static const QStringList kinds{QStringLiteral("named"), QStringLiteral("zero"),
                                       QStringLiteral("none")};
        const int kind = kinds.indexOf(argument.toLower());
        if (kind < 0) {
            return QStringLiteral("usage: write-acks named|zero|none");
        }
        // The position in kinds is cast to the enum, so the words have to stand in the order
        // Named, Zero, None.
        s.writeAcks = Scenario::WriteAcks(kind);
        return QStringLiteral("write acknowledgements: %1").arg(kinds.at(kind));
    }
    if (command == QLatin1String("report-numbers")) {
        const QString kind = argument.toLower();
        if (kind != QLatin1String("named") && kind != QLatin1String("zero")) {
            return QStringLiteral("usage: report-numbers named|zero");
        }
        s.unnumberedReports = kind == QLatin1String("zero");
        return QStringLiteral("report answers: %1").arg(kind);
    }
    if (command == QLatin1String("missing-ini")) {
        // Only sets the flag; handleProjectRequest packs the changed archive when a project is
        // next asked for and then clears it.
        s.missingIniOnce = true;
        return QStringLiteral("the next project archive lacks TolvarinScada.ini");
    }
    if (command == QLatin1String("broken-project")) {
        const QString said = onOff(s.missingIniAlways, "every project archive without TolvarinScada.ini:");
        QString error;
        // This switch lasts, so the archive is packed anew at once instead of at the next request.
        // The project version stays as it is and no clock is sent, so clients are not told.
        if (!rebuildArchive(&error)) {
            return error;
        }
        return said;
    }
    if (command == QLatin1String("slow-login")) {
        return boundedNumber(s.slowLoginMs, 0, 600000, "logins answered after (ms)");
    }
    if (command == QLatin1String("broken-definitions")) {
        s.brokenDefinitionsOnce = true;
        return QStringLiteral("the next project archive's definitions file is cut in half");
    }
    if (command == QLatin1String("corrupt-part")) {
        s.corruptPartOnce = true;
        return QStringLiteral("one part of the next project download will be corrupt");
    }
    if (command == QLatin1String("quit")) {
        // The server does not stop itself: it emits the signal, as it does when the maximum run
        // time is reached.
        emit quitRequested();
        return QStringLiteral("bye");
    }
    return QStringLiteral("unknown command \"%1\"; try help").arg(command);
}

} // namespace simserver
