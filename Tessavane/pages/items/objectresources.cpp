/*
 * Registers the linked-in pictures once, guarded by the initialisation of a function-local static.
 */
#include "objectresources.h"

#include <QtGlobal>

static void initObjectResourcesOnce()
{
    Q_INIT_RESOURCE(objectresources);
}

void initObjectResources()
{
    static const bool done = (initObjectResourcesOnce(), true);
    Q_UNUSED(done)
}
