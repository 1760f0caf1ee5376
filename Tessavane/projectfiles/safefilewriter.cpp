/*
 * Puts files on disk through QSaveFile, so that a target is replaced whole or not at all. A writer
 * goes through open(), write() as often as needed, then commit(). A failing open() or write() ends
 * in fail(), which keeps the message and gives up the temporary file. writeFile() and copyFile()
 * run that sequence on a local writer and hand its message out. The device functions work from a
 * bare QIODevice pointer instead and so have no writer object to keep a message in.
 */
#include "safefilewriter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

SafeFileWriter::SafeFileWriter(const QString &path, FolderPolicy folders)
    : m_path(path)
    , m_folders(folders)
    , m_file(path)
{
    // Never fall back to writing the target in place: a half-written target is
    // what this class exists to prevent.
    m_file.setDirectWriteFallback(false);
}

SafeFileWriter::~SafeFileWriter()
{
    // commit() closes the file, so one still open here was never committed.
    if (m_file.isOpen())
        m_file.cancelWriting();
}

// Returns false every time, so that a failing step can end with "return fail(...)".
bool SafeFileWriter::fail(const QString &reason)
{
    m_error = tr("The file %1 could not be written: %2").arg(QDir::toNativeSeparators(m_path), reason);
    if (m_file.isOpen())
        m_file.cancelWriting();
    return false;
}

bool SafeFileWriter::open()
{
    m_error.clear();
    if (m_path.isEmpty())
        return fail(tr("no file name"));
    const QFileInfo target(m_path);
    // Tested before the parent folder, so that a target that is itself a folder gets its own
    // message.
    if (target.isDir())
        return fail(tr("a folder of that name is in the way"));
    const QString folder = target.absolutePath();
    // Also true when a plain file sits where the folder should be; mkpath() then fails and its
    // message is given.
    if (!QFileInfo(folder).isDir()) {
        if (m_folders == ExistingFolder)
            return fail(tr("its folder %1 is missing").arg(QDir::toNativeSeparators(folder)));
        if (!QDir().mkpath(folder))
            return fail(tr("its folder %1 could not be made").arg(QDir::toNativeSeparators(folder)));
    }
    if (!m_file.open(QIODevice::WriteOnly))
        return fail(m_file.errorString());
    return true;
}

bool SafeFileWriter::write(const QByteArray &bytes)
{
    if (!m_file.isOpen())
        return fail(tr("the file is not open"));
    // write() returns -1 on an error and a smaller count when it took only a part; both count as a
    // failure.
    if (m_file.write(bytes) != bytes.size())
        return fail(m_file.errorString());
    return true;
}

bool SafeFileWriter::commit()
{
    // After a failed open() the file is closed but m_error holds the reason; that reason is kept
    // rather than replaced by the general one.
    if (!m_file.isOpen())
        return m_error.isEmpty() ? fail(tr("the file is not open")) : false;
    // A write error met earlier (a full disk, say) makes commit() fail and discard.
    if (!m_file.commit()) {
        m_error = tr("The file %1 could not be written: %2")
                      .arg(QDir::toNativeSeparators(m_path), m_file.errorString());
        return false;
    }
    return true;
}

bool SafeFileWriter::writeFailed()
{
    if (!m_file.isOpen() || m_file.error() == QFileDevice::NoError)
        return false;
    fail(m_file.errorString());
    return true;
}

void SafeFileWriter::cancel()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool SafeFileWriter::writeFile(const QString &path, const QByteArray &bytes, QString *error,
                               FolderPolicy folders)
{
    SafeFileWriter writer(path, folders);
    // The chain stops at the first step that fails, so errorString() names that step.
    const bool ok = writer.open() && writer.write(bytes) && writer.commit();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}

bool SafeFileWriter::copyFile(const QString &source, const QString &target, QString *error,
                              FolderPolicy folders)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr("The file %1 could not be read: %2")
                         .arg(QDir::toNativeSeparators(source), in.errorString());
        return false;
    }
    SafeFileWriter writer(target, folders);
    // Opened only after the source, so that an unreadable source does not leave a newly made
    // target folder behind.
    if (!writer.open()) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    // In pieces: a copied file may be large.
    QByteArray piece;
    while (!in.atEnd()) {
        // At most 1048576 bytes at a time: a file of 2621440 bytes goes over as two full pieces
        // and one of 524288.
        piece = in.read(1 << 20);
        // A failed read() just gives an empty array; without this test a shortened copy could be
        // committed as complete.
        if (in.error() != QFileDevice::NoError) {
            writer.cancel();
            if (error)
                *error = tr("The file %1 could not be read: %2")
                             .arg(QDir::toNativeSeparators(source), in.errorString());
            return false;
        }
        if (!writer.write(piece)) {
            if (error)
                *error = writer.errorString();
            return false;
        }
    }
    if (!writer.commit()) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    return true;
}

bool SafeFileWriter::isSafeDevice(const QIODevice *device)
{
    // qobject_cast gives null for a null device too, which therefore counts as not safe.
    return qobject_cast<const QSaveFile *>(device) != nullptr;
}

bool SafeFileWriter::commitDevice(QIODevice *device)
{
    auto *file = qobject_cast<QSaveFile *>(device);
    if (!file)
        return false;
    if (!file->commit()) {
        qWarning().noquote() << tr("The file %1 could not be written: %2")
                                    .arg(QDir::toNativeSeparators(file->fileName()), file->errorString());
        return false;
    }
    return true;
}

void SafeFileWriter::cancelDevice(QIODevice *device)
{
    if (auto *file = qobject_cast<QSaveFile *>(device))
        file->cancelWriting();
}
