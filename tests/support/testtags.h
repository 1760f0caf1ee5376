#pragma once

#include "core/comm.h"

// The tags the loaded project defines, for tests that read tags without
// loading one: every id below UndefinedTag; ids from there on are those of
// no project (a page of an earlier project version naming a tag gone since).
namespace TestTags {

constexpr quint32 UndefinedTag = 500;

inline void defineAll()
{
    for (quint32 id = 0; id < UndefinedTag; ++id)
        Comm::instance()->defineTag(id, 7);
}

} // namespace TestTags
