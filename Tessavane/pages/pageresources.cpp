/*
 * Registers page and alarm icon resources once, however many callers or threads ask.
 */
#include "pageresources.h"

#include "alarms/alarmresources.h"

#include <QtGlobal>

#include <mutex>

void initPageResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Q_INIT_RESOURCE(pagestore);
        initAlarmResources(); // the Alarms tab's icon
    });
}
