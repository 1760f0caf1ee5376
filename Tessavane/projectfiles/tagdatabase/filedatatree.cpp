/*
 * Deletes every channel, tag and alarm record along with the tree.
 */
#include "filedatatree.h"

FileDataTree::~FileDataTree()
{
    qDeleteAll(channels);
    qDeleteAll(tags);
    qDeleteAll(alarms);
}
