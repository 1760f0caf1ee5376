#pragma once

#include "widgets/kit/slicedcolumnfit.h"

#include <QTreeView>

// Gives every column of a result view at least `minimum` pixels and as much as its
// header and shown texts need, so that a time such as "05.03.2024 10:31:00" is never cut.
// The rows are measured in slices: the widths follow once they all are.
inline void fitResultColumns(QTreeView *view, int minimum)
{
    SlicedColumnFit::of(view)->start(minimum);
}
