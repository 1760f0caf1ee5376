#pragma once

#include "projectfiles/tagdatabase/petiketdef.h"

#include <QList>

// Whether the login's grants cover a value write from a page, as the server
// reads them: role bit value 4 bars every page write, role bit value 2 grants
// every tag, otherwise a tag whose definition carries write-rights masks
// needs every one of their bits in the user's rights masks (a tag without
// masks is left to the server). A tag the loaded definitions do not hold is
// never written: its value's encoding is not known. Only for greying; the
// server decides, and the client sends what the operator asks for (apart
// from role bit 4 and tags it cannot encode).
class WriteAccess
{
public:
    static constexpr int NoWritesRole = 4;
    static constexpr int AllRightsRole = 2; // every page and every tag

    static bool rolesAllowWrites(int roles) { return (roles & NoWritesRole) == 0; }
    static bool mayWrite(const QList<pEtiketDef_t> &tags, int tagId, int roles, qint64 rights,
                         qint64 rights2);
    // tag: the definition of the tag written, null when the project has none.
    static bool mayWrite(const pEtiketDef_t *tag, int roles, qint64 rights, qint64 rights2);
    // The same for the present login and the loaded project.
    static bool mayWrite(int tagId);
};
