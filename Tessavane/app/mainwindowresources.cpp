/*
 * Registers the image resources once, on the first call; later calls do nothing.
 */
#include "mainwindowresources.h"

#include "widgets/kit/kitresources.h"

#include <QtGlobal>

void initMainWindowResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(mainwindow);
        initWidgetKitResources();
        return true;
    }();
    Q_UNUSED(registered)
}
