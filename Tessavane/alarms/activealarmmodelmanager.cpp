#include "activealarmmodelmanager.h"

#include "activealarmmodelrunner.h"

#include "core/projectsettings.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"

#include <QDateTime>
#include <QThread>

#include <algorithm>

namespace {

QString textOf(const QModelIndex &cell)
{
    return cell.data(Qt::DisplayRole).toString();
}

} // namespace

ActiveAlarmModelManager::ActiveAlarmModelManager(QObject *parent)
    : QObject(parent)
    , m_table(new ActiveAlarmTable)
    , m_slicer(new vorn::core::WorkSlicer(
          "active-alarm list", [this] { return applyNextStep(); }, this))
    , m_stepClock(&vorn::core::WorkSlicer::threadCpuMs)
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
    connect(m_runner, &ActiveAlarmModelRunner::listCompared, this, &ActiveAlarmModelManager::onListCompared);
    // Relayed on the worker's thread, straight on to the player's: the GUI thread need not
    // wake for the sound of every list.
    connect(m_runner, &ActiveAlarmModelRunner::playAlarmSound, this, &ActiveAlarmModelManager::playAlarmSound,
            Qt::DirectConnection);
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
    QStringList labels;
    for (const char *name : ActiveAlarmColumnNames)
        labels << tr(name);
    labels[AAC_State] += QString(26, QLatin1Char(' '));
    return labels;
}

void ActiveAlarmModelManager::initModel()
{
    m_table->clear();
    m_table->setHorizontalHeaderLabels(headerLabels());
}

void ActiveAlarmModelManager::resetData()
{
    ++m_pendingResets;
    ++m_resets;
    m_runner->requestReset();
}

void ActiveAlarmModelManager::updateActiveAlarmsModel(const QList<AlarmLog> &alarms)
{
    updateActiveAlarmsModel(vorn::ruvo::user::AlarmLogFrame::fromList(alarms));
}

void ActiveAlarmModelManager::updateActiveAlarmsModel(const vorn::ruvo::user::AlarmLogFrame &frame)
{
    // A small list may be compared as it is offered and its findings applied at once, which
    // spares the worker's wake and the wake back: but only here, on this thread, and only
    // once every reset asked for is confirmed, for findings that overtook the confirmation
    // would be dropped as the emptied table's past.
    m_runner->updateActiveAlarmsModel(frame, QThread::currentThread() == thread() && m_pendingResets == 0);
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

void ActiveAlarmModelManager::onListCompared(const ActiveAlarmChanges &changes)
{
    if (m_pendingResets != 0) {
        m_runner->findingsApplied();
        return;
    }
    m_listChanges = changes;
    m_listApplied = 0;
    m_listResets = m_resets;
    m_applyingList = true;
    if (changes.size() <= ChangesAppliedAtOnce) {
        applyChanges(m_listChanges);
        finishList(true);
        return;
    }
    m_leavingFrom = m_listChanges.size();
    while (m_leavingFrom > 0 && m_listChanges.at(m_leavingFrom - 1).kind == ActiveAlarmChange::Remove)
        --m_leavingFrom;
    if (m_leavingFrom == 0) {
        removeLeavingRows();
        finishList(true);
        return;
    }
    m_slicer->run();
}

void ActiveAlarmModelManager::removeLeavingRows()
{
    // The comparison finds the rows that leave last. They go at once, however many: in
    // blocks they cost the views about what one block does, where in steps each step's
    // blocks would cost every view a pass over all its rows. They go after the list's
    // other changes, never before: an alarm logged again under a new log id keeps its
    // tag alarmed from its old row to its new one.
    QVector<int> logIds;
    logIds.reserve(m_listChanges.size() - m_leavingFrom);
    for (int i = m_leavingFrom; i < m_listChanges.size(); ++i)
        logIds.append(m_listChanges.at(i).alarm.logId);
    m_listApplied = m_listChanges.size();
    const int removed = m_table->removeLogs(logIds);
    for (int i = 0; i < removed; ++i)
        emit modelUpdated();
}

int ActiveAlarmModelManager::newRowsPerBlock() const
{
    return std::max(int(MinNewRowsPerBlock), m_table->rowCount() / TableRowsPerNewRow);
}

bool ActiveAlarmModelManager::applyNextStep()
{
    // A reset meanwhile emptied the table: the rest belongs to its past.
    if (m_resets != m_listResets) {
        finishList(false);
        return false;
    }
    bool changesLeft = m_listApplied < m_listChanges.size();
    const bool leavingNext = m_listApplied == m_leavingFrom && changesLeft;
    const int newRows = m_table->preparedRowCount();
    if (newRows > 0 && (newRows >= newRowsPerBlock() || !changesLeft || leavingNext)) {
        // A block is a step of its own, the list's last one too: it costs the views' models
        // a pass over its rows, however many steps made them.
        appendNewRows();
        return true;
    }
    if (leavingNext) {
        removeLeavingRows();
        changesLeft = false;
    }
    if (!changesLeft) {
        finishList(true);
        return false;
    }
    const int count = std::min<int>(m_stepChanges, m_leavingFrom - m_listApplied);
    const ActiveAlarmChanges batch = m_listChanges.mid(m_listApplied, count);
    const double start = m_stepClock();
    int applied = count;
    const bool spanning = shownUpdates(batch) > RowsAnnouncedOneByOne && rowsSpanned(batch) <= m_stepSpan;
    if (spanning)
        applyFindings(batch, HoldNewRows); // one notice spanning the rows
    else
        applied = applyWhileTimeLeft(batch, start);
    m_listApplied += applied;
    // The next step takes as many changes, and its notice spans as many rows, as fit in
    // its time, going by this one's.
    const double took = m_stepClock() - start;
    if (took > StepTargetMs && m_stepChanges > 1)
        m_stepChanges /= 2;
    else if (took < StepTargetMs / 4.0 && applied == m_stepChanges)
        m_stepChanges = std::min(m_stepChanges * 2, int(MaxChangesPerStep));
    if (spanning && took > StepTargetMs)
        m_stepSpan = std::max(m_stepSpan / 2, int(RowsAnnouncedOneByOne) + 1);
    else if (spanning && took < StepTargetMs / 4.0)
        m_stepSpan = std::min(m_stepSpan * 2, int(MaxRowsSpanned));
    if (m_listApplied < m_listChanges.size() || m_table->preparedRowCount() > 0)
        return true;
    finishList(true);
    return false;
}

void ActiveAlarmModelManager::finishList(bool whole)
{
    if (whole)
        appendNewRows();
    else
        m_table->discardPrepared();
    m_listChanges.clear();
    m_listApplied = 0;
    m_applyingList = false;
    if (whole)
        emit activeAlarmListApplied();
    m_runner->findingsApplied();
}

int ActiveAlarmModelManager::shownUpdates(const ActiveAlarmChanges &changes)
{
    int shown = 0;
    for (const ActiveAlarmChange &change : changes) {
        if (change.kind == ActiveAlarmChange::Update && change.columns)
            ++shown;
    }
    return shown;
}

int ActiveAlarmModelManager::rowsSpanned(const ActiveAlarmChanges &changes) const
{
    int low = -1;
    int high = -1;
    for (const ActiveAlarmChange &change : changes) {
        if (change.kind != ActiveAlarmChange::Update || !change.columns)
            continue;
        const int row = m_table->rowOfLog(change.alarm.logId);
        if (row < 0)
            continue;
        low = low < 0 ? row : std::min(low, row);
        high = std::max(high, row);
    }
    return low < 0 ? 0 : high - low + 1;
}

int ActiveAlarmModelManager::applyWhileTimeLeft(const ActiveAlarmChanges &changes, double start)
{
    // Each shown row is a notice of its own here, and in a large sorted list one that moves
    // a row costs the views far more than the rows rewritten unseen around it: so a step of
    // cheap changes is no guide to the next. The step ends once its time is spent, after
    // the notice that spent it; inserts and removals next to each other still go as a block.
    int done = 0;
    while (done < changes.size()) {
        int end = done + 1;
        if (changes.at(done).kind != ActiveAlarmChange::Update) {
            while (end < changes.size() && changes.at(end).kind == changes.at(done).kind)
                ++end;
        }
        applyFindings(changes.mid(done, end - done), HoldNewRows);
        done = end;
        if (m_stepClock() - start >= StepTargetMs)
            break;
    }
    return done;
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
    const qint64 ms = eventTime(alarm);
    if (ms == -1)
        return QString();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

bool ActiveAlarmModelManager::makeRow(const AlarmLog &alarm, ActiveAlarmTable::NewRow *row) const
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

    row->alarm = alarm;
    ActiveAlarmTable::Fixed &fixed = row->fixed;
    fixed.tagId = tagId;
    fixed.idText = textOf(alarmIdItem);
    fixed.station = textOf(station);
    fixed.channel = textOf(channelName);
    fixed.alarmClass = textOf(alarmClass);
    fixed.name = textOf(alarmName);
    fixed.description = textOf(alarmDesc);
    fixed.tagName = textOf(tagName);
    // Rows are found by the id text of column 3, whatever the database writes there.
    fixed.alarmId = fixed.idText.toInt(&ok, 10);
    if (!ok)
        fixed.alarmId = alarm.alarmId;
    return true;
}

void ActiveAlarmModelManager::applyUpdates(const ActiveAlarmChanges &changes)
{
    const int shown = shownUpdates(changes);
    // Few changed rows are announced one by one (a sorted view moves each); many as one
    // notice spanning them, so that the views re-sort and repaint once.
    const bool oneByOne = shown <= RowsAnnouncedOneByOne;
    int low = -1;
    int high = -1;
    for (const ActiveAlarmChange &change : changes) {
        if (change.kind != ActiveAlarmChange::Update)
            continue;
        if (!m_table->rewrite(change.alarm, change.columns, oneByOne) || !change.columns)
            continue;
        if (!oneByOne) {
            const int row = m_table->rowOfLog(change.alarm.logId);
            low = low < 0 ? row : std::min(low, row);
            high = std::max(high, row);
        }
        emit modelUpdated();
    }
    m_table->announceRows(low, high);
}

void ActiveAlarmModelManager::applyChanges(const ActiveAlarmChanges &changes)
{
    applyFindings(changes, AppendNewRows);
}

void ActiveAlarmModelManager::applyFindings(const ActiveAlarmChanges &changes, NewRows newRows)
{
    if (changes.isEmpty())
        return;
    QVector<ActiveAlarmTable::NewRow> inserts;
    QVector<int> removals;
    for (const ActiveAlarmChange &change : changes) {
        if (change.kind == ActiveAlarmChange::Insert) {
            ActiveAlarmTable::NewRow row;
            if (makeRow(change.alarm, &row))
                inserts.append(row);
        } else if (change.kind == ActiveAlarmChange::Remove) {
            removals.append(change.alarm.logId);
        }
    }
    // Removals first: a row that leaves is neither rewritten nor announced.
    const int removed = m_table->removeLogs(removals);
    applyUpdates(changes);
    m_table->prepareRows(inserts);
    for (int i = 0; i < removed; ++i)
        emit modelUpdated();
    if (newRows == AppendNewRows)
        appendNewRows();
}

void ActiveAlarmModelManager::appendNewRows()
{
    const int inserted = m_table->appendPrepared();
    for (int i = 0; i < inserted; ++i)
        emit modelUpdated();
}

bool ActiveAlarmModelManager::areTagsAlarmed(const QList<int> &tagIds) const
{
    for (int tagId : tagIds) {
        if (m_table->hasTag(tagId))
            return true;
    }
    return false;
}

AlarmLog ActiveAlarmModelManager::isTagAlarmed(int tagId) const
{
    const int row = m_table->firstRowOfTag(tagId);
    return row < 0 ? AlarmLog() : m_table->alarmAt(row);
}
