#include "writeaccess.h"

#include "core/comm.h"
#include "core/coreapp.h"

bool WriteAccess::mayWrite(const QList<pEtiketDef_t> &tags, int tagId, int roles, qint64 rights,
                           qint64 rights2)
{
    if (!rolesAllowWrites(roles))
        return false;
    if (roles & AllRightsRole)
        return true; // the server grants such a login every tag
    for (const pEtiketDef_t &tag : tags) {
        if (tag.Id != tagId)
            continue;
        return (tag.WriteRight1 & rights) == tag.WriteRight1 &&
               (tag.WriteRight2 & rights2) == tag.WriteRight2;
    }
    return true;
}

bool WriteAccess::mayWrite(int tagId)
{
    Comm *comm = Comm::instance();
    const QList<pEtiketDef_t> none;
    CoreApp *core = CoreApp::instance();
    return mayWrite(core ? core->tags() : none, tagId, comm->getRoles(), comm->getUserRight(),
                    comm->getUserRight2());
}
