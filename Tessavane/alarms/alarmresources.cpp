/*
 * Registers the alarm resources once per process, even when threads call concurrently.
 */
#include "alarmresources.h"

#include <QtGlobal>

#include <mutex>

void initAlarmResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(alarms); });
}
