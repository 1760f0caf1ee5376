#pragma once

#include <QString>

class QUrl;
class QWidget;

// The browser engine, loaded on first need. Its libraries are the largest the program
// uses and it sets up a GL context shared with every window: a client that shows
// no web page pays neither. Both the web view module (the map page, the Webview tab)
// and the web frames' browser live in a module beside the executable, loaded before
// the first web view is made.
namespace WebEngineModule {

// Loads the module and sets up the web view module, once (it makes the shared GL
// context); a module that cannot be loaded is logged, and the views then say so.
void prepare();
// A browser showing the address, parentless; null when the module cannot be
// loaded (the reason is logged).
QWidget *makeBrowser(const QUrl &url);
// The module's file name without its suffix, beside the executable.
QString modulePath();

} // namespace WebEngineModule
