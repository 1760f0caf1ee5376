/*
 * Registers resources once per process, however many plots ask.
 */
#include "plotresources.h"

#include "widgets/kit/kitresources.h"

#include <QtGlobal>

#include <mutex>

// Must stay outside any namespace, as Q_INIT_RESOURCE requires.
void initPlotResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Q_INIT_RESOURCE(plotresources);
        initWidgetKitResources(); // the busy indicator
    });
}
