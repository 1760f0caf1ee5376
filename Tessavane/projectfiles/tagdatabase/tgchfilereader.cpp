// Reading the definitions file into records.
#include "tgchfileprocessor.h"

#include "projectfiles/tagdatabase/definitionsdocument.h"

#include <QDomElement>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QVector>

namespace {

// The texts of a record element's value children, found in one pass over the
// children (the first child of each name counts).
class FieldTexts
{
public:
    FieldTexts(const QDomElement &record, const QHash<QString, int> &fieldOfName, int fieldCount)
        : m_texts(fieldCount)
        , m_present(fieldCount, false)
    {
        for (QDomElement child = record.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            const int field = fieldOfName.value(child.tagName(), -1);
            if (field < 0 || m_present.at(field))
                continue;
            m_present[field] = true;
            m_texts[field] = child.text();
        }
    }

    bool has(int field) const { return m_present.at(field); }
    const QString &text(int field) const { return m_texts.at(field); }

private:
    QVector<QString> m_texts;
    QVector<bool> m_present;
};

QHash<QString, int> indexOfNames(std::initializer_list<const char *> names)
{
    QHash<QString, int> index;
    int field = 0;
    for (const char *name : names)
        index.insert(QString::fromLatin1(name), field++);
    return index;
}

qint32 readInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

quint32 readUInt(const QString &text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

qint64 readInt64(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

double readDouble(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

// The file keeps alarm limits in single precision.
double readSingle(const QString &text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok ? double(value) : 0.0;
}

// 8-bit fields keep the low byte of the int reading.
qint8 readInt8(const QString &text)
{
    return static_cast<qint8>(static_cast<quint8>(readInt(text) & 0xff));
}

quint8 readUInt8(const QString &text)
{
    return static_cast<quint8>(readInt(text) & 0xff);
}

// "{1,2,3}": braces dropped, pieces that are no integer skipped.
QList<int> readSubscribers(QString text)
{
    text.remove(QLatin1Char('}'));
    text.remove(QLatin1Char('{'));
    QList<int> ids;
    const QStringList pieces = text.split(QLatin1Char(','));
    for (const QString &piece : pieces) {
        bool ok = false;
        const int id = piece.toInt(&ok, 10);
        if (ok)
            ids.append(id);
    }
    return ids;
}

enum ChannelField
{
    ChName,
    ChId,
    ChMediaType,
    ChSocketType,
    ChProtokolType,
    ChServerIP,
    ChServerPORT,
    ChListenPORT,
    ChFilterIP,
    ChComport,
    ChBaudrate,
    ChDatabit,
    ChStopbit,
    ChParitybit,
    ChResponseTimeout,
    ChConnectionTimeout,
    ChFrameTimeout,
    ChGroupID,
    ChStation,
    ChEnabled,
    ChDurnamicPath,
    ChDescription,
    ChFieldCount
};

const QHash<QString, int> &channelFields()
{
    static const QHash<QString, int> index = indexOfNames(
        {"Name",       "Id",         "MediaType",       "SocketType",        "ProtokolType", "ServerIP",
         "ServerPORT", "ListenPORT", "FilterIP",        "Comport",           "Baudrate",     "Databit",
         "Stopbit",    "Paritybit",  "ResponseTimeout", "ConnectionTimeout", "FrameTimeout", "GroupID",
         "Station",    "Enabled",    "DurnamicPath",    "Description"});
    return index;
}

enum TagField
{
    TgName,
    TgPollFrequency,
    TgKanalName,
    TgKanalId,
    TgDeviceAddress,
    TgVariableAddress,
    TgVariableSize,
    TgVariableType,
    TgId,
    TgMacro,
    TgIsLogging,
    TgPriLevel,
    TgTagType,
    TgSchedulerIndex,
    TgLoggingFreq,
    TgLoggingMethod,
    TgReadRight1,
    TgReadRight2,
    TgWriteRight1,
    TgWriteRight2,
    TgKeywords,
    TgEnabled,
    TgDescription,
    TgUnitName,
    TgProtocolobjecttype,
    TgOption,
    TgLogFilterOptions,
    TgEquipment,
    TgMeasuredentity,
    TgLocation,
    TgFieldCount
};

const QHash<QString, int> &tagFields()
{
    static const QHash<QString, int> index = indexOfNames({"Name",
                                                           "PollFrequency",
                                                           "KanalName",
                                                           "Kanal_Id",
                                                           "DeviceAddress",
                                                           "VariableAddress",
                                                           "VariableSize",
                                                           "VariableType",
                                                           "Id",
                                                           "Macro",
                                                           "IsLogging",
                                                           "PriLevel",
                                                           "TagType",
                                                           "SchedulerIndex",
                                                           "LoggingFreq",
                                                           "LoggingMethod",
                                                           "ReadRight1",
                                                           "ReadRight2",
                                                           "WriteRight1",
                                                           "WriteRight2",
                                                           "Keywords",
                                                           "Enabled",
                                                           "Description",
                                                           "UnitName",
                                                           "Protocolobjecttype",
                                                           "Option",
                                                           "LogFilterOptions",
                                                           "Equipment",
                                                           "Measuredentity",
                                                           "Location"});
    return index;
}

enum AlarmField
{
    AlId,
    AlName,
    AlDesc,
    AlClass,
    AlEnabled,
    AlAckRequired,
    AlIsLogging,
    AlTagId,
    AlType,
    AlLevel,
    AlCompType,
    AlLimitVal,
    AlCheckVal1,
    AlCheckVal2,
    AlLimitTagId,
    AlLimitTag2Id,
    AlReadRight1,
    AlReadRight2,
    AlSubscribers,
    AlCurrentState,
    AlFieldCount
};

const QHash<QString, int> &alarmFields()
{
    static const QHash<QString, int> index = indexOfNames(
        {"Id",          "alarm_name",  "alarm_desc",   "alarm_class",   "enabled",    "ackrequired",
         "islogging",   "tagID",       "alarm_type",   "alarm_level",   "comp_type",  "limitVal",
         "checkVal1",   "checkVal2",   "limit_tag_id", "limit_tag2_id", "readRight1", "readRight2",
         "subscribers", "currentState"});
    return index;
}

// Calls read on each child element of the given name in the first list element.
template <typename Read>
void forEachRecord(const QDomElement &root, const QString &listName, const QString &recordName, Read read)
{
    const QDomElement list = root.firstChildElement(listName);
    for (QDomElement record = list.firstChildElement(recordName); !record.isNull();
         record = record.nextSiblingElement(recordName))
        read(record);
}

} // namespace

TgchFileProcessor::TgchFileProcessor(QObject *parent)
    : QObject(parent)
{}

FileDataTree *TgchFileProcessor::loadFileData(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray data = file.readAll();
    file.close();
    return loadFileData(data);
}

FileDataTree *TgchFileProcessor::loadFileData(const QByteArray &data)
{
    QDomDocument document;
    QString errorText;
    qint64 errorLine = 0;
    qint64 errorColumn = 0;
    const bool parsed = DefinitionsDocument::parse(data, document, &errorText, &errorLine, &errorColumn);

    auto *tree = new FileDataTree;
    auto *none = new pKanalDef_t;
    none->Name = QStringLiteral("None");
    tree->channels.append(none);

    if (!parsed) {
        qWarning().nospace() << "Definitions file does not parse: " << errorText << " (line " << errorLine
                             << ", column " << errorColumn << ")";
        return tree;
    }

    const QDomElement root = document.documentElement();
    forEachRecord(root, QStringLiteral("ChannelList"), QStringLiteral("Channel"), [tree](QDomElement &e) {
        pKanalDef_t *channel = channelDataFromXML(&e);
        // The pseudo-channel written back by the writers: the fresh one stays first.
        if (channel->Name == QLatin1String("None"))
            delete channel;
        else
            tree->channels.append(channel);
    });
    forEachRecord(root, QStringLiteral("TagList"), QStringLiteral("Tag"),
                  [tree](QDomElement &e) { tree->tags.append(tagDataFromXml(&e)); });
    forEachRecord(root, QStringLiteral("AlarmList"), QStringLiteral("Alarm"),
                  [tree](QDomElement &e) { tree->alarms.append(alarmDataFromXml(&e)); });
    return tree;
}

pKanalDef_t *TgchFileProcessor::channelDataFromXML(QDomElement *element)
{
    auto *ch = new pKanalDef_t;
    if (!element)
        return ch;
    const FieldTexts f(*element, channelFields(), ChFieldCount);
    ch->Name = f.text(ChName);
    ch->Id = f.has(ChId) ? readInt(f.text(ChId)) : -1;
    ch->MediaType = readInt(f.text(ChMediaType));
    ch->SocketType = readInt(f.text(ChSocketType));
    ch->ProtokolType = readInt(f.text(ChProtokolType));
    ch->ServerIP = f.text(ChServerIP);
    ch->ServerPORT = readUInt(f.text(ChServerPORT));
    ch->ListenPORT = readUInt(f.text(ChListenPORT));
    ch->FilterIP = f.text(ChFilterIP);
    ch->Comport = readUInt(f.text(ChComport));
    ch->Baudrate = readUInt(f.text(ChBaudrate));
    ch->Databit = readUInt(f.text(ChDatabit));
    ch->Stopbit = readUInt(f.text(ChStopbit));
    ch->Paritybit = readInt(f.text(ChParitybit));
    ch->ResponseTimeout = readUInt(f.text(ChResponseTimeout));
    ch->ConnectionTimeout = readUInt(f.text(ChConnectionTimeout));
    ch->FrameTimeout = readUInt(f.text(ChFrameTimeout));
    ch->GroupID = f.has(ChGroupID) ? readInt(f.text(ChGroupID)) : -1;
    ch->Station = f.text(ChStation);
    ch->Enabled = readInt(f.text(ChEnabled)) != 0;
    ch->DurnamicPath = f.text(ChDurnamicPath);
    ch->Description = f.text(ChDescription);
    return ch;
}

pEtiketDef_t *TgchFileProcessor::tagDataFromXml(QDomElement *element)
{
    auto *tag = new pEtiketDef_t;
    if (!element)
        return tag;
    const FieldTexts f(*element, tagFields(), TgFieldCount);
    tag->Name = f.text(TgName);
    tag->PollFrequency = readUInt(f.text(TgPollFrequency));
    tag->KanalName = f.text(TgKanalName);
    tag->Kanal_Id = f.has(TgKanalId) ? readInt(f.text(TgKanalId)) : -1;
    tag->DeviceAddress = f.text(TgDeviceAddress);
    tag->VariableAddress = f.text(TgVariableAddress);
    tag->VariableSize = readUInt(f.text(TgVariableSize));
    tag->VariableType = readInt(f.text(TgVariableType));
    tag->Id = readInt(f.text(TgId));
    tag->Macro = f.text(TgMacro);
    tag->IsLogging = readUInt8(f.text(TgIsLogging));
    tag->PriLevel = readUInt8(f.text(TgPriLevel));
    tag->TagType = readInt8(f.text(TgTagType));
    tag->SchedulerIndex = readInt8(f.text(TgSchedulerIndex));
    tag->LoggingFreq = readDouble(f.text(TgLoggingFreq));
    tag->LoggingMethod = readInt(f.text(TgLoggingMethod));
    tag->ReadRight1 = readInt64(f.text(TgReadRight1));
    tag->ReadRight2 = readInt64(f.text(TgReadRight2));
    tag->WriteRight1 = readInt64(f.text(TgWriteRight1));
    tag->WriteRight2 = readInt64(f.text(TgWriteRight2));
    tag->Keywords = f.text(TgKeywords);
    tag->Enabled = readInt(f.text(TgEnabled)) != 0;
    tag->Description = f.text(TgDescription);
    tag->UnitName = f.text(TgUnitName);
    tag->Protocolobjecttype = readInt8(f.text(TgProtocolobjecttype));
    tag->Option = readInt64(f.text(TgOption));
    if (f.has(TgLogFilterOptions))
        tag->LogFilterOptions.fromJsonString(f.text(TgLogFilterOptions));
    tag->Equipment = f.text(TgEquipment);
    tag->Measuredentity = f.text(TgMeasuredentity);
    tag->Location = f.text(TgLocation);
    return tag;
}

pAlarmItem_t *TgchFileProcessor::alarmDataFromXml(QDomElement *element)
{
    auto *alarm = new pAlarmItem_t;
    if (!element)
        return alarm;
    const FieldTexts f(*element, alarmFields(), AlFieldCount);
    alarm->Id = readInt(f.text(AlId));
    alarm->alarm_name = f.text(AlName);
    alarm->alarm_desc = f.text(AlDesc);
    alarm->alarm_class = f.text(AlClass);
    alarm->enabled = readInt8(f.text(AlEnabled));
    alarm->ackrequired = readInt8(f.text(AlAckRequired));
    alarm->islogging = readInt8(f.text(AlIsLogging));
    alarm->tagID = readInt(f.text(AlTagId));
    alarm->alarm_type = readInt8(f.text(AlType));
    alarm->alarm_level = readInt8(f.text(AlLevel));
    alarm->comp_type = readInt8(f.text(AlCompType));
    alarm->limitVal = readSingle(f.text(AlLimitVal));
    alarm->checkVal1 = readSingle(f.text(AlCheckVal1));
    alarm->checkVal2 = readSingle(f.text(AlCheckVal2));
    alarm->limit_tag_id = readInt(f.text(AlLimitTagId));
    alarm->limit_tag2_id = readInt(f.text(AlLimitTag2Id));
    alarm->readRight1 = readInt64(f.text(AlReadRight1));
    alarm->readRight2 = readInt64(f.text(AlReadRight2));
    alarm->subscribers = readSubscribers(f.text(AlSubscribers));
    alarm->currentState = readInt(f.text(AlCurrentState));
    return alarm;
}
