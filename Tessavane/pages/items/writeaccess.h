#pragma once

#include "projectfiles/tagdatabase/petiketdef.h"

#include <QList>

// Whether the logged-in user may write a value from a page: role bit value 4
// bars every page write; a tag whose definition carries write-rights masks
// needs every one of their bits in the user's rights masks (a tag without
// masks, or one the loaded definitions do not hold, is left to the server).
class WriteAccess
{
public:
    static constexpr int NoWritesRole = 4;

    static bool rolesAllowWrites(int roles) { return (roles & NoWritesRole) == 0; }
    static bool mayWrite(const QList<pEtiketDef_t> &tags, int tagId, int roles, qint64 rights,
                         qint64 rights2);
    // The same for the present login and the loaded project.
    static bool mayWrite(int tagId);
};
