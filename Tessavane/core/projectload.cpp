#include "projectload.h"

#include "projectfolder.h"
#include "transferlimits.h"

#include "pages/settingsfile/projectsettingsfile.h"
#include "projectfiles/foldercompressor.h"
#include "projectfiles/safefilewriter.h"
#include "projectfiles/tagdatabase/definitionscache.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLockFile>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The folder of a path ending with a separator, without that separator.
QString withoutSeparator(const QString &folder)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

} // namespace

// A staging folder and the lock that tells a client starting meanwhile that
// a load uses it. The lock is taken on the name before the folder is made, so
// the folder never exists unlocked while the load needs it; it goes first,
// then the lock.
struct StagingFolder
{
    explicit StagingFolder(const QString &projectFolder)
    {
        constexpr int Attempts = 16; // names taken by other loads or leftovers
        for (int i = 0; i < Attempts && m_path.isEmpty(); ++i) {
            const QString candidate = ProjectFolder::newStagingPath(projectFolder);
            auto held = std::make_unique<QLockFile>(ProjectFolder::lockPath(candidate));
            held->setStaleLockTime(0); // a long load holds it as long as it runs
            if (!held->tryLock(0) || !QDir().mkdir(candidate))
                continue;
            // Only this user reads the project before it is in place.
            QFile::setPermissions(candidate,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            m_path = candidate;
            m_lock = std::move(held);
        }
    }
    ~StagingFolder()
    {
        if (!m_path.isEmpty() && !m_kept)
            QDir(m_path).removeRecursively();
    }
    StagingFolder(const StagingFolder &) = delete;
    StagingFolder &operator=(const StagingFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }
    void keep() { m_kept = true; }

private:
    std::unique_ptr<QLockFile> m_lock; // released after the folder went
    QString m_path;
    bool m_kept = false;
};

ProjectLoad::ProjectLoad(quint64 serial, QObject *parent)
    : QObject(parent)
    , m_serial(serial)
{
    m_transfer.setMaxBytes(TransferLimits::ProjectArchiveBytes);
}

ProjectLoad::~ProjectLoad()
{
    // The worker may still read from the staging folder: on its own it
    // finds the file gone or reads it to the end, and nobody listens.
    if (m_reader)
        m_reader->dismiss();
}

void ProjectLoad::unpack(const QByteArray &archive, const QString &projectFolder)
{
    const QString target = withoutSeparator(projectFolder);
    const QFileInfo info(target);
    const auto fail = [this](const QString &why) {
        m_error = why;
        // Told as a worker's result is, never inside the caller.
        QMetaObject::invokeMethod(
            this, [this] { emit unpacked(m_serial, false); }, Qt::QueuedConnection);
    };
    if (!ProjectFolder::isInsideRoot(target) || !QDir().mkpath(info.absolutePath())) {
        fail(tr("The project folder %1 cannot be used.").arg(projectFolder));
        return;
    }
    m_staging = std::make_shared<StagingFolder>(projectFolder);
    if (!m_staging->isValid()) {
        m_staging.reset();
        fail(tr("No staging folder could be made beside %1.").arg(projectFolder));
        return;
    }
    m_unpacking = true;
    const std::shared_ptr<StagingFolder> staging = m_staging;
    const qint64 unpackedLimit = TransferLimits::projectUnpackedBytes(archive.size());
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        const QString refusal = watcher->result();
        watcher->deleteLater();
        m_unpacking = false;
        if (!refusal.isEmpty())
            m_error = tr("The project archive could not be unpacked: %1").arg(refusal);
        emit unpacked(m_serial, refusal.isEmpty());
    });
    // Writing a plant's files takes a good part of a second.
    watcher->setFuture(QtConcurrent::run([archive, staging, unpackedLimit]() -> QString {
        FolderCompressor unpacker;
        unpacker.setLimits(TransferLimits::ProjectFileBytes, unpackedLimit);
        if (unpacker.decompressBinary(archive, staging->path()))
            return QString();
        const QString why = unpacker.errorString();
        return why.isEmpty() ? QStringLiteral("?") : why;
    }));
}

QString ProjectLoad::folder(const QString &projectFolder) const
{
    if (!m_staging)
        return projectFolder;
    return QDir::toNativeSeparators(m_staging->path() + QLatin1Char('/'));
}

bool ProjectLoad::readSettings(const QString &projectFolder)
{
    const QString root = folder(projectFolder);
    ProjectInformation info;
    if (!readInformation(root, &info, &m_error, m_staging ? projectFolder : root))
        return false;
    m_info = info;
    m_projectFolder = projectFolder;
    return true;
}

bool ProjectLoad::readInformation(const QString &folder, ProjectInformation *info, QString *error,
                                  const QString &shownFolder)
{
    ProjectInformation read;
    const bool ok =
        ProjectSettingsFile::readInformation(folder, &read) &&
        QSettings(ProjectSettingsFile::path(folder), QSettings::IniFormat).status() == QSettings::NoError;
    if (!ok) {
        // A file that is there but cannot be read is not called missing.
        const QString shown = ProjectSettingsFile::path(shownFolder);
        if (error)
            *error = QFileInfo::exists(ProjectSettingsFile::path(folder))
                         ? tr("Project information \n cannot be read ! : \n %1").arg(shown)
                         : tr("Project information \n not found ! : \n %1").arg(shown);
        return false;
    }
    read.ProjectFolder = folder;
    *info = read;
    return true;
}

void ProjectLoad::readDefinitions(DefinitionsReader *ahead)
{
    if (m_reader) {
        if (ahead) {
            ahead->stop();
            ahead->deleteLater();
        }
        return;
    }
    if (!ahead) {
        startRead();
        return;
    }
    m_reader = ahead;
    ahead->setParent(parent()); // outlives this attempt when dismissed
    if (ahead->hasEnded())
        settleReadAhead();
    else
        connect(ahead, &DefinitionsReader::finished, this, &ProjectLoad::settleReadAhead);
}

void ProjectLoad::settleReadAhead()
{
    if (m_reader->fitsFileNow()) {
        emit definitionsRead(m_serial);
        return;
    }
    // Freed before the file is read again, so the two never add up.
    m_reader->stop();
    m_reader->deleteLater(); // may be inside its own signal
    m_reader = nullptr;
    startRead();
}

void ProjectLoad::startRead()
{
    m_reader = new DefinitionsReader(parent()); // outlives this attempt when dismissed
    connect(m_reader, &DefinitionsReader::progress, this, &ProjectLoad::progress);
    connect(m_reader, &DefinitionsReader::finished, this, [this] { emit definitionsRead(m_serial); });
    m_reader->start(m_info.EtiketFile,
                    m_projectFolder.isEmpty() ? QString() : DefinitionsCache::pathFor(m_projectFolder));
}

DefinitionsFileRead ProjectLoad::takeDefinitions()
{
    if (!m_reader)
        return {};
    DefinitionsFileRead read = m_reader->take();
    m_reader->dismiss();
    m_reader = nullptr;
    return read;
}

bool ProjectLoad::swapInto(const QString &projectFolder)
{
    if (!m_staging)
        return true; // the cached project is read where it is
    const QString target = withoutSeparator(projectFolder);
    // The per-user settings live in the project folder; the new project
    // keeps them.
    const QDir old(target);
    const QStringList userFiles =
        old.entryList({QStringLiteral("user__*.ini")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : userFiles) {
        // The operator's file wins over anything the archive put under its name; when
        // it cannot be carried over, the old project stays rather than lose it.
        const QString copy = m_staging->filePath(name);
        const QFileInfo staged(copy);
        if (staged.isDir() && !staged.isSymLink())
            QDir(copy).removeRecursively();
        else
            QFile::remove(copy);
        QString error;
        if (!SafeFileWriter::copyFile(old.filePath(name), copy, &error)) {
            m_error = tr("The new project was not put in place, since the settings file %1 could not be "
                         "carried over: %2")
                          .arg(name, error);
            return false;
        }
    }
    if (!FolderCompressor::replaceFolder(m_staging->path(), target)) {
        m_error = tr("The cached project %1 could not be replaced by the new one.").arg(projectFolder);
        return false;
    }
    m_staging->keep();
    m_staging.reset();
    return true;
}
