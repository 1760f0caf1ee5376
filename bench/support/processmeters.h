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

// A memory figure of this process's status ("VmRSS:", "VmHWM:"), or -1.
inline qint64 statusKiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const int skip = int(qstrlen(field));
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(skip).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The resident memory of this process, or -1 when it cannot be read.
inline qint64 residentKiB()
{
    return statusKiB("VmRSS:");
}

// The peak resident memory of this process, or -1.
inline qint64 peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

// Starts the peak over from the present resident memory (Linux 4.0 and later).
inline void resetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace tvbench

#endif // TV_BENCH_PROCESSMETERS_H
