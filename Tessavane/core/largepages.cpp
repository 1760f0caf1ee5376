#include "largepages.h"

#include <QByteArray>
#include <QFile>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace LargePages {

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)

namespace {

quintptr heapEnd()
{
    return reinterpret_cast<quintptr>(sbrk(0));
}

struct Mapping
{
    quintptr start = 0;
    quintptr end = 0;
};

// The anonymous mapping that holds the address; none (0, 0) when a file or the
// process heap holds it or it cannot be told.
Mapping anonymousMappingAt(quintptr address)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    // Its size reads 0: read to its end, not to its size.
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // "start-end perms offset device inode [path]"
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        bool ok = range.size() == 2;
        const quintptr start = ok ? range.at(0).toULongLong(&ok, 16) : 0;
        const quintptr end = ok ? range.at(1).toULongLong(&ok, 16) : 0;
        if (!ok || address < start || address >= end)
            continue;
        if (fields.at(4) != "0" || fields.size() != 5)
            return {};
        return {start, end};
    }
    return {};
}

} // namespace

qint64 reserveHeap()
{
    constexpr int Reserve = 128 * 1024 * 1024;
    if (mallopt(M_TOP_PAD, Reserve) != 1)
        return 0;
    // Setting the pad fixes the size from which blocks are mapped apart at its
    // first value; blocks of a few MiB (frames, images) would then each be
    // mapped and faulted in afresh. Fixed where the library's own would rise
    // to as such blocks are freed.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // Grow the heap now, by blocks small enough to come from it (larger ones
    // are mapped apart), until the break moves by the reserve.
    const quintptr before = heapEnd();
    std::vector<void *> blocks;
    blocks.reserve(64);
    while (heapEnd() == before && blocks.size() < 64) {
        void *block = std::malloc(64 * 1024);
        if (!block)
            break;
        blocks.push_back(block);
    }
    for (void *block : blocks)
        std::free(block);
    const quintptr after = heapEnd();
    const quintptr page = static_cast<quintptr>(sysconf(_SC_PAGESIZE));
    const quintptr from = (before + page - 1) & ~(page - 1);
    if (after <= from || madvise(reinterpret_cast<void *>(from), after - from, MADV_HUGEPAGE) != 0)
        return 0;
    return static_cast<qint64>(after - from);
}

qint64 adviseThreadHeap()
{
    // A thread's own heap is one mapping reserved at a multiple of its size,
    // 64 MiB, and made usable from its start as it grows.
    constexpr quintptr HeapSize = 64 * 1024 * 1024;
    void *probe = std::malloc(64);
    if (!probe)
        return 0;
    const quintptr at = reinterpret_cast<quintptr>(probe);
    std::free(probe);
    const quintptr start = at & ~(HeapSize - 1);
    // The part of the reserve that the mapping in use covers: the mapping may
    // have merged with the heaps beside it, and a heap not yet grown leaves the
    // rest of its reserve in a mapping of its own.
    const Mapping mapping = anonymousMappingAt(at);
    if (mapping.end == 0 || mapping.start > start)
        return 0;
    const quintptr end = qMin(mapping.end, start + HeapSize);
    if (madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE) != 0)
        return 0;
    return static_cast<qint64>(end - start);
}

#else

qint64 reserveHeap()
{
    return 0;
}

qint64 adviseThreadHeap()
{
    return 0;
}

#endif

} // namespace LargePages
