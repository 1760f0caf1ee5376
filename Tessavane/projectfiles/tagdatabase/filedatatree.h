#pragma once

#include "QorvexApi/user/palarmitem.h"
#include "projectfiles/tagdatabase/petiketdef.h"
#include "projectfiles/tagdatabase/pkanaldef.h"

#include <QList>

// The channels, tags and alarms of one definitions file. The tree owns every
// record its lists point to; null entries are allowed and skipped.
struct FileDataTree
{
    FileDataTree() = default;
    ~FileDataTree();
    Q_DISABLE_COPY(FileDataTree)

    QList<pKanalDef_t *> channels; // led by the "None" pseudo-channel when read from a file
    QList<pEtiketDef_t *> tags;
    QList<pAlarmItem_t *> alarms;
};
