// The browser engine's part of the program, in a module the program loads on the
// first web view made (WebEngineModule): the web view module starts the engine as
// soon as it is loaded, so a start that shows no web page must not link it.

#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtWebView/QtWebView>

// Sets up the web view module of the map page and the Webview tab, with the GL
// context the engine shares with the windows.
extern "C" Q_DECL_EXPORT void tessavanePrepareWebView()
{
    QtWebView::initialize();
}

// The browser of a page's web frame, showing the address.
extern "C" Q_DECL_EXPORT QWidget *tessavaneMakeBrowser(const QUrl &url)
{
    auto *browser = new QWebEngineView;
    browser->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    browser->load(url);
    return browser;
}
