#ifndef FOLDERCOMPRESSOR_H
#define FOLDERCOMPRESSOR_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QIODevice;

// Packs a folder tree into one archive and unpacks it again.
//
// The archive is a run of records with no header or trailer; each record is
// a Qt data-stream string (the path relative to the archived folder, starting
// with "/") followed by a data-stream byte array holding the file in
// qCompress() form (big-endian uncompressed length, then a zlib stream).
//
// Archives arrive from the network, so the readers trust nothing in them:
// a record whose path is not a plain relative path inside the destination
// (no "..", no absolute or drive-letter path, no empty name, no name ending
// in a separator, nothing reached through a link that leaves the folder), a
// record cut short, a payload that does not unpack to exactly its announced
// size, or a payload above the per-file or whole-archive limit stops the
// extraction with false; errorString() then says which record and which
// bound stopped it.
class FolderCompressor : public QObject
{
    Q_OBJECT
public:
    // A path longer than this is not a file name of any real project.
    static constexpr quint32 MaxPathBytes = 64 * 1024;

    // Limits on uncompressed bytes, checked against the announced size
    // before anything is inflated.
    static constexpr qint64 DefaultMaxFileSize = qint64(256) * 1024 * 1024;
    static constexpr qint64 DefaultMaxArchiveSize = qint64(4) * 1024 * 1024 * 1024;

    explicit FolderCompressor(QObject *parent = nullptr);

    // Writes the archive of the whole tree below sourceFolder to
    // destinationFile. The file is replaced only when everything was
    // written; on any failure the previous file stays as it was.
    bool compressFolder(const QString &sourceFolder, const QString &destinationFile);

    // Extracts the archive file into destinationFolder, which is made if
    // missing and not cleared first.
    bool decompressFolder(const QString &sourceFile, const QString &destinationFolder);

    // Extracts the archive held in data into destinationFolder, which is made
    // if missing and not cleared first. After a failure the folder may hold
    // the files of the records before the bad one.
    bool decompressBinary(QByteArray data, const QString &destinationFolder);

    // Appends the uncompressed payload of every record of the archive file to
    // payloads, in file order; the paths are not used. Stops with false at the
    // first bad record, keeping what was appended before it.
    bool decompressCompro(const QString &sourceFile, QList<QByteArray> &payloads);

    // Replaces the limits for this object (tests use small ones).
    void setLimits(qint64 maxFileSize, qint64 maxArchiveSize);

    // Moves freshFolder into the place of targetFolder (both on one file
    // system, beside each other): the old target is renamed aside first and
    // removed only once the fresh folder is in place, so a failure leaves
    // the target as it was; the old copy is removed on a worker thread. The
    // folder set aside is locked (folderLockPath) from before it gets its name
    // until it is gone, so a client cleaning up meanwhile leaves it alone.
    static bool replaceFolder(const QString &freshFolder, const QString &targetFolder);
    // The lock file that says a running client still uses folder.
    static QString folderLockPath(const QString &folder);

    // Why the last extraction failed, naming the record and the bound it
    // passed; empty after a success.
    QString errorString() const { return m_error; }

private:
    bool compress(const QString &folder, const QString &prefix);
    bool extract(QIODevice &archive, const QString &destinationFolder);
    bool fail(const QString &error);
    static QString sizeText(qint64 bytes); // whole MB from 1 MB on
    // Unpacks one payload into file or bytes, checking its announced size
    // against the per-file and whole-archive limits first.
    bool inflatePayload(QIODevice &in, const QString &path, quint32 payloadLength, qint64 &archiveTotal,
                        QIODevice *file, QByteArray *bytes);

    QIODevice *m_output = nullptr;
    QStringList m_foldersInProgress;
    qint64 m_maxFileSize = DefaultMaxFileSize;
    qint64 m_maxArchiveSize = DefaultMaxArchiveSize;
    QString m_error;
};

#endif // FOLDERCOMPRESSOR_H
