#pragma once

// Tells the operator that a dialog opened from a page ended by itself because
// the pages were unloaded (a new project version, a log-out) while it was
// open, so that what was typed into it was not written. The notice does not
// block: the pages load again behind it.
namespace UnloadNotice {

void show();

} // namespace UnloadNotice
