#include "tagchannelitemmodel.h"

#include "projectfiles/tagdatabase/modelrowindex.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStandardItemModel>

TagChannelItemModel::TagChannelItemModel(QObject *parent)
    : QObject(parent)
    , m_channelModel(new QStandardItemModel(0, ChannelColumn::Count))
    , m_tagModel(new QStandardItemModel(0, TagColumn::Count))
    , m_alarmModel(new QStandardItemModel(0, AlarmColumn::Count))
    , m_alarmClassModel(new QStandardItemModel(0, AlarmColumn::Count))
    , m_alarmLogModel(new QStandardItemModel(0, AlarmLogColumn::Count))
    , m_alarmsOfUserModel(new QStandardItemModel(0, AlarmColumn::Count))
    , m_channels(new ModelRowIndex(m_channelModel, ModelRowIndex::TopLevel, ChannelColumn::Id,
                                   ChannelColumn::Name, this))
    , m_channelTags(new ModelRowIndex(m_channelModel, ModelRowIndex::ChildLevel, TagColumn::Id, -1, this))
    , m_tags(new ModelRowIndex(m_tagModel, ModelRowIndex::TopLevel, TagColumn::Id, TagColumn::Name, this))
    , m_classes(new ModelRowIndex(m_alarmClassModel, ModelRowIndex::TopLevel, -1, 0, this))
    , m_classAlarms(new ModelRowIndex(m_alarmClassModel, ModelRowIndex::ChildLevel, AlarmColumn::Id,
                                      AlarmColumn::Name, this))
    , m_userClasses(new ModelRowIndex(m_alarmsOfUserModel, ModelRowIndex::TopLevel, -1, 0, this))
    , m_userAlarms(
          new ModelRowIndex(m_alarmsOfUserModel, ModelRowIndex::ChildLevel, AlarmColumn::Id, -1, this))
{}

TagChannelItemModel::~TagChannelItemModel()
{
    // The indexes watch the models: they go first.
    for (ModelRowIndex *index :
         {m_channels, m_channelTags, m_tags, m_classes, m_classAlarms, m_userClasses, m_userAlarms})
        delete index;
    for (QStandardItemModel *model :
         {m_channelModel, m_tagModel, m_alarmModel, m_alarmClassModel, m_alarmLogModel, m_alarmsOfUserModel})
        delete model;
}

bool TagChannelItemModel::refusedDuringEventPass(const char *operation) const
{
    if (!m_inEventPass)
        return false;
    qWarning() << "Tag database:" << operation
               << "refused while a project load hands control to the event loop";
    return true;
}

// Keeps the window responsive during a long load. The flag makes every
// mutating call from inside the event pass a no-op, so nothing can clear or
// refill the models half-way through a load.
void TagChannelItemModel::processEventsEvery500(int rowCount)
{
    if (rowCount % 500 != 0)
        return;
    m_inEventPass = true;
    QCoreApplication::processEvents();
    m_inEventPass = false;
}

QString TagChannelItemModel::textOf(const QStandardItem *item)
{
    return item ? item->text() : QString();
}

void TagChannelItemModel::addChannel(pKanalDef_t channel)
{
    if (refusedDuringEventPass("addChannel"))
        return;
    m_channelModel->appendRow(m_rows.channelRow(channel));
}

void TagChannelItemModel::addTag(pEtiketDef_t &tag)
{
    if (refusedDuringEventPass("addTag"))
        return;
    const ModelRowIndex::Entry *channelRow = m_channels->firstById(tag.Kanal_Id);
    if (QStandardItem *channel = m_channels->cell(channelRow, ChannelColumn::Id)) {
        const bool hasName = channelRow->hasName;
        const QString channelName = channelRow->name;
        QList<QStandardItem *> child = m_rows.tagRow(tag);
        channel->appendRow(child);
        if (!hasName)
            return;
        tag.KanalName = channelName;
        child.at(TagColumn::KanalName)->setData(tag.KanalName, Qt::DisplayRole);
    }
    m_tagModel->appendRow(m_rows.tagRow(tag));
    processEventsEvery500(m_tagModel->rowCount());
}

QStandardItem *TagChannelItemModel::addAlarmClass(QStandardItemModel *model, ModelRowIndex *classIndex,
                                                  const QString &name)
{
    if (QStandardItem *existing = classIndex->cell(classIndex->firstByName(name), 0))
        return existing;
    QStandardItem *item = m_rows.classItem(name);
    model->appendRow(item);
    return item;
}

void TagChannelItemModel::addAlarm(pAlarmItem_t alarm, bool userAlarm)
{
    if (refusedDuringEventPass("addAlarm"))
        return;
    QStandardItem *classRow = userAlarm ? addAlarmClass(m_alarmsOfUserModel, m_userClasses, alarm.alarm_class)
                                        : addAlarmClass(m_alarmClassModel, m_classes, alarm.alarm_class);
    classRow->appendRow(m_rows.alarmRow(alarm));
    if (userAlarm)
        return;
    m_alarmModel->appendRow(m_rows.alarmRow(alarm));
    processEventsEvery500(m_alarmModel->rowCount());
}

void TagChannelItemModel::addUserAlarm(int alarmId)
{
    if (refusedDuringEventPass("addUserAlarm"))
        return;
    const QStandardItem *classCell = getAlarmClassModelItem(alarmId, AlarmColumn::Class);
    if (!classCell)
        return;
    QList<QStandardItem *> row;
    for (int column = 0; column < AlarmColumn::Count; ++column) {
        const QStandardItem *source = getAlarmClassModelItem(alarmId, column);
        row.append(source ? new QStandardItem(source->text()) : nullptr);
    }
    addAlarmClass(m_alarmsOfUserModel, m_userClasses, classCell->text())->appendRow(row);
}

void TagChannelItemModel::addAlarmLog(AlarmLog log)
{
    if (refusedDuringEventPass("addAlarmLog"))
        return;
    m_alarmLogModel->appendRow(m_rows.alarmLogRow(log));
}

void TagChannelItemModel::clear()
{
    if (refusedDuringEventPass("clear"))
        return;
    m_tagModel->clear();
    m_channelModel->clear();
    m_alarmClassModel->clear();
    m_alarmModel->clear();
    m_alarmLogModel->clear();
    m_alarmClassModel->setColumnCount(AlarmColumn::Count);
}

void TagChannelItemModel::clearTags()
{
    if (!refusedDuringEventPass("clearTags"))
        m_tagModel->clear();
}

void TagChannelItemModel::clearChannels()
{
    if (!refusedDuringEventPass("clearChannels"))
        m_channelModel->clear();
}

void TagChannelItemModel::clearAlarms()
{
    if (refusedDuringEventPass("clearAlarms"))
        return;
    m_alarmClassModel->clear();
    m_alarmClassModel->setColumnCount(AlarmColumn::Count);
    m_alarmModel->clear();
}

void TagChannelItemModel::clearAlarmLogs()
{
    if (!refusedDuringEventPass("clearAlarmLogs"))
        m_alarmLogModel->clear();
}

void TagChannelItemModel::clearAlarmsOfUser()
{
    if (refusedDuringEventPass("clearAlarmsOfUser"))
        return;
    m_alarmsOfUserModel->clear();
    m_alarmsOfUserModel->setColumnCount(AlarmColumn::Count);
}

QStandardItem *TagChannelItemModel::getChannelModelItem(int channelId, int column) const
{
    return m_channels->cell(m_channels->firstById(channelId), column);
}

QStandardItem *TagChannelItemModel::getTagModelItem(int tagId, int column) const
{
    return m_tags->cell(m_tags->firstById(tagId), column);
}

QStandardItem *TagChannelItemModel::getAlarmClassModelItem(int alarmId, int column) const
{
    return m_classAlarms->cell(m_classAlarms->firstById(alarmId), column);
}

QStandardItem *TagChannelItemModel::getChannelModelItemTag(int tagId, int column) const
{
    return m_channelTags->cell(m_channelTags->firstById(tagId), column);
}

QStandardItem *TagChannelItemModel::getClassModelItemAlarm(int alarmId, int column) const
{
    return m_userAlarms->cell(m_userAlarms->firstById(alarmId), column);
}

QString TagChannelItemModel::getTagNameWithID(int tagId) const
{
    const ModelRowIndex::Entry *row = m_tags->firstByIdText(tagId);
    return row ? row->name : QStringLiteral("None");
}

QString TagChannelItemModel::getChannelNameWithID(int channelId) const
{
    const ModelRowIndex::Entry *row = m_channels->firstByIdText(channelId);
    return row ? row->name : QStringLiteral("None");
}

int TagChannelItemModel::getTagIDWithName(const QString &name) const
{
    const ModelRowIndex::Entry *row = m_tags->firstByName(name);
    return row && row->hasId ? row->id : -1;
}

int TagChannelItemModel::getChannelIDWithName(const QString &name) const
{
    const ModelRowIndex::Entry *row = m_channels->firstByName(name);
    return row && row->hasId ? row->id : -1;
}

int TagChannelItemModel::getAlarmIDWithName(const QString &name) const
{
    const ModelRowIndex::Entry *row = m_classAlarms->firstByName(name);
    return row && row->hasId ? row->id : -1;
}

QString TagChannelItemModel::getAlarmNameWithId(int alarmId) const
{
    const ModelRowIndex::Entry *row = m_classAlarms->firstById(alarmId);
    return row ? row->name : QString();
}

QString TagChannelItemModel::getAlarmDescWithId(int alarmId) const
{
    return textOf(getAlarmClassModelItem(alarmId, AlarmColumn::Description));
}

int TagChannelItemModel::getTotalTagCount() const
{
    return m_tagModel->rowCount();
}

int TagChannelItemModel::getTagIDWithIndex(int row) const
{
    const QStandardItem *id = m_tagModel->item(row, TagColumn::Id);
    return id ? id->text().toInt() : -1;
}

int TagChannelItemModel::exactTagRow(int tagId) const
{
    const ModelRowIndex::Entry *row = m_tags->firstByIdText(tagId);
    return row ? row->anchor->row() : -1;
}

int TagChannelItemModel::getTagIndexWithID(int tagId) const
{
    const int row = exactTagRow(tagId);
    return row >= 0 ? row : exactTagRow(-1);
}

void TagChannelItemModel::removeRowOf(QStandardItem *item, QStandardItemModel *model)
{
    if (!item)
        return;
    if (QStandardItem *parent = item->parent())
        parent->removeRow(item->row());
    else
        model->removeRow(item->row());
}

void TagChannelItemModel::removeChannel(int channelId)
{
    if (!refusedDuringEventPass("removeChannel"))
        removeRowOf(getChannelModelItem(channelId, ChannelColumn::Id), m_channelModel);
}

void TagChannelItemModel::removeTag(int tagId)
{
    if (refusedDuringEventPass("removeTag"))
        return;
    removeRowOf(getChannelModelItemTag(tagId, TagColumn::Id), m_channelModel);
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
    if (!refusedDuringEventPass("removeAlarm"))
        removeRowOf(getAlarmClassModelItem(alarmId, AlarmColumn::Id), m_alarmClassModel);
}

void TagChannelItemModel::removeFromAlarmModel(int alarmId)
{
    removeAlarm(alarmId);
}

void TagChannelItemModel::removeAlarmClass(const QString &className)
{
    if (refusedDuringEventPass("removeAlarmClass"))
        return;
    QStandardItem *classRow = m_classes->cell(m_classes->firstByName(className), 0);
    if (!classRow)
        return;
    classRow->removeRows(0, classRow->rowCount());
    m_alarmClassModel->removeRow(classRow->row());
}

void TagChannelItemModel::removeUserAlarm(int alarmId)
{
    if (!refusedDuringEventPass("removeUserAlarm"))
        removeRowOf(getClassModelItemAlarm(alarmId, AlarmColumn::Id), m_alarmsOfUserModel);
}

void TagChannelItemModel::updateTagData(int tagId, int column, const QVariant &value)
{
    if (refusedDuringEventPass("updateTagData"))
        return;
    // Both cells are found before either changes: a new id must not hide the second.
    QStandardItem *flat = getTagModelItem(tagId, column);
    QStandardItem *child = getChannelModelItemTag(tagId, column);
    if (flat)
        flat->setData(value, Qt::DisplayRole);
    if (child)
        child->setData(value, Qt::DisplayRole);
}
