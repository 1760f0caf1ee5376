#pragma once

#include <QtGlobal>

// Memory advised here may be backed by the kernel with 2 MiB pages: filling a
// few hundred MiB, as a start does, then costs a fault a 2 MiB page instead of
// one a 4 KiB page, each dear on a virtual machine. Where the C library or the
// kernel offers no such advice, memory is used as before and each call gives 0.
namespace LargePages {

// Lets the process heap grow in one reserve of 128 MiB so advised; the heap
// keeps as much when it shrinks. Returns the bytes advised.
qint64 reserveHeap();

// Advises the calling thread's own heap, for a worker about to fill much
// memory. Returns the bytes advised.
qint64 adviseThreadHeap();

} // namespace LargePages
