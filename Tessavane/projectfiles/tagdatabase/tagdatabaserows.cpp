/*
 * Builds complete rows of QStandardItem from channel, tag, alarm and alarm log records, one item
 * per column. Values become text through the small cell helpers, after which single items are
 * picked out by their column enum to get icons, colours, tooltips or a read-only state. The items
 * are new and without a model, so the caller owns them until a model takes them. The icons are
 * loaded by the constructor and shared from there, while protocolIconPath() and subscriberCell()
 * are static so that the row sources, which make cells on demand, produce the same paths and
 * texts.
 */
#include "tagdatabaserows.h"

#include "projectfiles/tagdatabase/tagdatabasecolumns.h"

#include <QBrush>
#include <QColor>
#include <QStandardItem>

namespace {

const QString iconFolder = QStringLiteral(":/tageditor/images/");

QStandardItem *cell(const QString &text)
{
    return new QStandardItem(text);
}

// Integer fields are cast to qint64 by the callers: a plain int converts equally well to qint64
// and double, and the call would be ambiguous.
QStandardItem *cell(qint64 value)
{
    return new QStandardItem(QString::number(value));
}

// Six significant digits: 0.1 + 0.2 shows as 0.3, and 1234567.0 as 1.23457e+06.
QStandardItem *cell(double value)
{
    return new QStandardItem(QString::number(value, 'g', 6));
}

// Has its own name because a bool passed to cell() would be as ambiguous as an int.
QStandardItem *flagCell(bool value)
{
    return new QStandardItem(value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

TagDatabaseRows::TagDatabaseRows()
    : m_tagIcon(iconFolder + QStringLiteral("tag.png"))
    , m_tagDisabledIcon(iconFolder + QStringLiteral("tag-disabled.png"))
    , m_folderIcon(iconFolder + QStringLiteral("folder.png"))
{
    // The range covers every case label of protocolIconPath() and, with -1, 3 and 18 among others,
    // its default. Types sharing a picture load it once: 0, 1 and 2 make a single entry. A new
    // case outside the range needs a wider loop, or protocolIcon() finds nothing for it.
    for (int type = -1; type <= 18; ++type) {
        const QString path = protocolIconPath(type);
        if (!m_protocolIcons.contains(path))
            m_protocolIcons.insert(path, QIcon(path));
    }
}

QString TagDatabaseRows::protocolIconPath(int protokolType)
{
    // Stays in place for types without a case, such as 3, so the result is a full path for any
    // number.
    const char *name = "satDish3.png";
    switch (protokolType) {
    case 0:
    case 1:
    case 2:
        name = "modbus-icon.png";
        break;
    case 4:
    case 5:
        name = "iec-icon.png";
        break;
    case 12:
        name = "script-icon.png";
        break;
    case 13:
        name = "database-icon.png";
        break;
    case 15:
        name = "odbc-icon.png";
        break;
    case 16:
        name = "dnp3-icon.png";
        break;
    case 17:
        name = "jscript-icon.png";
        break;
    default:
        break;
    }
    return iconFolder + QLatin1String(name);
}

QIcon TagDatabaseRows::protocolIcon(int protokolType) const
{
    // A path missing from the hash would give an empty QIcon, not an error.
    return m_protocolIcons.value(protocolIconPath(protokolType));
}

QString TagDatabaseRows::subscriberCell(const QList<int> &subscribers)
{
    QStringList ids;
    ids.reserve(subscribers.size());
    for (int id : subscribers)
        ids.append(QString::number(id));
    return QStringLiteral("{ ") + ids.join(QLatin1Char(',')) + QStringLiteral(" }");
}

QList<QStandardItem *> TagDatabaseRows::channelRow(const pKanalDef_t &c) const
{
    QList<QStandardItem *> row;
    row.reserve(ChannelColumn::Count);
    // Items are placed by position but fetched below by ChannelColumn, so this order must follow
    // the enum. A field added in the middle shifts all later columns.
    row << cell(qint64(c.Id)) << cell(c.Name) << cell(qint64(c.MediaType)) << cell(qint64(c.SocketType))
        << cell(qint64(c.ProtokolType)) << cell(c.ServerIP) << cell(qint64(c.ServerPORT))
        << cell(qint64(c.ListenPORT)) << cell(c.FilterIP) << cell(qint64(c.Comport))
        << cell(qint64(c.Baudrate)) << cell(qint64(c.Databit)) << cell(qint64(c.Stopbit))
        << cell(qint64(c.Paritybit)) << cell(qint64(c.ResponseTimeout)) << cell(qint64(c.ConnectionTimeout))
        << cell(qint64(c.FrameTimeout)) << cell(qint64(c.GroupID)) << cell(c.Station) << flagCell(c.Enabled)
        << cell(c.DurnamicPath) << cell(c.Description);

    const QBrush background(QColor(c.Enabled ? QStringLiteral("#c6fbc6") : QStringLiteral("#d3d3d3")));
    // Id and Name alone are locked and tinted; the other items keep the QStandardItem default,
    // which is editable.
    for (int column : {int(ChannelColumn::Id), int(ChannelColumn::Name)}) {
        row[column]->setEditable(false);
        row[column]->setBackground(background);
    }
    row[ChannelColumn::Name]->setToolTip(QStringLiteral("ChID: %1").arg(c.Id));
    row[ChannelColumn::Name]->setIcon(protocolIcon(c.ProtokolType));
    return row;
}

QList<QStandardItem *> TagDatabaseRows::tagRow(const pEtiketDef_t &t) const
{
    QList<QStandardItem *> row;
    row.reserve(TagColumn::Count);
    // The qint32 step shows a 32-bit pattern with the top bit set as negative, 0xFFFFFFFF as -1.
    // The quint8 step does the opposite for TagType and SchedulerIndex: -1 shows as 255. The order
    // must match TagColumn.
    row << cell(qint64(t.Id)) << cell(t.Name) << cell(qint64(t.Kanal_Id))
        << cell(qint64(qint32(t.PollFrequency))) << cell(t.DeviceAddress) << cell(t.VariableAddress)
        << cell(qint64(qint32(t.VariableSize))) << cell(qint64(t.VariableType)) << cell(t.Macro)
        << cell(qint64(t.IsLogging)) << cell(qint64(t.PriLevel)) << cell(qint64(quint8(t.TagType)))
        << cell(qint64(quint8(t.SchedulerIndex))) << cell(t.LoggingFreq) << cell(qint64(t.LoggingMethod))
        << cell(t.ReadRight1) << cell(t.ReadRight2) << cell(t.WriteRight1) << cell(t.WriteRight2)
        << cell(t.Keywords) << flagCell(t.Enabled) << cell(t.Description) << cell(t.UnitName)
        << cell(qint64(t.Protocolobjecttype)) << cell(t.Option) << cell(t.LogFilterOptions.toJsonString())
        << cell(t.Equipment) << cell(t.Measuredentity) << cell(t.Location) << cell(t.SpareText2)
        << cell(t.KanalName);

    row[TagColumn::Id]->setEditable(false);
    row[TagColumn::Name]->setEditable(false);
    row[TagColumn::Name]->setIcon(t.Enabled ? m_tagIcon : m_tagDisabledIcon);
    return row;
}

QList<QStandardItem *> TagDatabaseRows::alarmRow(const pAlarmItem_t &a) const
{
    QList<QStandardItem *> row;
    row.reserve(AlarmColumn::Count);
    // The order must match AlarmColumn. enabled goes through the number helper here, not through
    // flagCell() as in the channel and tag rows.
    row << cell(qint64(a.Id)) << cell(a.alarm_name) << cell(a.alarm_desc) << cell(a.alarm_class)
        << cell(qint64(a.enabled)) << cell(qint64(a.ackrequired)) << cell(qint64(a.islogging))
        << cell(qint64(a.tagID)) << cell(qint64(a.alarm_type)) << cell(qint64(a.alarm_level))
        << cell(qint64(a.comp_type)) << cell(a.limitVal) << cell(a.checkVal1) << cell(a.checkVal2)
        << cell(qint64(a.limit_tag_id)) << cell(qint64(a.limit_tag2_id)) << cell(a.readRight1)
        << cell(a.readRight2) << cell(subscriberCell(a.subscribers)) << cell(qint64(a.currentState));

    row[AlarmColumn::Id]->setEditable(false);
    row[AlarmColumn::Name]->setEditable(false);
    return row;
}

QStandardItem *TagDatabaseRows::classItem(const QString &className) const
{
    // A single item rather than a row, made read-only like the Id and Name cells of the other
    // rows.
    auto *item = new QStandardItem(className);
    item->setEditable(false);
    item->setIcon(m_folderIcon);
    return item;
}

QList<QStandardItem *> TagDatabaseRows::alarmLogRow(const AlarmLog &log) const
{
    QList<QStandardItem *> row;
    row.reserve(AlarmLogColumn::Count);
    // The text made for AlarmId is replaced below by the number itself, so that 9 sorts before 10;
    // as texts, "10" would come first.
    row << cell(qint64(log.logId)) << cell(qint64(log.alarmId)) << cell(log.value) << cell(qint64(log.state))
        << cell(log.time1) << cell(log.time2) << cell(log.time3);
    // Sorted as a number in the alarm views.
    row[AlarmLogColumn::AlarmId]->setData(log.alarmId, Qt::DisplayRole);
    return row;
}
