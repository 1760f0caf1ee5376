/*
 * Turns the raw numbers of an alarm table into display text and colours, keeping its rows and
 * columns as they are. setModels() supplies the table; data() then rewrites the state and event
 * time cells as they are read and passes other columns through.
 */
#include "activealarmsfiltermodel.h"

#include "activealarmcolumns.h"
#include "activealarmmodelmanager.h"

#include <QBrush>
#include <QDateTime>

ActiveAlarmsFilterModel::ActiveAlarmsFilterModel(QObject *parent)
    : QIdentityProxyModel(parent)
    , m_timeFormat(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
{}

void ActiveAlarmsFilterModel::setModels(TagChannelItemModel *tagDatabase, QAbstractItemModel *table)
{
    m_tagDatabase = tagDatabase;
    if (table) {
        // A label's place in the list is its column number, so the order must follow the AAC_
        // columns: "Event Time", at index 11, labels column 11.
        const QStringList labels{tr("State"),       tr("Acknowledger"), tr("Ack Message"), tr("Id"),
                                 tr("Station"),     tr("Channel"),      tr("Class"),       tr("Name"),
                                 tr("Description"), tr("Data Value"),   tr("Tag Name"),    tr("Event Time")};
        for (int column = 0; column < labels.size() && column < table->columnCount(); ++column)
            table->setHeaderData(column, Qt::Horizontal, labels.at(column));
    }
    setSourceModel(table);
}

QVariant ActiveAlarmsFilterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (index.column() == AAC_State) {
        // Read through the base class, since calling data() here would recurse, and from the
        // display role whichever role was asked for.
        const int state = QIdentityProxyModel::data(index, Qt::DisplayRole).toInt();
        const bool known = state >= AlarmIdle && state <= AlarmAcknowledged;
        switch (role) {
        case Qt::DisplayRole:
            // An unknown state is shown as triggered, without the tag of a known one.
            return known ? ActiveAlarmModelManager::stateToString(state) : tr("ALARM TRIGGERED");
        case Qt::BackgroundRole:
            return QBrush(ActiveAlarmModelManager::stateToColor(state));
        case Qt::ForegroundRole:
            return QBrush(state == AlarmTriggered ? Qt::white : Qt::black);
        default:
            return QVariant();
        }
    }
    if (index.column() == AAC_EventTime) {
        if (role != Qt::DisplayRole)
            return QVariant();
        const QVariant raw = QIdentityProxyModel::data(index, Qt::DisplayRole);
        const qint64 ms = raw.toLongLong();
        // -1 means no time is set; formatted, it would read as one millisecond before 1970.
        if (ms == -1)
            return raw;
        return QDateTime::fromMSecsSinceEpoch(ms).toString(m_timeFormat);
    }
    return QIdentityProxyModel::data(index, role);
}
