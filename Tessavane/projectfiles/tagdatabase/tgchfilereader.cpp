// Reading the definitions file into records.
#include "tgchfileprocessor.h"

#include "projectfiles/xmlnestingguard.h"

#include <QDomElement>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QVector>
#include <QXmlStreamReader>

namespace {

// The text of the element the reader has just entered, as the DOM gives it:
// all character data inside, except whitespace-only runs in elements that
// hold child elements. Leaves the reader on the element's end; false when
// the document breaks off or nests too deep (the reader then has an error).
bool readElementText(QXmlStreamReader &reader, XmlNestingGuard &nesting, QString *text)
{
    QVector<bool> hasChildElement{false};
    QString pendingBlank;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!nesting.enter(reader))
                return false;
            hasChildElement.last() = true;
            pendingBlank.clear();
            hasChildElement.append(false);
            break;
        case QXmlStreamReader::EndElement:
            if (!pendingBlank.isEmpty() && !hasChildElement.last() && text)
                *text += pendingBlank;
            pendingBlank.clear();
            hasChildElement.removeLast();
            nesting.leave();
            if (hasChildElement.isEmpty())
                return true;
            break;
        case QXmlStreamReader::Characters:
            if (reader.isWhitespace() && !reader.isCDATA()) {
                pendingBlank += reader.text();
                break;
            }
            if (text) {
                *text += pendingBlank;
                *text += reader.text();
            }
            pendingBlank.clear();
            break;
        default:
            break;
        }
    }
    return false;
}

// Passes over the element the reader has just entered.
bool skipElement(QXmlStreamReader &reader, XmlNestingGuard &nesting)
{
    return readElementText(reader, nesting, nullptr);
}

// The texts of a record element's value children (the first child of each
// name counts), from a DOM element or read off a stream.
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

    // The reader has just entered the record element; it is left on its end.
    FieldTexts(QXmlStreamReader &reader, XmlNestingGuard &nesting, const QHash<QString, int> &fieldOfName,
               int fieldCount)
        : m_texts(fieldCount)
        , m_present(fieldCount, false)
    {
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::EndElement) {
                nesting.leave();
                return;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (!nesting.enter(reader))
                return;
            const int field = fieldOfName.value(reader.qualifiedName().toString(), -1);
            const bool wanted = field >= 0 && !m_present.at(field);
            if (!readElementText(reader, nesting, wanted ? &m_texts[field] : nullptr))
                return;
            if (wanted)
                m_present[field] = true;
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

pKanalDef_t *channelFromFields(const FieldTexts &f);
pEtiketDef_t *tagFromFields(const FieldTexts &f);
pAlarmItem_t *alarmFromFields(const FieldTexts &f);

// The three record lists of the definitions file read off a stream in one
// pass, never held as a document. As with a document, only the first list of
// each name under the root counts, and a file that does not parse to its end
// gives no records at all.
class DefinitionsStream
{
public:
    DefinitionsStream(const QByteArray &data, FileDataTree *tree, std::atomic<qint64> *progress)
        : m_reader(data)
        , m_tree(tree)
        , m_progress(progress)
    {
        m_reader.setNamespaceProcessing(false);
    }

    bool read()
    {
        bool rootSeen = false;
        while (!m_reader.atEnd()) {
            if (m_reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (!m_nesting.enter(m_reader))
                break;
            if (rootSeen) { // a second document element: the reader reports it
                skipElement(m_reader, m_nesting);
                continue;
            }
            rootSeen = true;
            readRoot();
        }
        return !m_reader.hasError();
    }

    QString errorString() const { return m_reader.errorString(); }
    qint64 lineNumber() const { return m_reader.lineNumber(); }
    qint64 columnNumber() const { return m_reader.columnNumber(); }

private:
    void readRoot()
    {
        bool channels = false;
        bool tags = false;
        bool alarms = false;
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::EndElement) {
                m_nesting.leave();
                return;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (!m_nesting.enter(m_reader))
                return;
            const QStringRef name = m_reader.qualifiedName();
            bool ok = true;
            if (!channels && name == QLatin1String("ChannelList")) {
                channels = true;
                ok = readList(QLatin1String("Channel"), [this] {
                    const FieldTexts f(m_reader, m_nesting, channelFields(), ChFieldCount);
                    pKanalDef_t *channel = channelFromFields(f);
                    // The pseudo-channel written back by the writers: the fresh one stays first.
                    if (channel->Name == QLatin1String("None"))
                        delete channel;
                    else
                        m_tree->channels.append(channel);
                });
            } else if (!tags && name == QLatin1String("TagList")) {
                tags = true;
                ok = readList(QLatin1String("Tag"), [this] {
                    m_tree->tags.append(
                        tagFromFields(FieldTexts(m_reader, m_nesting, tagFields(), TgFieldCount)));
                });
            } else if (!alarms && name == QLatin1String("AlarmList")) {
                alarms = true;
                ok = readList(QLatin1String("Alarm"), [this] {
                    m_tree->alarms.append(
                        alarmFromFields(FieldTexts(m_reader, m_nesting, alarmFields(), AlFieldCount)));
                });
            } else {
                ok = skipElement(m_reader, m_nesting);
            }
            if (!ok)
                return;
        }
    }

    // The reader has just entered a list element; each child of the record
    // name is read by readRecord, other children are passed over.
    template <typename ReadRecord>
    bool readList(QLatin1String recordName, ReadRecord readRecord)
    {
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::EndElement) {
                m_nesting.leave();
                return true;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (!m_nesting.enter(m_reader))
                return false;
            if (m_reader.qualifiedName() == recordName) {
                readRecord();
                if (m_progress)
                    m_progress->store(m_reader.characterOffset(), std::memory_order_relaxed);
            } else if (!skipElement(m_reader, m_nesting))
                return false;
            if (m_reader.hasError())
                return false;
        }
        return false;
    }

    QXmlStreamReader m_reader;
    XmlNestingGuard m_nesting;
    FileDataTree *m_tree;
    std::atomic<qint64> *m_progress;
};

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
    return loadFileData(data, nullptr, nullptr);
}

FileDataTree *TgchFileProcessor::loadFileData(const QByteArray &data, QString *error,
                                              std::atomic<qint64> *progress)
{
    if (error)
        error->clear();
    auto *tree = new FileDataTree;
    auto *none = new pKanalDef_t;
    none->Name = QStringLiteral("None");
    tree->channels.append(none);

    DefinitionsStream stream(data, tree, progress);
    if (!stream.read()) {
        const QString message = QStringLiteral("%1 (line %2, column %3)")
                                    .arg(stream.errorString())
                                    .arg(stream.lineNumber())
                                    .arg(stream.columnNumber());
        qWarning().noquote() << "Definitions file does not parse:" << message;
        if (error)
            *error = message;
        // Records read before the fault are dropped: all or nothing.
        qDeleteAll(tree->channels.begin() + 1, tree->channels.end());
        tree->channels.erase(tree->channels.begin() + 1, tree->channels.end());
        qDeleteAll(tree->tags);
        tree->tags.clear();
        qDeleteAll(tree->alarms);
        tree->alarms.clear();
    }
    return tree;
}

pKanalDef_t *TgchFileProcessor::channelDataFromXML(QDomElement *element)
{
    if (!element)
        return new pKanalDef_t;
    return channelFromFields(FieldTexts(*element, channelFields(), ChFieldCount));
}

pEtiketDef_t *TgchFileProcessor::tagDataFromXml(QDomElement *element)
{
    if (!element)
        return new pEtiketDef_t;
    return tagFromFields(FieldTexts(*element, tagFields(), TgFieldCount));
}

pAlarmItem_t *TgchFileProcessor::alarmDataFromXml(QDomElement *element)
{
    if (!element)
        return new pAlarmItem_t;
    return alarmFromFields(FieldTexts(*element, alarmFields(), AlFieldCount));
}

namespace {

pKanalDef_t *channelFromFields(const FieldTexts &f)
{
    auto *ch = new pKanalDef_t;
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

pEtiketDef_t *tagFromFields(const FieldTexts &f)
{
    auto *tag = new pEtiketDef_t;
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

pAlarmItem_t *alarmFromFields(const FieldTexts &f)
{
    auto *alarm = new pAlarmItem_t;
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

} // namespace
