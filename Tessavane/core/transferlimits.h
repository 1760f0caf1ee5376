#pragma once

#include <QtGlobal>

// What the server may make the client hold or write, bounded by what a real
// project needs. A transfer or file beyond a bound is refused with a message;
// docs/server-contract.md lists the same figures.
namespace TransferLimits {

constexpr qint64 MiB = 1024 * 1024;

// A project download, joined from its parts (compressed archive).
constexpr qint64 ProjectArchiveBytes = 256 * MiB;
// One file of the unpacked project.
constexpr qint64 ProjectFileBytes = 128 * MiB;
// The whole unpacked project: at most this ...
constexpr qint64 ProjectUnpackedBytes = 1024 * MiB;
// ... and at most this many times the archive, but always this much.
constexpr qint64 ProjectUnpackRatio = 100;
constexpr qint64 ProjectUnpackedFloor = 64 * MiB;

// One trend answer, joined (the samples themselves are bounded by it).
constexpr qint64 TrendBytes = 32 * MiB;
// One requested file (page file, image, component package).
constexpr qint64 FileBytes = 64 * MiB;

// Unpacked bytes allowed for an archive of the given size.
constexpr qint64 projectUnpackedBytes(qint64 archiveBytes)
{
    const qint64 byRatio = archiveBytes * ProjectUnpackRatio;
    const qint64 atLeast = byRatio > ProjectUnpackedFloor ? byRatio : ProjectUnpackedFloor;
    return atLeast < ProjectUnpackedBytes ? atLeast : ProjectUnpackedBytes;
}

} // namespace TransferLimits
