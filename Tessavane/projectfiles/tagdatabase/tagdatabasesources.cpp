/*
 * Answers for one cell at a time: given a record number, a column and a role, each source reads
 * the record from the shared TagRecordStore and returns the value. Roles other than DisplayRole
 * are settled first, then a switch maps the column to a field; whatever has no answer gives an
 * empty QVariant, which a view takes as nothing to show. Numbers go out as text in the same format
 * as in TagDatabaseRows, apart from the alarm id of a log. The sources keep the pointer to the
 * store, so it must outlive them. Edits are not written here: isEditable() only tells the model
 * which cells may take them.
 */
#include "tagdatabasesources.h"

#include "projectfiles/tagdatabase/tagdatabasecolumns.h"
#include "projectfiles/tagdatabase/tagdatabaserows.h"

#include <QBrush>
#include <QColor>

namespace {

const QString iconFolder = QStringLiteral(":/tageditor/images/");
// Constants of one file are initialised from top to bottom, so iconFolder has to stay above the
// paths built from it.
const QString tagIconPath = iconFolder + QStringLiteral("tag.png");
const QString disabledTagIconPath = iconFolder + QStringLiteral("tag-disabled.png");
const QString folderIconPath = iconFolder + QStringLiteral("folder.png");

// Smaller types such as quint8 and bool are promoted to int and land here. An unsigned 32-bit
// value would fit none of the overloads best, hence the casts at some calls.
QString number(int value)
{
    return QString::number(value);
}

QString number(qint64 value)
{
    return QString::number(value);
}

// Same six significant digits as the item cells: 1234567.0 gives 1.23457e+06.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Loads an icon at the first request for its path and then hands out copies, which share their
// data in Qt. The hash changes although the method is const, because the const cell() methods call
// it. Nothing locks it, so requests must come from one thread.
QIcon TagDatabaseIcons::icon(const QString &path) const
{
    auto icon = m_icons.find(path);
    if (icon == m_icons.end())
        icon = m_icons.insert(path, QIcon(path));
    return *icon;
}

ChannelRowSource::ChannelRowSource(const TagRecordStore *store)
    : m_store(store)
{}

int ChannelRowSource::columnCount() const
{
    // Must not change while a model uses the source: TagDatabaseItemModel reads the top source's
    // count once, in its constructor.
    return ChannelColumn::Count;
}

QVariant ChannelRowSource::cell(quint32 record, int column, int role) const
{
    const pKanalDef_t &c = m_store->channels.at(record);
    const bool keyCell = column == ChannelColumn::Id || column == ChannelColumn::Name;
    // Both branches are written as QVariant because the conditional needs one common type. The
    // empty one leaves the view's own background in place.
    if (role == Qt::BackgroundRole)
        return keyCell ? QVariant(QBrush(
                             QColor(c.Enabled ? QStringLiteral("#c6fbc6") : QStringLiteral("#d3d3d3"))))
                       : QVariant();
    if (column == ChannelColumn::Name && role == Qt::ToolTipRole)
        return QStringLiteral("ChID: %1").arg(c.Id);
    // The path comes from the same function as for the item rows, so a protocol type has the same
    // picture in both.
    if (column == ChannelColumn::Name && role == Qt::DecorationRole)
        return m_icons.icon(TagDatabaseRows::protocolIconPath(c.ProtokolType));
    // EditRole need not be handled: the model turns it into DisplayRole before it asks, so an
    // editor opens with the text shown in the cell.
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case ChannelColumn::Id:
        return number(c.Id);
    case ChannelColumn::Name:
        return c.Name;
    case ChannelColumn::MediaType:
        return number(c.MediaType);
    case ChannelColumn::SocketType:
        return number(c.SocketType);
    case ChannelColumn::ProtokolType:
        return number(c.ProtokolType);
    case ChannelColumn::ServerIP:
        return c.ServerIP;
    case ChannelColumn::ServerPORT:
        // The cast picks the qint64 overload and leaves room for large unsigned values: 4000000000
        // stays positive, where a cast to int would make it negative.
        return number(qint64(c.ServerPORT));
    case ChannelColumn::ListenPORT:
        return number(qint64(c.ListenPORT));
    case ChannelColumn::FilterIP:
        return c.FilterIP;
    case ChannelColumn::Comport:
        return number(qint64(c.Comport));
    case ChannelColumn::Baudrate:
        return number(qint64(c.Baudrate));
    case ChannelColumn::Databit:
        return number(qint64(c.Databit));
    case ChannelColumn::Stopbit:
        return number(qint64(c.Stopbit));
    case ChannelColumn::Paritybit:
        return number(c.Paritybit);
    case ChannelColumn::ResponseTimeout:
        return number(qint64(c.ResponseTimeout));
    case ChannelColumn::ConnectionTimeout:
        return number(qint64(c.ConnectionTimeout));
    case ChannelColumn::FrameTimeout:
        return number(qint64(c.FrameTimeout));
    case ChannelColumn::GroupID:
        return number(c.GroupID);
    case ChannelColumn::Station:
        return c.Station;
    case ChannelColumn::Enabled:
        return flag(c.Enabled);
    case ChannelColumn::DurnamicPath:
        return c.DurnamicPath;
    case ChannelColumn::Description:
        return c.Description;
    default:
        return QVariant();
    }
}

bool ChannelRowSource::isEditable(quint32, int column) const
{
    // The record is ignored, as the same two columns are locked for every channel. They are the
    // ones channelRow() locks too.
    return column != ChannelColumn::Id && column != ChannelColumn::Name;
}

TagRowSource::TagRowSource(const TagRecordStore *store)
    : m_store(store)
{}

int TagRowSource::columnCount() const
{
    return TagColumn::Count;
}

QVariant TagRowSource::cell(quint32 record, int column, int role) const
{
    const pEtiketDef_t &t = m_store->tags.at(record);
    // Chosen from the record at each request, so a changed Enabled shows as soon as the view asks
    // again; no row has to be rebuilt.
    if (column == TagColumn::Name && role == Qt::DecorationRole)
        return m_icons.icon(t.Enabled ? tagIconPath : disabledTagIconPath);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case TagColumn::Id:
        return number(t.Id);
    case TagColumn::Name:
        return t.Name;
    case TagColumn::Kanal_Id:
        return number(t.Kanal_Id);
    case TagColumn::PollFrequency:
        // Shown as signed: 0xFFFFFFFF gives -1, as in tagRow(). VariableSize below is treated the
        // same way.
        return number(qint32(t.PollFrequency));
    case TagColumn::DeviceAddress:
        return t.DeviceAddress;
    case TagColumn::VariableAddress:
        return t.VariableAddress;
    case TagColumn::VariableSize:
        return number(qint32(t.VariableSize));
    case TagColumn::VariableType:
        return number(t.VariableType);
    case TagColumn::Macro:
        return t.Macro;
    case TagColumn::IsLogging:
        return number(t.IsLogging);
    case TagColumn::PriLevel:
        return number(t.PriLevel);
    case TagColumn::TagType:
        // Keeps the low eight bits, so -1 shows as 255. The quint8 is then promoted to int and
        // printed as a number, not as a character.
        return number(quint8(t.TagType));
    case TagColumn::SchedulerIndex:
        return number(quint8(t.SchedulerIndex));
    case TagColumn::LoggingFreq:
        return number(t.LoggingFreq);
    case TagColumn::LoggingMethod:
        return number(t.LoggingMethod);
    case TagColumn::ReadRight1:
        return number(t.ReadRight1);
    case TagColumn::ReadRight2:
        return number(t.ReadRight2);
    case TagColumn::WriteRight1:
        return number(t.WriteRight1);
    case TagColumn::WriteRight2:
        return number(t.WriteRight2);
    case TagColumn::Keywords:
        return t.Keywords;
    case TagColumn::Enabled:
        return flag(t.Enabled);
    case TagColumn::Description:
        return t.Description;
    case TagColumn::UnitName:
        return t.UnitName;
    case TagColumn::Protocolobjecttype:
        return number(t.Protocolobjecttype);
    case TagColumn::Option:
        return number(t.Option);
    case TagColumn::LogFilterOptions:
        // The JSON text is made anew at each request, so sorting or searching by this column costs
        // more than by the plain fields.
        return t.LogFilterOptions.toJsonString();
    case TagColumn::Equipment:
        return t.Equipment;
    case TagColumn::Measuredentity:
        return t.Measuredentity;
    case TagColumn::Location:
        return t.Location;
    case TagColumn::SpareText2:
        return t.SpareText2;
    case TagColumn::KanalName:
        return t.KanalName;
    default:
        return QVariant();
    }
}

bool TagRowSource::isEditable(quint32, int column) const
{
    return column != TagColumn::Id && column != TagColumn::Name;
}

// userAlarms decides for the life of the source which list the record numbers refer to; the same
// number means different alarms in the two.
AlarmRowSource::AlarmRowSource(const TagRecordStore *store, bool userAlarms)
    : m_store(store)
    , m_user(userAlarms)
{}

int AlarmRowSource::columnCount() const
{
    return AlarmColumn::Count;
}

QVariant AlarmRowSource::cell(quint32 record, int column, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // In the user list a record number can carry copyFlag. It then points into userAlarmCopies
    // once the flag is masked off: copyFlag | 4 reads copy 4. This must come before the lookup
    // below, where the flagged number would be taken as a plain position. value() gives an empty
    // result for a column the copy does not have.
    if (m_user && (record & copyFlag))
        return m_store->userAlarmCopies.at(record & ~copyFlag).value(column);
    const pAlarmItem_t &a = m_user ? m_store->userAlarms.at(record) : m_store->alarms.at(record);
    switch (column) {
    case AlarmColumn::Id:
        return number(a.Id);
    case AlarmColumn::Name:
        return a.alarm_name;
    case AlarmColumn::Description:
        return a.alarm_desc;
    case AlarmColumn::Class:
        return a.alarm_class;
    case AlarmColumn::Enabled:
        return number(a.enabled);
    case AlarmColumn::AckRequired:
        return number(a.ackrequired);
    case AlarmColumn::IsLogging:
        return number(a.islogging);
    case AlarmColumn::TagId:
        return number(a.tagID);
    case AlarmColumn::Type:
        return number(a.alarm_type);
    case AlarmColumn::Level:
        return number(a.alarm_level);
    case AlarmColumn::CompType:
        return number(a.comp_type);
    case AlarmColumn::LimitVal:
        return number(a.limitVal);
    case AlarmColumn::CheckVal1:
        return number(a.checkVal1);
    case AlarmColumn::CheckVal2:
        return number(a.checkVal2);
    case AlarmColumn::LimitTagId:
        return number(a.limit_tag_id);
    case AlarmColumn::LimitTag2Id:
        return number(a.limit_tag2_id);
    case AlarmColumn::ReadRight1:
        return number(a.readRight1);
    case AlarmColumn::ReadRight2:
        return number(a.readRight2);
    case AlarmColumn::Subscribers:
        return TagDatabaseRows::subscriberCell(a.subscribers);
    case AlarmColumn::CurrentState:
        return number(a.currentState);
    default:
        return QVariant();
    }
}

// The copies carry text only: every cell editable.
bool AlarmRowSource::isEditable(quint32 record, int column) const
{
    // Must stay the same test as in cell(), so that both agree on which records are copies.
    if (m_user && (record & copyFlag))
        return true;
    return column != AlarmColumn::Id && column != AlarmColumn::Name;
}

AlarmClassRowSource::AlarmClassRowSource(const TagRecordStore *store, bool userClasses)
    : m_store(store)
    , m_user(userClasses)
{}

int AlarmClassRowSource::columnCount() const
{
    // As many columns as an alarm row, although only the first is filled. A tree view takes its
    // columns from the top level, so with fewer here the alarms below a class would be cut off.
    return AlarmColumn::Count;
}

QVariant AlarmClassRowSource::cell(quint32 record, int column, int role) const
{
    if (column != 0)
        return QVariant();
    if (role == Qt::DecorationRole)
        return m_icons.icon(folderIconPath);
    if (role != Qt::DisplayRole)
        return QVariant();
    // The record number is simply the position of the class name in its list, so names must not be
    // moved or removed while a row refers to them.
    return (m_user ? m_store->userClasses : m_store->classes).at(int(record));
}

bool AlarmClassRowSource::isEditable(quint32, int column) const
{
    // The class name is locked, like the item made by classItem(). The empty cells beside it
    // accept edits, which the model keeps itself.
    return column != 0;
}

AlarmLogRowSource::AlarmLogRowSource(const TagRecordStore *store)
    : m_store(store)
{}

int AlarmLogRowSource::columnCount() const
{
    return AlarmLogColumn::Count;
}

QVariant AlarmLogRowSource::cell(quint32 record, int column, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    const AlarmLog &log = m_store->alarmLogs.at(record);
    switch (column) {
    case AlarmLogColumn::LogId:
        return number(log.logId);
    case AlarmLogColumn::AlarmId:
        // Compared as numbers, 9 comes before 10; as texts, "10" would come first.
        return log.alarmId; // sorted as a number in the alarm views
    case AlarmLogColumn::Value:
        return number(log.value);
    case AlarmLogColumn::State:
        return number(log.state);
    case AlarmLogColumn::Time1:
        return number(log.time1);
    case AlarmLogColumn::Time2:
        return number(log.time2);
    case AlarmLogColumn::Time3:
        return number(log.time3);
    default:
        return QVariant();
    }
}

bool AlarmLogRowSource::isEditable(quint32, int) const
{
    // Matches alarmLogRow(), whose items keep the editable default of QStandardItem.
    return true;
}
