#pragma once

class QTreeView;

// Turns on a tree view's sorting (header clicks, the model kept sorted) when
// the view is first shown, or at once when it is shown already. Sorting a
// long model (a plant's tens of thousands of tags) is then paid for by a view
// the operator opens, not by every start of the window that holds it.
// The view opens sorted by its first column, ascending, as lists of ids and
// names are read: a header without a chosen order would sort descending.
void enableSortingWhenShown(QTreeView *view);
