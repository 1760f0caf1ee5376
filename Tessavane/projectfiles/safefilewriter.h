#ifndef SAFEFILEWRITER_H
#define SAFEFILEWRITER_H

#include <QByteArray>
#include <QCoreApplication>
#include <QSaveFile>
#include <QString>

// The one way the client writes a file of its own (project cache, requested files,
// component thumbnails, definitions copy, saved queries, exports, map pages): what is
// written goes into a temporary file beside the target, which replaces the target in
// one step once all of it is written. A write that fails anywhere (no folder, no
// permission, a full disk, a folder where the file should be) leaves the target as it
// was, and says why: it is never reported as done. scripts/check-file-writes.sh keeps
// other writes out of the client.
class SafeFileWriter
{
    Q_DECLARE_TR_FUNCTIONS(SafeFileWriter)
public:
    // Whether a missing folder of the target is made first, or fails the write.
    enum FolderPolicy
    {
        ExistingFolder,
        MakeFolder
    };

    explicit SafeFileWriter(const QString &path, FolderPolicy folders = ExistingFolder);
    // A write that was not committed is discarded; the target stays as it was.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    // Opens the temporary file (after making the target's folder, when asked to).
    bool open();
    // The temporary file, for writers that stream into a device (open() opens it; a
    // writer that opens its device itself may take it unopened).
    QIODevice *device() { return &m_file; }
    // For such writers: whether device came from device(), and its commit (as commit()
    // does) or its cancel. A device of another kind is neither committed nor cancelled.
    static bool isSafeDevice(const QIODevice *device);
    static bool commitDevice(QIODevice *device);
    static void cancelDevice(QIODevice *device);
    bool write(const QByteArray &bytes);
    // Puts what was written in place of the target. False, with the target as it
    // was, when anything written was lost or the target could not be replaced.
    bool commit();
    // Gives the write up; the target stays as it was.
    void cancel();
    // Whether something written into device() was lost (a full disk, say), so that a
    // writer fed from elsewhere blames the disk, not its source; errorString() says why.
    bool writeFailed();
    QString fileName() const { return m_path; }
    // Why the last step failed, naming the file.
    QString errorString() const { return m_error; }

    // The whole file in one call; *error (when given) says why it failed.
    static bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                          FolderPolicy folders = ExistingFolder);
    // A copy of source in place of target, made the same way.
    static bool copyFile(const QString &source, const QString &target, QString *error = nullptr,
                         FolderPolicy folders = ExistingFolder);

private:
    bool fail(const QString &reason);

    QString m_path;
    FolderPolicy m_folders;
    QSaveFile m_file;
    QString m_error;
};

#endif // SAFEFILEWRITER_H
