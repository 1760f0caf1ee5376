#pragma once

#include "projectfiles/tagdatabase/filedatatree.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QThread;

// The outcome of reading the project's channel, tag and alarm definitions file.
struct DefinitionsFileRead
{
    std::unique_ptr<FileDataTree> tree; // null when the file could not be opened or did not parse
    bool opened = false;
    QString error;          // why the document did not parse; empty otherwise
    bool fromCache = false; // the records came from the binary copy of an unchanged file
};

// Reads the definitions file on a worker thread; the calling (GUI) thread
// goes on meanwhile and learns of the end through finished(). Destroying a
// reader waits for its worker, so one that is no longer wanted is best left
// to finish and go by itself (dismiss()).
class DefinitionsReader : public QObject
{
    Q_OBJECT
public:
    explicit DefinitionsReader(QObject *parent = nullptr);
    ~DefinitionsReader() override;

    // With a cache path, an unchanged file's records come from its binary
    // copy there (DefinitionsCache); the XML is read when there is none or
    // it does not fit, and a successful read leaves a fresh copy.
    void start(const QString &path, const QString &cachePath = QString());
    // Reads the records from the binary copy only, when it fits the file;
    // otherwise the read ends with nothing (no XML read, no copy written).
    // For reading ahead what a load will most likely want.
    void startFromCopy(const QString &path, const QString &cachePath);
    bool isRunning() const;
    // Blocks until the worker has ended.
    void wait();
    // finished() has been emitted.
    bool hasEnded() const { return m_ended; }
    // Once ended: the records came from the copy of the file as it is now
    // (its key checked again), so they are what a read started now would give.
    bool fitsFileNow() const;
    // Asks the worker to stop, waits for it (a read from the copy stops
    // within some records) and frees what it read. No signals follow.
    void stop();
    // The result, once finished; taken only once.
    DefinitionsFileRead take();
    // Forgets the read: no more signals, and the reader deletes itself once
    // its worker has ended.
    void dismiss();

signals:
    void progress(int percent);
    void finished();

private:
    void run(bool copyOnly, const QString &path, const QString &cachePath);
    void silence();

    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QThread> m_worker;
    QTimer m_tick;
    bool m_ended = false;
};
