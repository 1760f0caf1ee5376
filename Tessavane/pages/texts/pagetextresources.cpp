#include "pagetextresources.h"

#include <QtGlobal>

static void registerPageTexts()
{
    Q_INIT_RESOURCE(pagetexts);
}

void initPageTextResources()
{
    static const bool done = [] {
        registerPageTexts();
        return true;
    }();
    Q_UNUSED(done)
}
