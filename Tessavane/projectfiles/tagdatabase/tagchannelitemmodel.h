#pragma once

#include "QorvexApi/user/alarmlog.h"
#include "QorvexApi/user/palarmitem.h"
#include "projectfiles/tagdatabase/petiketdef.h"
#include "projectfiles/tagdatabase/pkanaldef.h"
#include "projectfiles/tagdatabase/tagdatabasecolumns.h"
#include "projectfiles/tagdatabase/tagdatabaseitemmodel.h"
#include "projectfiles/tagdatabase/tagdatabaserows.h"
#include "projectfiles/tagdatabase/tagdatabasesources.h"
#include "projectfiles/tagdatabase/tagrecordstore.h"

#include <QModelIndex>
#include <QObject>
#include <QVariant>

#include <functional>

class ModelRowIndex;

// The loaded project's tag database: channels (with their tags as child rows),
// tags, alarms, alarm classes (with their alarms), alarm logs and the alarms
// of the user, as six item models with the columns of tagdatabasecolumns.h.
// Each record is held once, in the store; the models present it by number
// (a tag is one record whether it shows under its channel, in the flat tag
// model or both). Look-ups between ids and names give the first matching
// row, in constant time through indexes that follow the models.
//
// While adding, control goes to the event loop once every 500 rows of the flat
// tag or alarm model, the rows added so far announced to the views first
// (one insertion per model and parent row, not one per row). Nothing may change the models during that event
// pass: every adding, removing, updating or clearing call made from it is refused with a warning (see
// isInEventPass).
class TagChannelItemModel : public QObject
{
    Q_OBJECT
public:
    explicit TagChannelItemModel(QObject *parent = nullptr);
    ~TagChannelItemModel() override;

    // Room for a load of this many records, so that nothing grows while
    // they are added (a hint: more may be added all the same).
    void reserve(int channels, int tags, int alarms);
    void addChannel(pKanalDef_t channel);
    // Hangs the tag under its channel row and sets the record's KanalName to
    // that channel's name; a tag whose channel is not there goes to the flat
    // tag model only.
    void addTag(pEtiketDef_t &tag);
    // The same for a record the caller gives up: it is moved into the store,
    // not copied (a plant's tens of thousands of tags at load).
    void addTag(pEtiketDef_t &&tag);
    void addAlarm(pAlarmItem_t alarm, bool userAlarm);
    void addUserAlarm(int alarmId);
    void addAlarmLog(AlarmLog log);

    // Empties the tag, channel, alarm-class, alarm and alarm-log models; the
    // alarms-of-user model stays.
    void clear();
    void clearTags();
    void clearChannels();
    void clearAlarms();
    void clearAlarmLogs();
    void clearAlarmsOfUser();

    // The models, with every row added so far announced: rows added since
    // show in a model once the event loop turns or the tag database is asked
    // for a model, a cell, a row or a count again.
    TagDatabaseItemModel *getChModel() const;
    TagDatabaseItemModel *getTagModel() const;
    TagDatabaseItemModel *getAlarmModel() const;
    TagDatabaseItemModel *getAlarmClassModel() const;
    TagDatabaseItemModel *getAlarmLogModel() const;
    TagDatabaseItemModel *getAlarmsOfUserModel() const;

    // Item look-ups: the cell in the given column of the first row whose
    // column-0 text reads as the id; invalid when none.
    QModelIndex getChannelModelItem(int channelId, int column) const;
    QModelIndex getTagModelItem(int tagId, int column) const;
    QModelIndex getAlarmClassModelItem(int alarmId, int column) const;
    QModelIndex getChannelModelItemTag(int tagId, int column) const;
    QModelIndex getClassModelItemAlarm(int alarmId, int column) const;

    // The record of the first flat tag row with the id; null when none.
    const pEtiketDef_t *tagRecordWithID(int tagId) const;
    const TagRecordStore &store() const { return m_store; }

    // "None" for an id that no row holds.
    QString getTagNameWithID(int tagId) const;
    QString getChannelNameWithID(int channelId) const;
    // -1 for a name that no row holds.
    int getTagIDWithName(const QString &name) const;
    int getChannelIDWithName(const QString &name) const;
    int getAlarmIDWithName(const QString &name) const;
    // Empty for an id that no row holds.
    QString getAlarmNameWithId(int alarmId) const;
    QString getAlarmDescWithId(int alarmId) const;

    int getTotalTagCount() const;
    int getTagIDWithIndex(int row) const;
    // Row of the tag; failing that, the row of a tag with id -1; else -1.
    int getTagIndexWithID(int tagId) const;

    void removeChannel(int channelId);
    void removeTag(int tagId);
    void removeFromTagModel(int tagId);
    void removeAlarm(int alarmId);
    void removeFromAlarmModel(int alarmId);
    void removeAlarmClass(const QString &className);
    void removeUserAlarm(int alarmId);
    void updateTagData(int tagId, int column, const QVariant &value);

    // Tells the models' views now of the rows added since the last time, as
    // at the end of a load, rather than when the event loop next turns.
    void announceRows() const;

    // True while the event pass of a long add runs.
    bool isInEventPass() const { return m_inEventPass; }
    // What a long add runs every 500 rows so that the window stays
    // answered; the layer that owns the event loop sets it (none: no pass).
    void setEventPass(std::function<void()> pass) { m_eventPass = std::move(pass); }

private:
    // The record as stored, or null when it was refused.
    const pEtiketDef_t *storeTag(pEtiketDef_t &&tag);
    // The row of the class named name, added when there is none.
    int addAlarmClass(bool user, const QString &name);
    void eventPassEvery500(int rowCount);
    bool refusedDuringEventPass(const char *operation) const
    {
        return m_inEventPass && warnRefused(operation);
    }
    static bool warnRefused(const char *operation);
    int exactTagRow(int tagId) const;
    static void removeRowOf(const QModelIndex &cell);

    TagRecordStore m_store;
    ChannelRowSource m_channelRows;
    TagRowSource m_tagRows;
    AlarmRowSource m_alarmRows;
    AlarmClassRowSource m_classRows;
    AlarmLogRowSource m_alarmLogRows;
    AlarmRowSource m_userAlarmRows;
    AlarmClassRowSource m_userClassRows;

    TagDatabaseItemModel *m_channelModel;
    TagDatabaseItemModel *m_tagModel;
    TagDatabaseItemModel *m_alarmModel;
    TagDatabaseItemModel *m_alarmClassModel;
    TagDatabaseItemModel *m_alarmLogModel;
    TagDatabaseItemModel *m_alarmsOfUserModel;

    ModelRowIndex *m_channels;        // channel rows: id, name
    ModelRowIndex *m_channelTags;     // tag rows under the channels: id
    ModelRowIndex *m_tags;            // flat tag rows: id, name
    ModelRowIndex *m_classes;         // alarm-class rows: name
    ModelRowIndex *m_classAlarms;     // alarm rows under the classes, by id
    ModelRowIndex *m_classAlarmNames; // the same rows by name
    ModelRowIndex *m_userClasses;     // alarms-of-user class rows: name
    ModelRowIndex *m_userAlarms;      // alarm rows under those: id

    bool m_inEventPass = false;
    std::function<void()> m_eventPass;
};
