/*
 * Packs a folder tree into one archive and unpacks archives into a folder or into memory; it also
 * swaps a freshly made folder into another's place. An archive is a bare run of records, each a
 * path and a qCompress payload in QDataStream layout, with no header or count. Reading takes the
 * length words by hand, so they can be checked before memory is spent on them. readRecordStart and
 * inflatePayload together must consume exactly one record, because the next begins right behind
 * it. The size limits hold per file and per archive.
 */
#include "projectfiles/foldercompressor.h"
#include "safefilewriter.h"

#include "projectfiles/projectpath.h"

#include "QorvexApi/buffer/packeddata.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <memory>

namespace {

constexpr quint32 MaxPathBytes = FolderCompressor::MaxPathBytes;
constexpr qint64 MiB = 1024 * 1024;

// Keeps a clean end apart from a damaged one: only End lets an unpacking succeed.
enum class RecordStart
{
    End,
    Record,
    Broken,
    PathTooLong
};

// Big-endian, the byte order QDataStream writes by default. A short read leaves `value` unchanged.
bool readUInt32(QIODevice &in, quint32 &value)
{
    uchar bytes[4];
    if (in.read(reinterpret_cast<char *>(bytes), 4) != 4)
        return false;
    value = qFromBigEndian<quint32>(bytes);
    return true;
}

// Reads the path and the payload length of the next record.
RecordStart readRecordStart(QIODevice &in, QString &path, quint32 &payloadLength)
{
    uchar lengthBytes[4];
    const qint64 got = in.read(reinterpret_cast<char *>(lengthBytes), 4);
    // No bytes at a record boundary is the normal end of the archive. One to three bytes, or -1
    // for a read error, means it is broken.
    if (got == 0)
        return RecordStart::End;
    if (got != 4)
        return RecordStart::Broken;
    const quint32 pathBytes = qFromBigEndian<quint32>(lengthBytes);
    // 0xFFFFFFFF (null string) and odd lengths are no path the writer makes.
    if (pathBytes % 2 != 0)
        return RecordStart::Broken;
    // Tested before the read below, which would otherwise reserve as much memory as the archive
    // asks for.
    if (pathBytes > MaxPathBytes)
        return RecordStart::PathTooLong;
    const QByteArray raw = in.read(pathBytes);
    if (raw.size() != int(pathBytes))
        return RecordStart::Broken;
    // The length counts bytes, the string UTF-16 units: "/a" is stored as length 4 and the bytes
    // 00 2F 00 61, giving two units.
    path.resize(int(pathBytes / 2));
    const auto *units = reinterpret_cast<const uchar *>(raw.constData());
    for (int i = 0; i < path.size(); ++i)
        path[i] = QChar(qFromBigEndian<quint16>(units + 2 * i));
    // On success the device stands at the first byte of the payload, where inflatePayload goes on.
    if (!readUInt32(in, payloadLength))
        return RecordStart::Broken;
    return RecordStart::Record;
}

// The file an archive record names below root, or an empty string when its
// path is no plain relative path that stays inside root.
QString recordTarget(const QString &root, const QString &path)
{
    // Backslashes are turned first, so the tests below see one kind of separator: "/sub\a.txt"
    // becomes "sub/a.txt".
    QString rest = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1); // the one leading separator every record has
    // An empty name: no name at all, a trailing separator, "a//b", or a
    // "//server/share" style root.
    if (rest.isEmpty() || rest.split(QLatin1Char('/')).contains(QString()))
        return QString();
    return ProjectPath::resolveInside(root, rest);
}

// QDataStream puts a 32-bit byte count before the string and before the array; these are the two
// length words readRecordStart parses.
void writeRecord(QIODevice &out, const QString &path, const QByteArray &compressed)
{
    QDataStream stream(&out);
    stream << path << compressed;
}

} // namespace

FolderCompressor::FolderCompressor(QObject *parent)
    : QObject(parent)
{}

QString FolderCompressor::sizeText(qint64 bytes)
{
    if (bytes < MiB)
        return tr("%1 bytes").arg(bytes);
    // Whole division rounds down: 1572864 bytes are shown as "1 MB".
    return tr("%1 MB").arg(bytes / MiB);
}

// Returns false in all cases, so a caller can store the message and leave in one statement.
bool FolderCompressor::fail(const QString &error)
{
    m_error = error;
    return false;
}

// A payload starts with a four-byte size word, as qCompress writes it, followed by the compressed
// data. The announced size is held against both limits before anything is unpacked. The result
// goes to `file` or to `bytes`; callers pass one and leave the other null.
bool FolderCompressor::inflatePayload(QIODevice &in, const QString &path, quint32 payloadLength,
                                      qint64 &archiveTotal, QIODevice *file, QByteArray *bytes)
{
    quint32 announced = 0;
    if (payloadLength < 4 || !readUInt32(in, announced))
        return fail(tr("The file \"%1\" in the archive is cut short.").arg(path));
    if (qint64(announced) > m_maxFileSize)
        return fail(tr("The file \"%1\" in the archive unpacks to %2, more than the %3 one file may have.")
                        .arg(path, sizeText(announced), sizeText(m_maxFileSize)));
    // With a limit of 100 and 70 already unpacked, a file of 40 is refused although it would be
    // small enough by itself. The sum is made in 64 bits, so it cannot wrap as quint32 would.
    if (archiveTotal + qint64(announced) > m_maxArchiveSize)
        return fail(tr("With the file \"%1\" the archive unpacks to more than the %2 it may unpack to.")
                        .arg(path, sizeText(m_maxArchiveSize)));
    archiveTotal += announced;
    // The size word is already read and counts as part of the payload: of 100 payload bytes, 96
    // remain.
    if (!vorn::core::buffer::PackedData::inflateStream(in, qint64(payloadLength) - 4, announced, file, bytes))
        return fail(
            tr("The file \"%1\" in the archive does not unpack to the %2 bytes its size word announces.")
                .arg(path)
                .arg(announced));
    return true;
}

// Only unpacking looks at these limits; compressFolder writes without them.
void FolderCompressor::setLimits(qint64 maxFileSize, qint64 maxArchiveSize)
{
    m_maxFileSize = maxFileSize;
    m_maxArchiveSize = maxArchiveSize;
}

bool FolderCompressor::compressFolder(const QString &sourceFolder, const QString &destinationFile)
{
    if (!QFileInfo(sourceFolder).isDir())
        return false;
    SafeFileWriter file(destinationFile);
    if (!file.open())
        return fail(file.errorString());
    // Lets the recursion in compress reach the output without passing it along; valid only until
    // compress returns.
    m_output = file.device();
    // A run that failed left compress early and may have kept its folders in the list, which would
    // make this run skip them.
    m_foldersInProgress.clear();
    const bool written = compress(sourceFolder, QString());
    m_output = nullptr;
    if (!written)
        return false;
    return file.commit() || fail(file.errorString());
}

// Writes subfolders before files, both by name: a folder with a.txt and sub/b.txt gives
// "/sub/b.txt", then "/a.txt". Only files make records, so an empty folder leaves no trace in the
// archive.
bool FolderCompressor::compress(const QString &folder, const QString &prefix)
{
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return false;
    // A link back to a folder being archived would make the tree endless.
    const QString canonical = folderInfo.canonicalFilePath();
    // Holds only the folders on the way down to this one. A folder linked from two places is
    // archived twice; only one that contains itself is skipped, and that is no error.
    if (m_foldersInProgress.contains(canonical))
        return true;
    m_foldersInProgress.append(canonical);

    const QDir dir(folder);
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, order);
    for (const QString &name : folders) {
        if (!compress(folder + QLatin1Char('/') + name, prefix + QLatin1Char('/') + name))
            return false;
    }
    const QStringList files = dir.entryList(QDir::Files, order);
    for (const QString &name : files) {
        QFile source(folder + QLatin1Char('/') + name);
        if (!source.open(QIODevice::ReadOnly))
            return false;
        const QByteArray contents = source.readAll();
        // readAll also returns what it got before a read error, so the error state has to be asked
        // for, or a cut-off file would be archived as whole.
        if (source.error() != QFileDevice::NoError)
            return false;
        // Level -1 is zlib's default. An empty file still gets its four-byte size word, the least
        // inflatePayload accepts.
        writeRecord(*m_output, prefix + QLatin1Char('/') + name, qCompress(contents, -1));
    }
    // Pairs with the append above, so that a sibling linking to the same folder is still archived.
    m_foldersInProgress.removeLast();
    return true;
}

// Unpacks over what the folder already holds: files the archive does not name stay as they are.
bool FolderCompressor::decompressFolder(const QString &sourceFile, const QString &destinationFolder)
{
    QFile file(sourceFile);
    if (!file.exists())
        return false;
    if (!QDir().mkpath(destinationFolder))
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return extract(file, destinationFolder);
}

bool FolderCompressor::decompressBinary(QByteArray data, const QString &destinationFolder)
{
    if (!QDir().mkpath(destinationFolder))
        return fail(tr("The folder %1 could not be made.").arg(destinationFolder));
    QBuffer buffer;
    buffer.setData(data); // shares the bytes; nothing is copied
    buffer.open(QIODevice::ReadOnly);
    return extract(buffer, destinationFolder);
}

// Works record by record, so when a later record fails, the files committed before it remain in
// the folder.
bool FolderCompressor::extract(QIODevice &archive, const QString &destinationFolder)
{
    m_error.clear();
    // Empty when the folder does not exist. Links in the root are resolved here, before targets
    // are worked out below it.
    const QString root = QFileInfo(destinationFolder).canonicalFilePath();
    if (root.isEmpty())
        return fail(tr("The folder %1 could not be made.").arg(destinationFolder));
    qint64 total = 0;
    for (int records = 0;; ++records) {
        QString path;
        quint32 payloadLength = 0;
        const RecordStart start = readRecordStart(archive, path, payloadLength);
        if (start == RecordStart::End)
            return true;
        if (start == RecordStart::Broken)
            return fail(tr("The archive breaks off in its record %1.").arg(records + 1));
        if (start == RecordStart::PathTooLong)
            return fail(tr("The file name of record %1 of the archive is longer than %2 bytes.")
                            .arg(records + 1)
                            .arg(MaxPathBytes));
        // Checked before any folder is made: the archive itself makes only
        // plain folders and files, so links can only be ones already there.
        const QString target = recordTarget(root, path);
        if (target.isEmpty())
            return fail(
                tr("The archive names the file \"%1\", which leads outside the folder it is unpacked into.")
                    .arg(path));
        const QString folder = QFileInfo(target).path();
        if (folder != root && !QDir().mkpath(folder))
            return fail(tr("The folder %1 could not be made.").arg(folder));
        // A half-written file must not pass for the real one.
        SafeFileWriter out(target);
        if (!out.open())
            return fail(out.errorString());
        // When writing failed, the writer's message replaces the one inflatePayload stored, so a
        // write error is not reported as a damaged archive.
        if (!inflatePayload(archive, path, payloadLength, total, out.device(), nullptr))
            return out.writeFailed() ? fail(out.errorString()) : false;
        if (!out.commit())
            return fail(out.errorString());
    }
}

// Moves the old folder aside, renames the fresh one into its place and moves the old one back if
// that fails. For "/p/Plant" the old copy is named "/p/.Plant-old-" plus 32 hex digits. Both
// folders must lie on one file system, since a folder is renamed here, not copied. True means the
// swap is done, while the old copy may still be being deleted.
bool FolderCompressor::replaceFolder(const QString &freshFolder, const QString &targetFolder)
{
    const QFileInfo target(QDir::cleanPath(QDir(targetFolder).absolutePath()));
    const QString parent = target.absolutePath();
    const QString name = target.fileName();
    QDir parentDir(parent);
    const QString targetPath = target.absoluteFilePath();
    QString retired;
    std::unique_ptr<QLockFile> retiredLock;
    // exists() follows links and is false for one that points nowhere; such a link would still
    // occupy the name.
    if (target.exists() || target.isSymLink()) {
        retired = parent + QLatin1String("/.") + name + QLatin1String("-old-") +
                  QUuid::createUuid().toString(QUuid::Id128);
        retiredLock = std::make_unique<QLockFile>(folderLockPath(retired));
        retiredLock->setStaleLockTime(0); // held for as long as the swap runs
        // The lock is taken before the rename, so the retired folder never appears under its new
        // name without one.
        if (!retiredLock->tryLock(0) || !parentDir.rename(targetPath, retired))
            return false;
    }
    if (!parentDir.rename(QDir(freshFolder).absolutePath(), targetPath)) {
        if (!retired.isEmpty())
            parentDir.rename(retired, targetPath);
        return false;
    }
    if (!retired.isEmpty()) {
        // A plant's project is thousands of files: removed on a worker, so the
        // caller (the window, as a project reloads) is not held by the file
        // system. The copy keeps its lock until it is gone.
        std::shared_ptr<QLockFile> lock(std::move(retiredLock));
        // The lambda shares the lock, so it outlives this function; a captured unique_ptr would
        // make the lambda impossible to copy.
        QtConcurrent::run([retired, lock]() mutable {
            // For a link only the link itself is removed, never the contents of the folder it
            // points to.
            const QFileInfo old(retired);
            if (old.isSymLink() || !old.isDir())
                QFile::remove(retired);
            else
                QDir(retired).removeRecursively();
            // Released here explicitly, because the lambda object may live on after its work is
            // done.
            lock.reset();
        });
    }
    return true;
}

// The lock lies beside the folder, not inside it. Cleaning drops a trailing slash, so "/p/Plant"
// and "/p/Plant/" both give "/p/Plant.lock".
QString FolderCompressor::folderLockPath(const QString &folder)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(folder)) + QLatin1String(".lock");
}

// Unpacks into memory only, so the paths serve for error messages and are not checked as targets.
// Payloads are added to what the list already holds, and those read before a failure stay in it.
bool FolderCompressor::decompressCompro(const QString &sourceFile, QList<QByteArray> &payloads)
{
    QFile file(sourceFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    qint64 total = 0;
    for (;;) {
        QString path;
        quint32 payloadLength = 0;
        const RecordStart start = readRecordStart(file, path, payloadLength);
        if (start == RecordStart::End)
            return true;
        if (start != RecordStart::Record)
            return false;
        QByteArray payload;
        if (!inflatePayload(file, path, payloadLength, total, nullptr, &payload))
            return false;
        payloads.append(payload);
    }
}
