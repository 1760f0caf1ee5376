#pragma once

#include "projectfiles/tagdatabase/filedatatree.h"

#include <QString>
#include <QtGlobal>

#include <atomic>

class QIODevice;

// A binary copy of the records read from a definitions file, kept beside the
// cached project so that a start with the same file need not parse its XML
// again. The copy names the file it was made from by size, modification time
// and a hash of samples of its content; a copy that names another file, is
// cut, altered or of another format is refused with a reason, and the caller
// reads the XML instead. The copy is outside input: nothing in it is trusted
// before it has been checked, and no count in it sizes an allocation beyond
// the bytes that follow.
class DefinitionsCache
{
public:
    // What identifies one state of a definitions file.
    struct Key
    {
        qint64 size = -1;
        qint64 modified = 0; // milliseconds since the epoch, UTC
        quint64 sample = 0;  // hash of the first, last and some middle blocks

        // False when the file cannot be read.
        static bool of(const QString &definitionsPath, Key *key);
        bool operator==(const Key &other) const
        {
            return size == other.size && modified == other.modified && sample == other.sample;
        }
    };

    // The cache file of a project folder (with or without a trailing
    // separator): a hidden file beside the folder, so that replacing the
    // folder keeps it and nothing in a project archive can stand for it.
    static QString pathFor(const QString &projectFolder);

    // Writes the tree as the copy of the file whose key is given, replacing
    // the file at cachePath atomically. False with a reason on failure.
    static bool write(const QString &cachePath, const Key &key, const FileDataTree &tree, QString *error);

    // Why a copy was not read.
    enum class Refusal
    {
        None,
        Missing, // no copy at all
        Stale,   // a sound copy of another state of the file
        Broken,  // cut, altered, of another format or made up
        Stopped  // the caller asked the read to stop
    };

    // The records of the copy when it was made from the file of this key;
    // null with the reason otherwise. A read that is no longer wanted ends
    // early, its memory freed, once *stop turns true.
    static FileDataTree *read(const QString &cachePath, const Key &key, QString *reason,
                              Refusal *refusal = nullptr, const std::atomic<bool> *stop = nullptr);

    // The same on the copy's bytes.
    static FileDataTree *fromBytes(const QByteArray &bytes, const Key &key, QString *reason,
                                   Refusal *refusal = nullptr, const std::atomic<bool> *stop = nullptr);
    static QByteArray toBytes(const Key &key, const FileDataTree &tree);
    // The same on what the device reads from its position on (the whole copy).
    static FileDataTree *readFrom(QIODevice *in, const Key &key, QString *reason, Refusal *refusal = nullptr,
                                  const std::atomic<bool> *stop = nullptr);
    // A copy of the given record bytes, sealed as written: for checking how
    // a reader takes a copy whose records were made up.
    static QByteArray sealed(const Key &key, const QByteArray &records);
};
