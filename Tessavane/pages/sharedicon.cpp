/*
 * Keeps one QIcon per resource path in a table built on first use and deleted when the application
 * object goes.
 */
#include "sharedicon.h"

#include <QCoreApplication>
#include <QHash>

namespace {

QHash<QString, QIcon> *icons = nullptr;

// Icons hold pixmaps, which must go before the application does.
void dropIcons()
{
    delete icons;
    // Null makes the next sharedIcon call build a new table and register this routine again.
    icons = nullptr;
}

} // namespace

QIcon sharedIcon(const QString &resourcePath)
{
    if (!QCoreApplication::instance())
        return QIcon(resourcePath);
    if (!icons) {
        icons = new QHash<QString, QIcon>;
        qAddPostRoutine(dropIcons);
    }
    auto it = icons->find(resourcePath);
    if (it == icons->end())
        it = icons->insert(resourcePath, QIcon(resourcePath));
    return *it;
}
