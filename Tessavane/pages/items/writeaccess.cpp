/*
 * Decides from role bits and two right masks whether a login may write a tag. The overloads end in
 * the one taking a definition pointer; an id missing from the list, or no CoreApp, becomes null
 * there and is refused.
 */
#include "writeaccess.h"

#include "core/comm.h"
#include "core/coreapp.h"

#include <algorithm>

bool WriteAccess::mayWrite(const QList<pEtiketDef_t> &tags, int tagId, int roles, qint64 rights,
                           qint64 rights2)
{
    const auto tag =
        std::find_if(tags.begin(), tags.end(), [tagId](const pEtiketDef_t &t) { return t.Id == tagId; });
    return mayWrite(tag == tags.end() ? nullptr : &*tag, roles, rights, rights2);
}

bool WriteAccess::mayWrite(const pEtiketDef_t *tag, int roles, qint64 rights, qint64 rights2)
{
    if (!rolesAllowWrites(roles) || !tag)
        return false;
    if (roles & AllRightsRole)
        return true; // the server grants such a login every tag
    // Every bit the tag asks for must be held: a mask of 6 against rights of 2 gives 2, not 6, and
    // is refused. A mask of 0 passes.
    return (tag->WriteRight1 & rights) == tag->WriteRight1 &&
           (tag->WriteRight2 & rights2) == tag->WriteRight2;
}

bool WriteAccess::mayWrite(int tagId)
{
    Comm *comm = Comm::instance();
    CoreApp *core = CoreApp::instance();
    return mayWrite(core ? core->tagDefinition(tagId) : nullptr, comm->getRoles(), comm->getUserRight(),
                    comm->getUserRight2());
}
