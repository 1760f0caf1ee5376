/*
 * Keeps a project's channels, tags, alarms and alarm logs in one record store and shows them
 * through item models whose rows carry record numbers. An add moves the record into the store,
 * appends a row with its number and, where look-ups exist, reports that row to the indexes, which
 * then turn ids and names into rows. Calls that hand out cells announce pending rows first, so
 * views and callers agree on what exists. Clearing works the other way round from adding: rows go
 * before the records they refer to.
 */
#include "tagchannelitemmodel.h"

#include "projectfiles/offthreadrelease.h"

#include "projectfiles/tagdatabase/modelrowindex.h"

#include <QLoggingCategory>

// Members are built in header order, and this depends on it: the row sources point at m_store, the
// models at the sources, the indexes at the models. A model's second source feeds its child rows,
// null meaning a flat model; m_tagRows serves both the flat tags and the tags under channels.
TagChannelItemModel::TagChannelItemModel(QObject *parent)
    : QObject(parent)
    , m_channelRows(&m_store)
    , m_tagRows(&m_store)
    , m_alarmRows(&m_store, false)
    , m_classRows(&m_store, false)
    , m_alarmLogRows(&m_store)
    , m_userAlarmRows(&m_store, true)
    , m_userClassRows(&m_store, true)
    , m_channelModel(new TagDatabaseItemModel(&m_channelRows, &m_tagRows))
    , m_tagModel(new TagDatabaseItemModel(&m_tagRows, nullptr))
    , m_alarmModel(new TagDatabaseItemModel(&m_alarmRows, nullptr))
    , m_alarmClassModel(new TagDatabaseItemModel(&m_classRows, &m_alarmRows))
    , m_alarmLogModel(new TagDatabaseItemModel(&m_alarmLogRows, nullptr))
    , m_alarmsOfUserModel(new TagDatabaseItemModel(&m_userClassRows, &m_userAlarmRows))
    , m_channels(new ModelRowIndex(m_channelModel, ModelRowIndex::TopLevel, ChannelColumn::Id,
                                   ChannelColumn::Name, ModelRowIndex::ByIdAndName))
    // Only the editing calls (removeTag, updateTagData) look tags up under
    // their channels, and only the report's alarm filter looks alarms up by
    // name: a load builds neither index.
    , m_channelTags(new ModelRowIndex(m_channelModel, ModelRowIndex::ChildLevel, TagColumn::Id, -1,
                                      ModelRowIndex::ById, ModelRowIndex::OnFirstLookUp))
    , m_tags(new ModelRowIndex(m_tagModel, ModelRowIndex::TopLevel, TagColumn::Id, TagColumn::Name,
                               ModelRowIndex::ByIdAndName))
    , m_classes(new ModelRowIndex(m_alarmClassModel, ModelRowIndex::TopLevel, -1, 0, ModelRowIndex::ByName))
    , m_classAlarms(new ModelRowIndex(m_alarmClassModel, ModelRowIndex::ChildLevel, AlarmColumn::Id,
                                      AlarmColumn::Name, ModelRowIndex::ById))
    , m_classAlarmNames(new ModelRowIndex(m_alarmClassModel, ModelRowIndex::ChildLevel, AlarmColumn::Id,
                                          AlarmColumn::Name, ModelRowIndex::ByName,
                                          ModelRowIndex::OnFirstLookUp))
    , m_userClasses(
          new ModelRowIndex(m_alarmsOfUserModel, ModelRowIndex::TopLevel, -1, 0, ModelRowIndex::ByName))
    , m_userAlarms(new ModelRowIndex(m_alarmsOfUserModel, ModelRowIndex::ChildLevel, AlarmColumn::Id, -1,
                                     ModelRowIndex::ById))
{}

TagChannelItemModel::~TagChannelItemModel()
{
    // The indexes watch the models: they go first.
    for (ModelRowIndex *index : {m_channels, m_channelTags, m_tags, m_classes, m_classAlarms,
                                 m_classAlarmNames, m_userClasses, m_userAlarms})
        delete index;
    // The store and the row sources are members, destroyed after this body, so they outlive the
    // models that read from them.
    for (TagDatabaseItemModel *model :
         {m_channelModel, m_tagModel, m_alarmModel, m_alarmClassModel, m_alarmLogModel, m_alarmsOfUserModel})
        delete model;
}

// The result is constantly true so that refusedDuringEventPass can chain it behind the flag with
// &&: the warning is printed just when the call is refused.
bool TagChannelItemModel::warnRefused(const char *operation)
{
    qWarning() << "Tag database:" << operation
               << "refused while a project load hands control to the event loop";
    return true;
}

// Keeps the window responsive during a long load. The flag makes every
// mutating call from inside the event pass a no-op, so nothing can clear or
// refill the models half-way through a load.
void TagChannelItemModel::eventPassEvery500(int rowCount)
{
    // Callers pass the count after their append, so the pass runs at 500, 1000 and so on, while
    // 1499 leaves a remainder of 499 and returns.
    if (rowCount % 500 != 0 || !m_eventPass)
        return;
    // Announced before the pass, since views repainted from inside it can show only rows they have
    // been told about.
    announceRows();
    m_inEventPass = true;
    m_eventPass();
    m_inEventPass = false;
}

// Can be const because only the models behind the pointers change, not the pointers; that lets the
// const look-ups call it.
void TagChannelItemModel::announceRows() const
{
    for (TagDatabaseItemModel *model :
         {m_channelModel, m_tagModel, m_alarmModel, m_alarmClassModel, m_alarmLogModel, m_alarmsOfUserModel})
        model->announceAppended();
}

TagDatabaseItemModel *TagChannelItemModel::getChModel() const
{
    announceRows();
    return m_channelModel;
}

TagDatabaseItemModel *TagChannelItemModel::getTagModel() const
{
    announceRows();
    return m_tagModel;
}

TagDatabaseItemModel *TagChannelItemModel::getAlarmModel() const
{
    announceRows();
    return m_alarmModel;
}

TagDatabaseItemModel *TagChannelItemModel::getAlarmClassModel() const
{
    announceRows();
    return m_alarmClassModel;
}

TagDatabaseItemModel *TagChannelItemModel::getAlarmLogModel() const
{
    announceRows();
    return m_alarmLogModel;
}

TagDatabaseItemModel *TagChannelItemModel::getAlarmsOfUserModel() const
{
    announceRows();
    return m_alarmsOfUserModel;
}

// Class rows, user alarms and logs get no room here, and neither do the indexes that are filled on
// first look-up.
void TagChannelItemModel::reserve(int channels, int tags, int alarms)
{
    m_channelModel->reserveRows(channels);
    m_channels->reserve(channels);
    m_tagModel->reserveRows(tags);
    m_tags->reserve(tags);
    m_alarmModel->reserveRows(alarms);
    m_classAlarms->reserve(alarms);
}

void TagChannelItemModel::addChannel(pKanalDef_t channel)
{
    if (refusedDuringEventPass("addChannel"))
        return;
    m_store.channels.push_back(std::move(channel));
    // The parameter has been moved from, so id and name are read from the stored record.
    const pKanalDef_t &record = m_store.channels.back();
    const int row = m_channelModel->appendTopRow(quint32(m_store.channels.size() - 1));
    m_channels->rowAppended(row, -1, record.Id, record.Name);
}

// Works on a copy, leaving the caller's record whole; only KanalName is written back, and nothing
// at all when the add was refused.
void TagChannelItemModel::addTag(pEtiketDef_t &tag)
{
    if (const pEtiketDef_t *stored = storeTag(pEtiketDef_t(tag)))
        tag.KanalName = stored->KanalName;
}

void TagChannelItemModel::addTag(pEtiketDef_t &&tag)
{
    storeTag(std::move(tag));
}

// Resolves the channel through Kanal_Id while the tag is still in the caller's hands, then moves
// it into the store and hangs the same record number in one or two models. A channel must
// therefore be added before its tags: a tag stored earlier is not attached afterwards.
const pEtiketDef_t *TagChannelItemModel::storeTag(pEtiketDef_t &&tag)
{
    if (refusedDuringEventPass("addTag"))
        return nullptr;
    m_tags->prefetch(tag.Name);
    const ModelRowIndex::Entry *channelRow = m_channels->firstById(tag.Kanal_Id);
    // Row 0 is a real channel row, so -1 marks a missing one and the test further down is >= 0.
    const int channelTopRow = channelRow ? channelRow->topRow : -1;
    if (channelRow)
        tag.KanalName = channelRow->name.toString();
    m_store.tags.push_back(std::move(tag));
    pEtiketDef_t &stored = m_store.tags.back();
    m_store.shareTexts(stored);
    if (!channelRow)
        m_store.share(stored.KanalName);
    // The record number is the position in the store, not the row. After clearTags on three stored
    // tags, the next tag is record 3 but sits in flat row 0.
    const auto record = quint32(m_store.tags.size() - 1);
    if (channelTopRow >= 0) {
        const int childRow = m_channelModel->appendChildRow(channelTopRow, record);
        m_channelTags->rowAppended(channelTopRow, childRow, stored.Id, stored.Name);
    }
    m_tags->rowAppended(m_tagModel->appendTopRow(record), -1, stored.Id, stored.Name);
    // Runs last, when models and indexes both know the tag. The reference returned afterwards
    // relies on adds and clears being refused during the pass, so the stored tags cannot change
    // under it.
    eventPassEvery500(m_tagModel->topRowCount());
    return &stored;
}

// Looks the name up before adding, so a second alarm of a class lands under the existing row
// instead of a duplicate. The user flag picks a separate name list, model and index. It does not
// check the event pass itself; its callers must have done so.
int TagChannelItemModel::addAlarmClass(bool user, const QString &name)
{
    ModelRowIndex *classIndex = user ? m_userClasses : m_classes;
    if (const ModelRowIndex::Entry *existing = classIndex->firstByName(name))
        return existing->topRow;
    TagDatabaseItemModel *model = user ? m_alarmsOfUserModel : m_alarmClassModel;
    QVector<QString> &names = user ? m_store.userClasses : m_store.classes;
    names.append(name);
    m_store.share(names.last());
    const int row = model->appendTopRow(quint32(names.size() - 1));
    // The 0 is a filler: both class indexes are built without an id column and are searched by
    // name.
    classIndex->rowAppended(row, -1, 0, names.last());
    return row;
}

// A project alarm gets two rows for one record, one under its class and one in the flat alarm
// model. A user alarm gets just the row under its class in the alarms-of-user model, and never
// triggers the event pass.
void TagChannelItemModel::addAlarm(pAlarmItem_t alarm, bool userAlarm)
{
    if (refusedDuringEventPass("addAlarm"))
        return;
    // Must come before the moves below, which empty alarm_class; the child row also needs its
    // class row to exist.
    const int classRow = addAlarmClass(userAlarm, alarm.alarm_class);
    if (userAlarm) {
        m_store.userAlarms.push_back(std::move(alarm));
        const pAlarmItem_t &stored = m_store.userAlarms.back();
        const auto record = quint32(m_store.userAlarms.size() - 1);
        const int childRow = m_alarmsOfUserModel->appendChildRow(classRow, record);
        m_userAlarms->rowAppended(classRow, childRow, stored.Id, stored.alarm_name);
        return;
    }
    m_store.alarms.push_back(std::move(alarm));
    const pAlarmItem_t &stored = m_store.alarms.back();
    const auto record = quint32(m_store.alarms.size() - 1);
    const int childRow = m_alarmClassModel->appendChildRow(classRow, record);
    m_classAlarms->rowAppended(classRow, childRow, stored.Id, stored.alarm_name);
    m_classAlarmNames->rowAppended(classRow, childRow, stored.Id, stored.alarm_name);
    m_alarmModel->appendTopRow(record);
    eventPassEvery500(m_alarmModel->topRowCount());
}

// Takes a snapshot of a project alarm's cell texts, so later edits to that alarm do not reach the
// copy. An id found under no class adds nothing. Existing copies are not looked for: two calls
// with one id give two rows.
void TagChannelItemModel::addUserAlarm(int alarmId)
{
    if (refusedDuringEventPass("addUserAlarm"))
        return;
    const QModelIndex classCell = getAlarmClassModelItem(alarmId, AlarmColumn::Class);
    if (!classCell.isValid())
        return;
    QStringList texts;
    // Texts are appended in column order, so the position in the list is the column number.
    for (int column = 0; column < AlarmColumn::Count; ++column)
        texts.append(getAlarmClassModelItem(alarmId, column).data().toString());
    m_store.userAlarmCopies.push_back(texts);
    // Copies and full user alarms are numbered separately, each from 0, yet share one model. The
    // flag keeps copy 0 apart from user alarm 0.
    const quint32 record = quint32(m_store.userAlarmCopies.size() - 1) | AlarmRowSource::copyFlag;
    const int classRow = addAlarmClass(true, classCell.data().toString());
    // A copied row's id text may be an edited one: its cells are read.
    m_userAlarms->rowAppended(classRow, m_alarmsOfUserModel->appendChildRow(classRow, record));
}

void TagChannelItemModel::addAlarmLog(AlarmLog log)
{
    if (refusedDuringEventPass("addAlarmLog"))
        return;
    m_store.alarmLogs.push_back(std::move(log));
    // Log rows have no index and do not count towards the event pass.
    m_alarmLogModel->appendTopRow(quint32(m_store.alarmLogs.size() - 1));
}

// The records go with the last model that shows them.
void TagChannelItemModel::clear()
{
    if (refusedDuringEventPass("clear"))
        return;
    // Rows hold only record numbers, so they must be gone before the store is emptied; otherwise a
    // view could ask for a record that no longer exists.
    m_tagModel->clearRows();
    m_channelModel->clearRows();
    m_alarmClassModel->clearRows(AlarmColumn::Count);
    m_alarmModel->clearRows();
    m_alarmLogModel->clearRows();
    // A plant's records hold hundreds of thousands of strings, scattered over the
    // heap: let go of on a worker, they cost the window no step.
    TagRecordStore records = m_store.takeProjectRecords();
    releaseOffThread(records);
}

// The tag records stay while the channel model may still show them as child rows.
void TagChannelItemModel::clearTags()
{
    if (!refusedDuringEventPass("clearTags"))
        m_tagModel->clearRows();
}

void TagChannelItemModel::clearChannels()
{
    // m_store.channels is not emptied here, so numbers for channels added later continue from its
    // size.
    if (!refusedDuringEventPass("clearChannels"))
        m_channelModel->clearRows();
}

void TagChannelItemModel::clearAlarms()
{
    if (refusedDuringEventPass("clearAlarms"))
        return;
    // Both models refer to the same alarm records, so both are emptied before the records go. User
    // alarms and copies have their own lists and stay.
    m_alarmClassModel->clearRows(AlarmColumn::Count);
    m_alarmModel->clearRows();
    m_store.alarms = {};
    m_store.classes = {};
}

void TagChannelItemModel::clearAlarmLogs()
{
    if (refusedDuringEventPass("clearAlarmLogs"))
        return;
    m_alarmLogModel->clearRows();
    m_store.alarmLogs = {};
}

void TagChannelItemModel::clearAlarmsOfUser()
{
    if (refusedDuringEventPass("clearAlarmsOfUser"))
        return;
    m_alarmsOfUserModel->clearRows(AlarmColumn::Count);
    // All three lists go together, as the cleared rows drew on each of them.
    m_store.userAlarms = {};
    m_store.userClasses = {};
    m_store.userAlarmCopies = {};
}

QModelIndex TagChannelItemModel::getChannelModelItem(int channelId, int column) const
{
    announceRows();
    // A missing id gives a null entry, which cell answers with an invalid index; callers test
    // isValid() rather than the id.
    return m_channels->cell(m_channels->firstById(channelId), column);
}

QModelIndex TagChannelItemModel::getTagModelItem(int tagId, int column) const
{
    announceRows();
    return m_tags->cell(m_tags->firstById(tagId), column);
}

// Finds an alarm row under its class, not a class row: alarmId is matched against the child level.
QModelIndex TagChannelItemModel::getAlarmClassModelItem(int alarmId, int column) const
{
    announceRows();
    return m_classAlarms->cell(m_classAlarms->firstById(alarmId), column);
}

// Finds the tag's row under its channel; a tag stored without a channel has none, though
// getTagModelItem still finds it.
QModelIndex TagChannelItemModel::getChannelModelItemTag(int tagId, int column) const
{
    announceRows();
    return m_channelTags->cell(m_channelTags->firstById(tagId), column);
}

// Searches the alarms-of-user model, unlike getAlarmClassModelItem, which covers the project's
// alarms.
QModelIndex TagChannelItemModel::getClassModelItemAlarm(int alarmId, int column) const
{
    announceRows();
    return m_userAlarms->cell(m_userAlarms->firstById(alarmId), column);
}

QString TagChannelItemModel::getTagNameWithID(int tagId) const
{
    // Needs no announcement: the name comes from the index entry, which is made when the row is
    // appended, and no model cell is read.
    const ModelRowIndex::Entry *row = m_tags->firstByIdText(tagId);
    return row ? row->name.toString() : QStringLiteral("None");
}

QString TagChannelItemModel::getChannelNameWithID(int channelId) const
{
    const ModelRowIndex::Entry *row = m_channels->firstByIdText(channelId);
    return row ? row->name.toString() : QStringLiteral("None");
}

int TagChannelItemModel::getTagIDWithName(const QString &name) const
{
    const ModelRowIndex::Entry *row = m_tags->firstByName(name);
    // A row found by name but lacking a usable id is answered like an unknown name.
    return row && row->hasId ? row->id : -1;
}

int TagChannelItemModel::getChannelIDWithName(const QString &name) const
{
    const ModelRowIndex::Entry *row = m_channels->firstByName(name);
    return row && row->hasId ? row->id : -1;
}

int TagChannelItemModel::getAlarmIDWithName(const QString &name) const
{
    const ModelRowIndex::Entry *row = m_classAlarmNames->firstByName(name);
    return row && row->hasId ? row->id : -1;
}

QString TagChannelItemModel::getAlarmNameWithId(int alarmId) const
{
    const ModelRowIndex::Entry *row = m_classAlarms->firstById(alarmId);
    return row ? row->name.toString() : QString();
}

QString TagChannelItemModel::getAlarmDescWithId(int alarmId) const
{
    // The index holds no description, so the cell is read; an invalid cell yields an empty
    // QVariant and thus an empty string.
    return getAlarmClassModelItem(alarmId, AlarmColumn::Description).data().toString();
}

const pEtiketDef_t *TagChannelItemModel::tagRecordWithID(int tagId) const
{
    const ModelRowIndex::Entry *row = m_tags->firstById(tagId);
    // Goes from row to record number, since the two drift apart: with records 0, 1 and 2 and the
    // first row removed, row 0 shows record 1. The pointer leads into the store and must not be
    // kept across clear().
    return row ? &m_store.tags.at(m_tagModel->topRecord(row->topRow)) : nullptr;
}

int TagChannelItemModel::getTotalTagCount() const
{
    announceRows();
    return m_tagModel->rowCount();
}

int TagChannelItemModel::getTagIDWithIndex(int row) const
{
    announceRows();
    const QModelIndex id = m_tagModel->index(row, TagColumn::Id);
    // A row out of range gives -1, whereas an id text that is no number gives 0, the result of a
    // failed toInt().
    return id.isValid() ? id.data().toString().toInt() : -1;
}

int TagChannelItemModel::exactTagRow(int tagId) const
{
    const ModelRowIndex::Entry *row = m_tags->firstByIdText(tagId);
    return row ? row->topRow : -1;
}

int TagChannelItemModel::getTagIndexWithID(int tagId) const
{
    announceRows();
    const int row = exactTagRow(tagId);
    // With ids 7, -1 and 9 in rows 0 to 2, asking for 9 gives row 2 and asking for 5 gives row 1.
    // Code that removes or edits must use exactTagRow instead.
    return row >= 0 ? row : exactTagRow(-1);
}

// The parent is passed along so that a child row is removed under its own channel or class. The
// indexes need no call here because they watch the models.
void TagChannelItemModel::removeRowOf(const QModelIndex &cell)
{
    if (cell.isValid())
        const_cast<QAbstractItemModel *>(cell.model())->removeRow(cell.row(), cell.parent());
}

// The channel's child rows go with it, but its tags keep their rows in the flat tag model.
void TagChannelItemModel::removeChannel(int channelId)
{
    if (!refusedDuringEventPass("removeChannel"))
        removeRowOf(getChannelModelItem(channelId, ChannelColumn::Id));
}

void TagChannelItemModel::removeTag(int tagId)
{
    if (refusedDuringEventPass("removeTag"))
        return;
    // The two removals are independent, so a tag without a channel still leaves the flat model.
    removeRowOf(getChannelModelItemTag(tagId, TagColumn::Id));
    removeFromTagModel(tagId);
}

// Only the tag's own row goes: the "-1" fallback of getTagIndexWithID would
// remove an unrelated tag when the id is absent.
void TagChannelItemModel::removeFromTagModel(int tagId)
{
    if (refusedDuringEventPass("removeFromTagModel"))
        return;
    const int row = exactTagRow(tagId);
    if (row >= 0)
        m_tagModel->removeRow(row);
}

void TagChannelItemModel::removeAlarm(int alarmId)
{
    // The class row stays, even when this was its last alarm.
    if (!refusedDuringEventPass("removeAlarm"))
        removeRowOf(getAlarmClassModelItem(alarmId, AlarmColumn::Id));
}

void TagChannelItemModel::removeFromAlarmModel(int alarmId)
{
    removeAlarm(alarmId);
}

void TagChannelItemModel::removeAlarmClass(const QString &className)
{
    if (refusedDuringEventPass("removeAlarmClass"))
        return;
    announceRows();
    const QModelIndex classRow = m_classes->cell(m_classes->firstByName(className), 0);
    if (!classRow.isValid())
        return;
    // Saved first, because a plain QModelIndex should not be relied on once rows of its model have
    // been removed.
    const int row = classRow.row();
    m_alarmClassModel->removeRows(0, m_alarmClassModel->rowCount(classRow), classRow);
    m_alarmClassModel->removeRow(row);
}

void TagChannelItemModel::removeUserAlarm(int alarmId)
{
    // Takes the first match only; a second copy of the same alarm needs another call.
    if (!refusedDuringEventPass("removeUserAlarm"))
        removeRowOf(getClassModelItemAlarm(alarmId, AlarmColumn::Id));
}

void TagChannelItemModel::updateTagData(int tagId, int column, const QVariant &value)
{
    if (refusedDuringEventPass("updateTagData"))
        return;
    // Both cells are found before either changes: a new id must not hide the second.
    const QModelIndex flat = getTagModelItem(tagId, column);
    const QModelIndex child = getChannelModelItemTag(tagId, column);
    // Both cells show one record, but each model has its own views to notify, so the value is set
    // through both. Either cell may be missing.
    if (flat.isValid())
        m_tagModel->setData(flat, value, Qt::DisplayRole);
    if (child.isValid())
        m_channelModel->setData(child, value, Qt::DisplayRole);
}
