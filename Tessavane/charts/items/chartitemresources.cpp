/*
 * Runs the resource registration once per process, even with concurrent callers.
 */
#include "chartitemresources.h"

#include <QtGlobal>

#include <mutex>

void initChartItemResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(chartitems); });
}
