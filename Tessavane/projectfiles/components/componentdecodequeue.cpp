#include "projectfiles/components/componentdecodequeue.h"

#include "projectfiles/components/componentfileprocessor.h"
#include "projectfiles/components/scadacomponentdata.h"

#include <QCryptographicHash>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

ComponentDecodeQueue::ComponentDecodeQueue(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<DecodedComponentPackage>("DecodedComponentPackage");
}

// A decode still running goes on with its own copies; its result reaches nobody
// and its component is deleted with it.
ComponentDecodeQueue::~ComponentDecodeQueue() = default;

DecodedComponentPackage ComponentDecodeQueue::decodeNow(const QString &fileName, const QByteArray &bytes,
                                                        const QByteArray &known, QThread *home)
{
    DecodedComponentPackage result;
    result.fileName = fileName;
    result.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    result.component = std::make_shared<std::unique_ptr<ScadaComponentData>>();
    if (!known.isEmpty() && result.digest == known) {
        result.unchanged = true;
        return result;
    }
    ScadaComponentData *component = ComponentFileProcessor::loadFileData(bytes, true);
    // Made on a worker, it goes to the owner's thread before anyone there sees it.
    if (component && component->thread() != home)
        component->moveToThread(home);
    result.component->reset(component);
    return result;
}

void ComponentDecodeQueue::decode(const QString &fileName, const QByteArray &bytes, const QByteArray &known)
{
    File &file = m_files[fileName];
    if (!file.watcher) {
        start(fileName, file, bytes, known);
        return;
    }
    if (bytes == file.running) {
        // The package being decoded came again: it stays the newest.
        file.waiting = false;
        file.next.clear();
        return;
    }
    file.waiting = true;
    file.next = bytes;
    file.nextKnown = known;
}

void ComponentDecodeQueue::start(const QString &fileName, File &file, const QByteArray &bytes,
                                 const QByteArray &known)
{
    QThread *home = thread();
    file.running = bytes;
    file.watcher = new QFutureWatcher<DecodedComponentPackage>(this);
    QFutureWatcher<DecodedComponentPackage> *watcher = file.watcher;
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, fileName, watcher] { onFinished(fileName, watcher); });
    watcher->setFuture(QtConcurrent::run(
        [fileName, bytes, known, home] { return decodeNow(fileName, bytes, known, home); }));
}

void ComponentDecodeQueue::onFinished(const QString &fileName,
                                      QFutureWatcher<DecodedComponentPackage> *watcher)
{
    const DecodedComponentPackage result = watcher->result();
    watcher->deleteLater();
    auto it = m_files.find(fileName);
    if (it == m_files.end() || it->watcher != watcher)
        return; // dropped by clear()
    if (it->waiting) {
        // Superseded: the newer package is decoded in its place.
        const QByteArray bytes = std::exchange(it->next, QByteArray());
        it->waiting = false;
        start(fileName, *it, bytes, it->nextKnown);
        return;
    }
    m_files.erase(it);
    // Last: a receiver may queue the same file again.
    emit decoded(result);
}

void ComponentDecodeQueue::clear()
{
    for (File &file : m_files) {
        file.watcher->disconnect(this);
        file.watcher->deleteLater();
    }
    m_files.clear();
}
