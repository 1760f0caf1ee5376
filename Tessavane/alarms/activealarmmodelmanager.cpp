#include "activealarmmodelmanager.h"

#include "activealarmmodelrunner.h"

#include "core/projectsettings.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"

#include <QDateTime>
#include <QStandardItemModel>
#include <QThread>

namespace {

QString textOf(const QStandardItem *item)
{
    return item ? item->data(Qt::DisplayRole).toString() : QString();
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

    connect(m_runner, &ActiveAlarmModelRunner::updateAlog, this, &ActiveAlarmModelManager::onUpdateAlog);
    connect(m_runner, &ActiveAlarmModelRunner::removeAlog, this, &ActiveAlarmModelManager::onRemoveAlog);
    connect(m_runner, &ActiveAlarmModelRunner::insertAlog, this, &ActiveAlarmModelManager::onInsertAlog);
    connect(m_runner, &ActiveAlarmModelRunner::playAlarmSound, this,
            &ActiveAlarmModelManager::playAlarmSound);
    connect(m_runner, &ActiveAlarmModelRunner::aaStateChanged, this,
            &ActiveAlarmModelManager::onAAStateChanged);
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
    m_table->clear();
    m_table->setColumnCount(AAC_ColumnCount);
    m_table->setHorizontalHeaderLabels(headerLabels());
}

void ActiveAlarmModelManager::resetData()
{
    m_tagIds.clear();
    m_latest.clear();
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

void ActiveAlarmModelManager::onInsertAlog(AlarmLog alarm)
{
    if (m_pendingResets > 0 || !m_tchModel)
        return;
    TagChannelItemModel *db = m_tchModel;
    const QStandardItem *alarmName = db->getAlarmClassModelItem(alarm.alarmId, 1);
    const QStandardItem *alarmTag = db->getAlarmClassModelItem(alarm.alarmId, 7);
    if (!alarmName || !alarmTag)
        return;
    bool ok = false;
    const int tagId = textOf(alarmTag).toInt(&ok, 10);
    if (!ok)
        return;
    const QStandardItem *tagChannel = db->getTagModelItem(tagId, 2);
    const QStandardItem *tagName = db->getTagModelItem(tagId, 1);
    if (!tagChannel || !tagName)
        return;
    const int channelId = textOf(tagChannel).toInt(&ok, 10);
    if (!ok)
        return;
    const QStandardItem *station = db->getChannelModelItem(channelId, 18);
    const QStandardItem *channelName = db->getChannelModelItem(channelId, 1);
    const QStandardItem *alarmIdItem = db->getAlarmClassModelItem(alarm.alarmId, 0);
    const QStandardItem *alarmClass = db->getAlarmClassModelItem(alarm.alarmId, 3);
    const QStandardItem *alarmDesc = db->getAlarmClassModelItem(alarm.alarmId, 2);
    if (!station || !channelName || !alarmIdItem || !alarmClass || !alarmDesc)
        return;

    QList<QStandardItem *> row;
    row.reserve(AAC_ColumnCount);
    auto *state = readOnlyItem(QString());
    paintState(state, alarm.state);
    row << state << readOnlyItem(alarm.acknowledger) << readOnlyItem(alarm.ackMessage)
        << readOnlyItem(textOf(alarmIdItem)) << readOnlyItem(textOf(station))
        << readOnlyItem(textOf(channelName)) << readOnlyItem(textOf(alarmClass))
        << readOnlyItem(textOf(alarmName)) << readOnlyItem(textOf(alarmDesc))
        << readOnlyItem(QString::number(alarm.value, 'g', 6)) << readOnlyItem(textOf(tagName))
        << readOnlyItem(eventTimeText(alarm));
    m_table->appendRow(row);
    m_tagIds.append(tagId);
    emit modelUpdated();
}

void ActiveAlarmModelManager::onUpdateAlog(AlarmLog alarm, ActiveAlarmColumns column)
{
    if (m_pendingResets > 0)
        return;
    const QStandardItem *idItem = getActiveAlarmWithID(alarm.alarmId, AAC_Id);
    if (!idItem)
        return;
    QStandardItem *item = m_table->item(idItem->row(), column);
    if (!item)
        return;
    switch (column) {
    case AAC_State:
        paintState(item, alarm.state);
        break;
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

void ActiveAlarmModelManager::onRemoveAlog(AlarmLog alarm)
{
    if (m_pendingResets > 0)
        return;
    const QStandardItem *idItem = getActiveAlarmWithID(alarm.alarmId, AAC_Id);
    if (!idItem)
        return;
    const int row = idItem->row();
    m_table->removeRow(row);
    if (row < m_tagIds.size())
        m_tagIds.removeAt(row);
    emit modelUpdated();
}

void ActiveAlarmModelManager::onAAStateChanged(QList<AlarmLog> alarms)
{
    if (m_pendingResets > 0)
        return;
    m_latest = alarms;
    emit activeAlarmListApplied();
}

QStandardItem *ActiveAlarmModelManager::getActiveAlarmWithID(int alarmId, int column) const
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        bool ok = false;
        const int id = textOf(m_table->item(row, AAC_Id)).toInt(&ok, 10);
        if (ok && id == alarmId)
            return m_table->item(row, column);
    }
    return nullptr;
}

bool ActiveAlarmModelManager::areTagsAlarmed(const QList<int> &tagIds) const
{
    for (int tagId : tagIds) {
        if (m_tagIds.contains(tagId))
            return true;
    }
    return false;
}

AlarmLog ActiveAlarmModelManager::isTagAlarmed(int tagId) const
{
    const int row = m_tagIds.indexOf(tagId);
    if (row < 0)
        return AlarmLog();
    bool ok = false;
    const int alarmId = textOf(m_table->item(row, AAC_Id)).toInt(&ok, 10);
    if (!ok)
        return AlarmLog();
    for (const AlarmLog &alarm : m_latest) {
        if (alarm.alarmId == alarmId)
            return alarm;
    }
    return AlarmLog();
}
