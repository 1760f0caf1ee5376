/*
 * Registers two Qt resource collections once per process, guarded by a function-local static.
 */
#include "pagetextresources.h"

#include <QtGlobal>

static void registerPageTexts()
{
    Q_INIT_RESOURCE(pagetexts);
    Q_INIT_RESOURCE(weblink);
}

void initPageTextResources()
{
    static const bool done = [] {
        registerPageTexts();
        return true;
    }();
    Q_UNUSED(done)
}
