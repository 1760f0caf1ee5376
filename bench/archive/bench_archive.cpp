// Unpacking a project archive of 2,000 files (about 50 MB packed) against the
// floor of doing the same work by hand: qUncompress of every payload and
// writing every file. Both run in the same iteration, so the reported ratio
// compares them under the same machine load.
//
// Peak memory: before each unpack the kernel's high-water mark of the
// resident set is reset (writing "5" to /proc/self/clear_refs), and VmHWM
// afterwards minus VmRSS before is the extra memory the unpack needed on top
// of the archive it was handed. "peak_x_archive" is (archive + that extra)
// divided by the archive size: what the process held at its peak in units of
// the archive. The written files live in the page cache, not in the process.
#include "projectfiles/foldercompressor.h"

#include <benchmark/benchmark.h>

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>
#include <malloc.h>

namespace {

constexpr int FileCount = 2000;
constexpr int FolderCount = 20;

struct Record
{
    QString path;
    QByteArray payload;
};

struct Fixture
{
    QByteArray archive;
    QList<Record> records;
    QStringList folders;
    qint64 unpackedBytes = 0;
};

// Each file: 24 KiB of noise (does not compress) and 40 KiB of page-like text.
const Fixture &fixture()
{
    static const Fixture made = [] {
        Fixture f;
        QRandomGenerator random(7);
        QDataStream stream(&f.archive, QIODevice::WriteOnly);
        QSet<QString> folders;
        for (int i = 0; i < FileCount; ++i) {
            QByteArray contents(24 * 1024, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32 *>(contents.data()), contents.size() / 4);
            const QByteArray line =
                QByteArray("<item id=\"") + QByteArray::number(i) + "\" x=\"12\" y=\"34\"/>\n";
            while (contents.size() < 64 * 1024)
                contents += line;
            contents.truncate(64 * 1024);
            const QString folder = QStringLiteral("/pages%1").arg(i % FolderCount);
            const Record record{folder + QStringLiteral("/file%1.sca").arg(i), qCompress(contents)};
            stream << record.path << record.payload;
            f.records.append(record);
            folders.insert(folder);
            f.unpackedBytes += contents.size();
        }
        f.folders = folders.values();
        return f;
    }();
    return made;
}

qint64 statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QString scratchRoot()
{
    const QByteArray chosen = qgetenv("TV_BENCH_DIR");
    if (!chosen.isEmpty())
        return QString::fromLocal8Bit(chosen);
    // tmpfs keeps disk write-back out of both timings.
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

void floorUnpack(const Fixture &f, const QString &destination)
{
    for (const QString &folder : f.folders)
        QDir().mkpath(destination + folder);
    for (const Record &record : f.records) {
        const QByteArray contents = qUncompress(record.payload);
        QFile out(destination + record.path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(contents) != contents.size())
            std::abort();
    }
}

void BM_UnpackArchive(benchmark::State &state)
{
    const Fixture &f = fixture();
    double floorSeconds = 0;
    double unpackSeconds = 0;
    qint64 peakExtraKiB = 0;
    for (auto _ : state) {
        QTemporaryDir floorDir(scratchRoot() + QStringLiteral("/tv-bench-floor-XXXXXX"));
        QTemporaryDir unpackDir(scratchRoot() + QStringLiteral("/tv-bench-unpack-XXXXXX"));

        QElapsedTimer timer;
        timer.start();
        floorUnpack(f, floorDir.path());
        floorSeconds += timer.nsecsElapsed() / 1e9;

        malloc_trim(0); // freed heap of the floor must not hide the unpack's own need
        const bool peakReset = resetPeak();
        const qint64 rssBefore = statusKiB("VmRSS:");
        timer.restart();
        if (!FolderCompressor().decompressBinary(f.archive, unpackDir.path() + QStringLiteral("/project")))
            std::abort();
        const double seconds = timer.nsecsElapsed() / 1e9;
        unpackSeconds += seconds;
        if (peakReset)
            peakExtraKiB = qMax(peakExtraKiB, statusKiB("VmHWM:") - rssBefore);
        state.SetIterationTime(seconds);
    }
    const double archiveMiB = f.archive.size() / 1048576.0;
    state.counters["archive_MiB"] = archiveMiB;
    state.counters["unpacked_MiB"] = f.unpackedBytes / 1048576.0;
    state.counters["floor_ms"] = 1000 * floorSeconds / state.iterations();
    state.counters["unpack_ms"] = 1000 * unpackSeconds / state.iterations();
    state.counters["ratio_vs_floor"] = unpackSeconds / floorSeconds;
    state.counters["peak_extra_MiB"] = peakExtraKiB / 1024.0;
    state.counters["peak_x_archive"] = (archiveMiB + peakExtraKiB / 1024.0) / archiveMiB;
}
BENCHMARK(BM_UnpackArchive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
