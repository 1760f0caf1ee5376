#pragma once

// Registers the main window's built-in images (":/images/...") and those of
// the widget kit; the libraries are static, so their resources are linked in
// only when something asks for them.
void initMainWindowResources();
