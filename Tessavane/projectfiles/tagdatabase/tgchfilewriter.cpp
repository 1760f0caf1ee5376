// Writing the definitions file, from records and from the item models.
#include "projectfiles/safefilewriter.h"
#include "tgchfileprocessor.h"

#include "projectfiles/tagdatabase/definitionfields.h"
#include "projectfiles/tagdatabase/openedfile.h"
#include "projectfiles/tagdatabase/tagdatabasecolumns.h"

#include <QAbstractItemModel>
#include <QDomDocument>
#include <QLoggingCategory>
#include <QXmlStreamWriter>

#include <type_traits>

namespace {

// XML 1.0 cannot carry most control characters, not even as references: a file
// holding one would not read back at all.
bool xmlCanCarry(const QString &text)
{
    // Each UTF-16 unit is tested by itself. Tab, line feed and carriage return are the units below
    // 0x20 that pass, so a text holding 0x0b is refused while an empty text passes.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != 0x09 && u != 0x0a && u != 0x0d) || u == 0xfffe || u == 0xffff)
            return false;
    }
    return true;
}

// Keeps at most six significant digits and switches to exponent form for large values: 0.25 gives
// "0.25", 1234567 gives "1.23457e+06". The decimal sign is a point whatever the locale.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// The ids 3 and 7 give "{3,7}"; an empty list gives "{}", not an empty text.
QString subscriberText(const QList<int> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts.append(QString::number(id));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Writes value elements and remembers the first value that XML cannot carry.
class RecordWriter
{
public:
    // Only a reference to the stream writer is kept, so that writer must outlive this object.
    explicit RecordWriter(QXmlStreamWriter &xml)
        : m_xml(xml)
    {}

    // The filter and list overloads below end here as well, so text from any of them passes the
    // same character check. The numeric overloads skip it, since digits, signs and exponents are
    // always valid XML.
    void write(const char *name, FieldForm form, const QString &value)
    {
        // A bad value does not stop the writing. It is only noted, and later ones do not replace
        // it, so the caller has to ask badElement() before it commits the file.
        if (m_badElement.isEmpty() && !xmlCanCarry(value))
            m_badElement = QLatin1String(name);
        // Plain text relies on writeTextElement() to escape markup characters such as "<" and "&".
        if (form != FieldForm::CData) {
            m_xml.writeTextElement(QLatin1String(name), value);
            return;
        }
        m_xml.writeStartElement(QLatin1String(name));
        m_xml.writeCDATA(value); // splits "]]>" over two sections
        m_xml.writeEndElement();
    }
    // Integers in decimal (8-bit fields by their own sign), flags as 1 or 0.
    template <typename Integer>
    void write(const char *name, FieldForm, Integer value)
    {
        // A float would match this template better than the double overload, so it stops the build
        // here instead of being cut to an integer. A double itself takes the non-template
        // overload.
        static_assert(std::is_integral<Integer>::value, "integers only");
        // Widening to 64 bits by signedness keeps an 8-bit value from being taken for a character:
        // a signed -1 gives "-1", an unsigned 255 gives "255". A bool counts as unsigned.
        m_xml.writeTextElement(QLatin1String(name), std::is_signed<Integer>::value
                                                        ? QString::number(qint64(value))
                                                        : QString::number(quint64(value)));
    }
    void write(const char *name, FieldForm, double value)
    {
        m_xml.writeTextElement(QLatin1String(name), number(value));
    }
    void write(const char *name, FieldForm form, const LogFilterDef &value)
    {
        write(name, form, value.toJsonString());
    }
    void write(const char *name, FieldForm form, const QList<int> &value)
    {
        write(name, form, subscriberText(value));
    }

    // Empty as long as every value written so far could be carried.
    QString badElement() const { return m_badElement; }

private:
    QXmlStreamWriter &m_xml;
    QString m_badElement;
};

// Expands to one write() call for a field, the overload following from the type of the member. It
// uses the names w and record directly, so the functions below must keep these parameter names.
#define TV_WRITE_FIELD(member, element, form) w.write(element, FieldForm::form, record.member);

void writeChannel(RecordWriter &w, const pKanalDef_t &record)
{
    TV_CHANNEL_FIELDS(TV_WRITE_FIELD)
}

void writeTag(RecordWriter &w, const pEtiketDef_t &record)
{
    TV_TAG_FIELDS(TV_WRITE_FIELD)
}

void writeAlarm(RecordWriter &w, const pAlarmItem_t &record)
{
    TV_ALARM_FIELDS(TV_WRITE_FIELD)
}

#undef TV_WRITE_FIELD

// Both template types are deduced from the call, so a record type needs only its own write
// function to get a list.
template <typename Record, typename Write>
void writeList(QXmlStreamWriter &xml, RecordWriter &w, const char *listName, const char *recordName,
               const QList<Record *> &records, Write write)
{
    // Opened before the records are looked at, so an empty list still leaves its element in the
    // file.
    xml.writeStartElement(QLatin1String(listName));
    for (const Record *record : records) {
        // A null entry leaves no element behind, so positions in the file can differ from
        // positions in the list.
        if (!record)
            continue;
        xml.writeStartElement(QLatin1String(recordName));
        write(w, *record);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// One value element of the model writer: element name, model column, CDATA or text.
struct CellElement
{
    const char *name;
    int column;
    bool cdata;
};

// The order of the entries is the order of the elements in the file and is independent of the
// column numbers. appendRows() deduces the table's length, so a new entry needs no count changed.
const CellElement channelElements[] = {
    {"Name", ChannelColumn::Name, true},
    {"Id", ChannelColumn::Id, false},
    {"MediaType", ChannelColumn::MediaType, false},
    {"SocketType", ChannelColumn::SocketType, false},
    {"ProtokolType", ChannelColumn::ProtokolType, false},
    {"ServerIP", ChannelColumn::ServerIP, true},
    {"ServerPORT", ChannelColumn::ServerPORT, false},
    {"ListenPORT", ChannelColumn::ListenPORT, false},
    {"FilterIP", ChannelColumn::FilterIP, true},
    {"Comport", ChannelColumn::Comport, false},
    {"Baudrate", ChannelColumn::Baudrate, false},
    {"Databit", ChannelColumn::Databit, false},
    {"Stopbit", ChannelColumn::Stopbit, false},
    {"Paritybit", ChannelColumn::Paritybit, false},
    {"ResponseTimeout", ChannelColumn::ResponseTimeout, false},
    {"ConnectionTimeout", ChannelColumn::ConnectionTimeout, false},
    {"FrameTimeout", ChannelColumn::FrameTimeout, false},
    {"GroupID", ChannelColumn::GroupID, false},
    {"Station", ChannelColumn::Station, false},
    {"Enabled", ChannelColumn::Enabled, false},
    {"DurnamicPath", ChannelColumn::DurnamicPath, false},
    {"Description", ChannelColumn::Description, false},
};

// Free texts without the CDATA mark, such as Description, go in as text nodes, which are escaped
// when the document is turned into bytes.
const CellElement tagElements[] = {
    {"Name", TagColumn::Name, true},
    {"PollFrequency", TagColumn::PollFrequency, false},
    {"KanalName", TagColumn::KanalName, true},
    {"DeviceAddress", TagColumn::DeviceAddress, false},
    {"VariableAddress", TagColumn::VariableAddress, false},
    {"VariableSize", TagColumn::VariableSize, false},
    {"VariableType", TagColumn::VariableType, false},
    {"Id", TagColumn::Id, false},
    {"Macro", TagColumn::Macro, true},
    {"Kanal_Id", TagColumn::Kanal_Id, false},
    {"IsLogging", TagColumn::IsLogging, false},
    {"PriLevel", TagColumn::PriLevel, false},
    {"TagType", TagColumn::TagType, false},
    {"SchedulerIndex", TagColumn::SchedulerIndex, false},
    {"LoggingFreq", TagColumn::LoggingFreq, false},
    {"LoggingMethod", TagColumn::LoggingMethod, false},
    {"ReadRight1", TagColumn::ReadRight1, false},
    {"ReadRight2", TagColumn::ReadRight2, false},
    {"WriteRight1", TagColumn::WriteRight1, false},
    {"WriteRight2", TagColumn::WriteRight2, false},
    {"Keywords", TagColumn::Keywords, false},
    {"Enabled", TagColumn::Enabled, false},
    {"Description", TagColumn::Description, false},
    {"UnitName", TagColumn::UnitName, false},
    {"Protocolobjecttype", TagColumn::Protocolobjecttype, false},
    {"Option", TagColumn::Option, false},
    {"LogFilterOptions", TagColumn::LogFilterOptions, false},
    {"Equipment", TagColumn::Equipment, false},
    {"Measuredentity", TagColumn::Measuredentity, false},
    {"Location", TagColumn::Location, false},
};

// QDom writes a CDATA value verbatim, so "]]>" is split over two sections here.
void appendCData(QDomDocument &document, QDomElement &element, const QString &text)
{
    // "a]]>b" is split into "a" and "b", which become the sections "a]]" and ">b"; read back and
    // joined they give the old text. An empty text yields one empty part and so one empty section.
    const QStringList parts = text.split(QStringLiteral("]]>"));
    for (int i = 0; i < parts.size(); ++i) {
        QString piece = parts.at(i);
        // A piece in the middle gets both additions: "x]]>y]]>z" becomes "x]]", ">y]]" and ">z".
        if (i > 0)
            piece.prepend(QLatin1Char('>'));
        if (i + 1 < parts.size())
            piece.append(QStringLiteral("]]"));
        element.appendChild(document.createCDATASection(piece));
    }
}

// Appends one record element per top-level row; false when a cell holds text
// that XML cannot carry (its element name goes to badElement).
template <size_t N>
bool appendRows(QDomDocument &document, QDomElement &list, const char *recordName, QAbstractItemModel *model,
                const CellElement (&elements)[N], QString &badElement)
{
    // An absent model counts as success and leaves the list element empty.
    if (!model)
        return true;
    for (int row = 0; row < model->rowCount(); ++row) {
        QDomElement record = document.createElement(QLatin1String(recordName));
        for (const CellElement &cell : elements) {
            // A missing cell is empty text.
            const QString text = model->index(row, cell.column).data(Qt::DisplayRole).toString();
            // Checked before any node is made for the cell. On failure the rows already appended
            // stay in the document, so the caller must drop it rather than save it.
            if (!xmlCanCarry(text)) {
                badElement = QLatin1String(cell.name);
                return false;
            }
            QDomElement value = document.createElement(QLatin1String(cell.name));
            if (cell.cdata)
                appendCData(document, value, text);
            else
                value.appendChild(document.createTextNode(text));
            record.appendChild(value);
        }
        list.appendChild(record);
    }
    return true;
}

// Belongs at the very end of a write, once all content has gone out without an error.
bool commit(SafeFileWriter &file)
{
    if (!file.commit()) {
        qWarning().noquote() << file.errorString();
        return false;
    }
    return true;
}

// Has to succeed before anything is written to the file's device.
bool open(SafeFileWriter &file)
{
    if (!file.open()) {
        qWarning().noquote() << file.errorString();
        return false;
    }
    return true;
}

} // namespace

// Streams the records straight into the opened file, so problems show up only after the writing;
// each early return below leaves without a commit.
bool TgchFileProcessor::writeToFile(FileDataTree *tree, QString path)
{
    if (!tree)
        return false;
    SafeFileWriter file(path);
    if (!open(file))
        return false;

    QXmlStreamWriter xml(file.device());
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("CTDefinitions"));
    // Shares the stream writer with writeList(), so its values land inside the record element that
    // is open at that moment.
    RecordWriter w(xml);
    writeList(xml, w, "ChannelList", "Channel", tree->channels, writeChannel);
    writeList(xml, w, "TagList", "Tag", tree->tags, writeTag);
    writeList(xml, w, "AlarmList", "Alarm", tree->alarms, writeAlarm);
    xml.writeEndElement();
    xml.writeEndDocument();

    // Asked only now because the lists are written to their end even after a bad value.
    if (!w.badElement().isEmpty()) {
        qWarning() << "Definitions file not written: a" << w.badElement()
                   << "value holds a character that XML cannot carry";
        return false;
    }
    // Set when the device did not take all the output; no message is logged for this case.
    if (xml.hasError())
        return false;
    return commit(file);
}

// Builds the whole document in memory first, so the file is opened only after every cell has
// passed the check. This form has channels and tags but no alarm list.
bool TgchFileProcessor::writeToFile(QAbstractItemModel *channelModel, QAbstractItemModel *tagModel,
                                    QString path)
{
    QDomImplementation implementation;
    QDomDocument document(
        implementation.createDocumentType(QStringLiteral("ChannelAndTagDefinitions"), QString(), QString()));
    QDomElement root = document.createElement(QStringLiteral("CTDefinitions"));
    document.appendChild(root);
    QDomElement channels = document.createElement(QStringLiteral("ChannelList"));
    root.appendChild(channels);
    QDomElement tags = document.createElement(QStringLiteral("TagList"));
    root.appendChild(tags);

    QString badElement;
    // The tag model is not read once a channel cell has failed, so badElement names the first bad
    // cell.
    if (!appendRows(document, channels, "Channel", channelModel, channelElements, badElement) ||
        !appendRows(document, tags, "Tag", tagModel, tagElements, badElement)) {
        qWarning() << "Definitions file not written: a" << badElement
                   << "value holds a character that XML cannot carry";
        return false;
    }

    SafeFileWriter file(path);
    // The order of the conditions matters: each step runs only if the one before it succeeded, so
    // a failed write is never committed.
    return open(file) && file.write(document.toByteArray(1)) && commit(file);
}

bool TgchFileProcessor::writeToFile(OpenedFile *file)
{
    if (!file)
        return false;
    // Either model may be null here; its list is then written empty.
    return writeToFile(file->channelModel, file->tagModel, file->filePath);
}
