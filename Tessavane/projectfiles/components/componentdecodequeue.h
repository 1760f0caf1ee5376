#ifndef COMPONENTDECODEQUEUE_H
#define COMPONENTDECODEQUEUE_H

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

class ScadaComponentData;
template <typename T>
class QFutureWatcher;

// A package decoded off the owner's thread.
struct DecodedComponentPackage
{
    QString fileName;
    QByteArray digest; // SHA-256 of the package's bytes
    // The bytes are those of the package the store holds: not decoded.
    bool unchanged = false;
    // The component, on the owner's thread, or null for a package that does not parse.
    // Dropped unread, it is deleted with the last copy of the result.
    std::shared_ptr<std::unique_ptr<ScadaComponentData>> component;
};

// Decodes component packages on a worker thread, so that a large package from the
// server never holds the thread that shows the pages; decoded() hands each result
// back on the owner's thread. Per package file one decode runs at a time: a package
// arriving while an older one of the same file is decoded supersedes it (the older's
// result is dropped when it ends and the newer is decoded then), and of the packages
// waiting meanwhile only the newest is kept.
class ComponentDecodeQueue : public QObject
{
    Q_OBJECT
public:
    explicit ComponentDecodeQueue(QObject *parent = nullptr);
    ~ComponentDecodeQueue() override;

    // Queues the package `bytes` of `fileName`; `known` is the digest of the
    // package the store holds for that file, whose bytes are not decoded again.
    void decode(const QString &fileName, const QByteArray &bytes, const QByteArray &known);
    // Drops every decode, running or waiting: no result of them is handed back.
    void clear();
    bool isBusy() const { return !m_files.isEmpty(); }

    // The one-step decode, as the worker runs it; the component is moved to `home`.
    static DecodedComponentPackage decodeNow(const QString &fileName, const QByteArray &bytes,
                                             const QByteArray &known, QThread *home);

signals:
    // On the owner's thread, once for the last package of a file queued before the
    // decode ended; superseded packages are not told of.
    void decoded(const DecodedComponentPackage &result);

private:
    struct File
    {
        QFutureWatcher<DecodedComponentPackage> *watcher = nullptr;
        QByteArray running;
        bool waiting = false;
        QByteArray next;
        QByteArray nextKnown;
    };
    void start(const QString &fileName, File &file, const QByteArray &bytes, const QByteArray &known);
    void onFinished(const QString &fileName, QFutureWatcher<DecodedComponentPackage> *watcher);

    QHash<QString, File> m_files;
};

Q_DECLARE_METATYPE(DecodedComponentPackage)

#endif // COMPONENTDECODEQUEUE_H
