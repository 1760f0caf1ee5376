#include "definitionsfileread.h"

#include "projectfiles/tagdatabase/tgchfileprocessor.h"

#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <atomic>

DefinitionsFileRead DefinitionsFileRead::run(const QString &path, const std::function<void(int)> &progress)
{
    DefinitionsFileRead result;
    std::atomic<qint64> size{0};
    std::atomic<qint64> done{0};
    FileDataTree *tree = nullptr;
    // The worker touches only these locals; the loop below outlives it.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        result.opened = true;
        const QByteArray data = file.readAll();
        file.close();
        size = data.size();
        tree = TgchFileProcessor::loadFileData(data, &result.error, &done);
    }));

    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 total = size;
        if (progress && total > 0)
            progress(int(qMin<qint64>(100, done * 100 / total)));
    });
    worker->start();
    tick.start();
    loop.exec();
    // The application quitting also ends the loop: the read finishes first.
    worker->wait();

    if (!result.error.isEmpty()) {
        delete tree;
        tree = nullptr;
    }
    result.tree.reset(tree);
    return result;
}
