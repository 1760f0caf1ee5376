#include "webenginemodule.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibrary>
#include <QUrl>

namespace WebEngineModule {

namespace {

// A function of the module, which is loaded on the first call and stays loaded for
// the rest of the run; null when the module or the function cannot be found.
QFunctionPointer moduleFunction(const char *name)
{
    static QLibrary module(modulePath());
    const QFunctionPointer found = module.resolve(name);
    if (!found)
        qWarning().noquote() << "The browser module cannot be loaded:" << module.errorString();
    return found;
}

} // namespace

void prepare()
{
    static const bool done = [] {
        if (const QFunctionPointer prepareWebView = moduleFunction("tessavanePrepareWebView"))
            prepareWebView();
        return true;
    }();
    Q_UNUSED(done)
}

QString modulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tessavane_webengine");
}

QWidget *makeBrowser(const QUrl &url)
{
    using Make = QWidget *(*)(const QUrl &);
    prepare();
    static const auto make = reinterpret_cast<Make>(moduleFunction("tessavaneMakeBrowser"));
    return make ? make(url) : nullptr;
}

} // namespace WebEngineModule
