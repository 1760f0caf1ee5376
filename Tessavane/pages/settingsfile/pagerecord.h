#pragma once

#include "projectfiles/scafiledata.h"

#include <QByteArray>
#include <QList>

// One page entry of the project settings file: the compact page header and
// the ids the page-alarm check and page jumps need, without the page file.
struct PageRecord
{
    SceneLoadData_t header;
    QList<int> tagIdsInUse;
    QList<int> linkedPageIds;
};

// The page header ("ScaData"): a data stream of version Qt 5.4, big-endian,
// holding page name, relative path, page id, icon, map flag, page type, the
// two access-rights masks and the scale type, in this order.
class PageHeader
{
public:
    // Sets only those nine members; fields after the end of short data get
    // empty strings, 0 and false. Other members keep what the caller set.
    static void deserialize(const QByteArray &data, SceneLoadData_t *header);
    // The same layout, for writing a project's settings file.
    static QByteArray serialize(const SceneLoadData_t &header);
};
