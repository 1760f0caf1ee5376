#ifndef TV_BENCH_PROCESSMETERS_H
#define TV_BENCH_PROCESSMETERS_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ctime>

namespace tvbench {

// CPU time of the calling thread: other threads and other programs on the machine do not count.
inline double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// CPU time of every thread of this process: work handed to a worker thread counts as well.
inline double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The resident memory of this process, or -1 when it cannot be read.
inline qint64 residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace tvbench

#endif // TV_BENCH_PROCESSMETERS_H
