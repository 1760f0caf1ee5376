/*
 * Registers the resources once, in a static's initialiser; later calls do nothing.
 */
#include "widgets/kit/kitresources.h"

#include <QtGlobal>

void initWidgetKitResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(widgetkit);
        return true;
    }();
    Q_UNUSED(registered)
}
