#pragma once

#include "QorvexApi/user/alarmlog.h"
#include "QorvexApi/user/palarmitem.h"
#include "projectfiles/tagdatabase/petiketdef.h"
#include "projectfiles/tagdatabase/pkanaldef.h"

#include <QHash>
#include <QIcon>
#include <QList>

class QStandardItem;

// Builds the rows of the tag database models from records (columns in
// tagdatabasecolumns.h). The icons are made once and shared by every row.
class TagDatabaseRows
{
public:
    TagDatabaseRows();

    QList<QStandardItem *> channelRow(const pKanalDef_t &channel) const;
    QList<QStandardItem *> tagRow(const pEtiketDef_t &tag) const;
    QList<QStandardItem *> alarmRow(const pAlarmItem_t &alarm) const;
    QStandardItem *classItem(const QString &className) const;
    QList<QStandardItem *> alarmLogRow(const AlarmLog &log) const;

    static QString protocolIconPath(int protokolType);
    // "{ 5,7 }"; "{  }" without subscribers.
    static QString subscriberCell(const QList<int> &subscribers);

private:
    QIcon protocolIcon(int protokolType) const;

    QIcon m_tagIcon;
    QIcon m_tagDisabledIcon;
    QIcon m_folderIcon;
    QHash<QString, QIcon> m_protocolIcons;
};
