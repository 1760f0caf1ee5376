#include "activealarmmodelmanager.h"

#include "activealarmmodelrunner.h"

#include "core/projectsettings.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"

#include <QDateTime>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QThread>

#include <algorithm>

namespace {

QString textOf(const QStandardItem *item)
{
    return item ? item->data(Qt::DisplayRole).toString() : QString();
}

QString textOf(const QModelIndex &cell)
{
    return cell.data(Qt::DisplayRole).toString();
}

QStandardItem *readOnlyItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

void paintState(QStandardItem *item, int state)
{
    const QColor colour = ActiveAlarmModelManager::stateToColor(state);
    item->setData(colour.isValid() ? QVariant(colour) : QVariant(), Qt::BackgroundRole);
    item->setText(ActiveAlarmModelManager::stateToString(state));
}

} // namespace

ActiveAlarmModelManager::ActiveAlarmModelManager(QObject *parent)
    : QObject(parent)
    , m_table(new QStandardItemModel(0, AAC_ColumnCount))
{
    initModel();
    // Made here, on the GUI thread, before the worker reads its flag.
    m_runner = new ActiveAlarmModelRunner(ProjectSettings::instance());
    m_thread = new QThread;
    m_runner->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);

    qRegisterMetaType<AlarmLog>("AlarmLog");
    qRegisterMetaType<QList<AlarmLog>>("QList<AlarmLog>");
    qRegisterMetaType<ActiveAlarmColumns>("ActiveAlarmColumns");

    qRegisterMetaType<ActiveAlarmChanges>("ActiveAlarmChanges");

    // A list's inserts, updates and removals arrive as one queued batch: ten thousand
    // alarms cost one event, and the table takes them in blocks.
    connect(m_runner, &ActiveAlarmModelRunner::changesFound, this, &ActiveAlarmModelManager::applyChanges);
    connect(m_runner, &ActiveAlarmModelRunner::playAlarmSound, this,
            &ActiveAlarmModelManager::playAlarmSound);
    qRegisterMetaType<ActiveAlarmSnapshotPtr>("ActiveAlarmSnapshotPtr");
    connect(m_runner, &ActiveAlarmModelRunner::snapshotReady, this,
            &ActiveAlarmModelManager::onSnapshotReady);
    connect(m_runner, &ActiveAlarmModelRunner::resetDone, this, &ActiveAlarmModelManager::onWorkerResetDone);
}

ActiveAlarmModelManager::~ActiveAlarmModelManager()
{
    stopWorker();
    delete m_runner;
    delete m_thread;
    delete m_table;
}

void ActiveAlarmModelManager::stopWorker()
{
    m_thread->quit();
    m_thread->wait();
}

QStringList ActiveAlarmModelManager::headerLabels()
{
    return {tr("State") + QString(26, QLatin1Char(' ')),
            tr("Acknowledger"),
            tr("Ack Message"),
            tr("Id"),
            tr("Station"),
            tr("Channel"),
            tr("Class"),
            tr("Name"),
            tr("Description"),
            tr("Data Value"),
            tr("Tag Name"),
            tr("Event Time")};
}

void ActiveAlarmModelManager::initModel()
{
    m_rowsByAlarm.clear();
    m_rowsByTag.clear();
    m_tagOfRow.clear();
    m_table->clear();
    m_table->setColumnCount(AAC_ColumnCount);
    m_table->setHorizontalHeaderLabels(headerLabels());
}

void ActiveAlarmModelManager::resetData()
{
    // The tag look-ups forget the rows at once; the rows themselves go with the table.
    m_rowsByTag.clear();
    m_tagOfRow.clear();
    m_latest.reset(new ActiveAlarmSnapshot);
    ++m_pendingResets;
    QMetaObject::invokeMethod(m_runner, "resetData", Qt::QueuedConnection);
}

void ActiveAlarmModelManager::updateActiveAlarmsModel(const QList<AlarmLog> &alarms)
{
    QMetaObject::invokeMethod(m_runner, "updateActiveAlarmsModel", Qt::QueuedConnection,
                              Q_ARG(QList<AlarmLog>, alarms));
}

void ActiveAlarmModelManager::setSoundDisabled(bool disabled)
{
    m_soundDisabled = disabled;
    QMetaObject::invokeMethod(m_runner, "setSoundDisabled", Qt::QueuedConnection, Q_ARG(bool, disabled));
}

void ActiveAlarmModelManager::onWorkerResetDone()
{
    if (m_pendingResets > 0)
        --m_pendingResets;
}

QString ActiveAlarmModelManager::stateToString(int state)
{
    switch (state) {
    case AlarmIdle:
        return tr("[IDL] ALARM IDLE");
    case AlarmAcknowledged:
        return tr("[ACK] ALARM ACKNOWLEDGED");
    case AlarmTriggered:
    default:
        return tr("[TRG] ALARM TRIGGERED");
    }
}

QColor ActiveAlarmModelManager::stateToColor(int state)
{
    switch (state) {
    case AlarmIdle:
        return QColor(QStringLiteral("#ccff99"));
    case AlarmTriggered:
        return QColor(QStringLiteral("#c0392b"));
    case AlarmAcknowledged:
        return QColor(Qt::yellow);
    default:
        return QColor();
    }
}

QString ActiveAlarmModelManager::eventTimeText(const AlarmLog &alarm)
{
    const qint64 ms = alarm.time1 != -1 ? alarm.time1 : alarm.time2;
    if (ms == -1)
        return QString();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

bool ActiveAlarmModelManager::makeRow(const AlarmLog &alarm, NewRow *row) const
{
    if (!m_tchModel)
        return false;
    TagChannelItemModel *db = m_tchModel;
    const QModelIndex alarmName = db->getAlarmClassModelItem(alarm.alarmId, 1);
    const QModelIndex alarmTag = db->getAlarmClassModelItem(alarm.alarmId, 7);
    if (!alarmName.isValid() || !alarmTag.isValid())
        return false;
    bool ok = false;
    const int tagId = textOf(alarmTag).toInt(&ok, 10);
    if (!ok)
        return false;
    const QModelIndex tagChannel = db->getTagModelItem(tagId, 2);
    const QModelIndex tagName = db->getTagModelItem(tagId, 1);
    if (!tagChannel.isValid() || !tagName.isValid())
        return false;
    const int channelId = textOf(tagChannel).toInt(&ok, 10);
    if (!ok)
        return false;
    const QModelIndex station = db->getChannelModelItem(channelId, 18);
    const QModelIndex channelName = db->getChannelModelItem(channelId, 1);
    const QModelIndex alarmIdItem = db->getAlarmClassModelItem(alarm.alarmId, 0);
    const QModelIndex alarmClass = db->getAlarmClassModelItem(alarm.alarmId, 3);
    const QModelIndex alarmDesc = db->getAlarmClassModelItem(alarm.alarmId, 2);
    if (!station.isValid() || !channelName.isValid() || !alarmIdItem.isValid() || !alarmClass.isValid() ||
        !alarmDesc.isValid())
        return false;

    row->items.clear();
    row->items.reserve(AAC_ColumnCount);
    auto *state = readOnlyItem(QString());
    paintState(state, alarm.state);
    row->items << state << readOnlyItem(alarm.acknowledger) << readOnlyItem(alarm.ackMessage)
               << readOnlyItem(textOf(alarmIdItem)) << readOnlyItem(textOf(station))
               << readOnlyItem(textOf(channelName)) << readOnlyItem(textOf(alarmClass))
               << readOnlyItem(textOf(alarmName)) << readOnlyItem(textOf(alarmDesc))
               << readOnlyItem(QString::number(alarm.value, 'g', 6)) << readOnlyItem(textOf(tagName))
               << readOnlyItem(eventTimeText(alarm));
    // Rows are found by the id text of column 3, whatever the database writes there.
    row->alarmId = textOf(alarmIdItem).toInt(&ok, 10);
    if (!ok)
        row->alarmId = alarm.alarmId;
    row->tagId = tagId;
    return true;
}

void ActiveAlarmModelManager::appendRows(QVector<NewRow> &rows)
{
    if (rows.isEmpty())
        return;
    const int first = m_table->rowCount();
    if (rows.size() == 1) {
        m_table->appendRow(rows.first().items);
    } else {
        // One insertion notice for the whole block: the filter models and views place
        // the rows once, not once per row. The cells are filled quietly and announced by
        // one change notice covering the block.
        m_table->insertRows(first, rows.size());
        {
            const QSignalBlocker quiet(m_table);
            for (int r = 0; r < rows.size(); ++r) {
                const QList<QStandardItem *> &items = rows.at(r).items;
                for (int column = 0; column < items.size(); ++column)
                    m_table->setItem(first + r, column, items.at(column));
            }
        }
        emit m_table->dataChanged(m_table->index(first, 0),
                                  m_table->index(first + rows.size() - 1, AAC_ColumnCount - 1));
    }
    for (const NewRow &row : qAsConst(rows)) {
        QStandardItem *idItem = row.items.at(AAC_Id);
        m_rowsByAlarm[row.alarmId].append(idItem);
        m_rowsByTag[row.tagId].append(idItem);
        m_tagOfRow.insert(idItem, row.tagId);
    }
    const int count = rows.size();
    rows.clear();
    for (int i = 0; i < count; ++i)
        emit modelUpdated();
}

void ActiveAlarmModelManager::forgetRow(QStandardItem *idItem)
{
    const int alarmId = textOf(idItem).toInt();
    auto byAlarm = m_rowsByAlarm.find(alarmId);
    if (byAlarm != m_rowsByAlarm.end()) {
        byAlarm->removeOne(idItem);
        if (byAlarm->isEmpty())
            m_rowsByAlarm.erase(byAlarm);
    }
    const int tagId = m_tagOfRow.take(idItem);
    auto byTag = m_rowsByTag.find(tagId);
    if (byTag != m_rowsByTag.end()) {
        byTag->removeOne(idItem);
        if (byTag->isEmpty())
            m_rowsByTag.erase(byTag);
    }
}

void ActiveAlarmModelManager::removeAlarms(const QVector<AlarmLog> &alarms)
{
    // Each removal takes the first row of its alarm, as one by one would.
    QVector<int> rows;
    for (const AlarmLog &alarm : alarms) {
        const auto found = m_rowsByAlarm.constFind(alarm.alarmId);
        if (found == m_rowsByAlarm.constEnd())
            continue;
        QStandardItem *idItem = found->first();
        rows.append(idItem->row());
        forgetRow(idItem);
    }
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    // From the bottom up, in runs of neighbouring rows.
    int end = rows.size() - 1;
    while (end >= 0) {
        int start = end;
        while (start > 0 && rows.at(start - 1) == rows.at(start) - 1)
            --start;
        m_table->removeRows(rows.at(start), end - start + 1);
        end = start - 1;
    }
    for (int i = 0; i < rows.size(); ++i)
        emit modelUpdated();
}

void ActiveAlarmModelManager::rewrite(const AlarmLog &alarm, ActiveAlarmColumns column)
{
    const QStandardItem *idItem = getActiveAlarmWithID(alarm.alarmId, AAC_Id);
    if (!idItem)
        return;
    QStandardItem *item = m_table->item(idItem->row(), column);
    if (!item)
        return;
    switch (column) {
    case AAC_State: {
        // The colour goes in quietly: the text's change notice repaints the whole cell,
        // and a sorted view re-sorts the row once, not twice.
        const QColor colour = stateToColor(alarm.state);
        {
            const QSignalBlocker quiet(m_table);
            item->setData(colour.isValid() ? QVariant(colour) : QVariant(), Qt::BackgroundRole);
        }
        const QString text = stateToString(alarm.state);
        if (item->text() != text) {
            item->setText(text);
        } else {
            const QModelIndex index = item->index();
            emit m_table->dataChanged(index, index, {Qt::BackgroundRole});
        }
        break;
    }
    case AAC_Acknowledger:
        item->setText(alarm.acknowledger);
        break;
    case AAC_AckMessage:
        item->setText(alarm.ackMessage);
        item->setToolTip(alarm.ackMessage);
        break;
    case AAC_EventTime:
        item->setText(eventTimeText(alarm));
        break;
    default:
        break;
    }
    emit modelUpdated();
}

void ActiveAlarmModelManager::applyChanges(const ActiveAlarmChanges &changes)
{
    if (m_pendingResets > 0)
        return;
    QVector<NewRow> inserts;
    QVector<AlarmLog> removals;
    for (const ActiveAlarmChange &change : changes) {
        if (change.kind != ActiveAlarmChange::Insert)
            appendRows(inserts);
        if (change.kind != ActiveAlarmChange::Remove && !removals.isEmpty()) {
            removeAlarms(removals);
            removals.clear();
        }
        switch (change.kind) {
        case ActiveAlarmChange::Insert: {
            NewRow row;
            if (makeRow(change.alarm, &row))
                inserts.append(row);
            break;
        }
        case ActiveAlarmChange::Update:
            rewrite(change.alarm, change.column);
            break;
        case ActiveAlarmChange::Remove:
            removals.append(change.alarm);
            break;
        }
    }
    appendRows(inserts);
    removeAlarms(removals);
}

void ActiveAlarmModelManager::onInsertAlog(AlarmLog alarm)
{
    applyChanges({{ActiveAlarmChange::Insert, alarm, AAC_State}});
}

void ActiveAlarmModelManager::onUpdateAlog(AlarmLog alarm, ActiveAlarmColumns column)
{
    applyChanges({{ActiveAlarmChange::Update, alarm, column}});
}

void ActiveAlarmModelManager::onRemoveAlog(AlarmLog alarm)
{
    applyChanges({{ActiveAlarmChange::Remove, alarm, AAC_State}});
}

void ActiveAlarmModelManager::onAAStateChanged(QList<AlarmLog> alarms)
{
    if (m_pendingResets > 0)
        return;
    onSnapshotReady(ActiveAlarmSnapshotPtr(new ActiveAlarmSnapshot(alarms)));
}

void ActiveAlarmModelManager::onSnapshotReady(ActiveAlarmSnapshotPtr snapshot)
{
    if (m_pendingResets > 0 || !snapshot)
        return;
    m_latest = snapshot;
    emit activeAlarmListApplied();
}

QStandardItem *ActiveAlarmModelManager::getActiveAlarmWithID(int alarmId, int column) const
{
    const auto found = m_rowsByAlarm.constFind(alarmId);
    if (found == m_rowsByAlarm.constEnd())
        return nullptr;
    return m_table->item(found->first()->row(), column);
}

bool ActiveAlarmModelManager::areTagsAlarmed(const QList<int> &tagIds) const
{
    for (int tagId : tagIds) {
        if (m_rowsByTag.contains(tagId))
            return true;
    }
    return false;
}

AlarmLog ActiveAlarmModelManager::isTagAlarmed(int tagId) const
{
    const auto found = m_rowsByTag.constFind(tagId);
    if (found == m_rowsByTag.constEnd())
        return AlarmLog();
    bool ok = false;
    const int alarmId = textOf(found->first()).toInt(&ok, 10);
    if (!ok)
        return AlarmLog();
    return m_latest->find(alarmId);
}
