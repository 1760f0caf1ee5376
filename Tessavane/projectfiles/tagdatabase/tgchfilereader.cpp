// Reading the definitions file into records.
#include "tgchfileprocessor.h"

#include "projectfiles/tagdatabase/definitionfields.h"
#include "projectfiles/xmlnestingguard.h"

#include <QBuffer>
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
// The text goes into *text (emptied first; its buffer is reused).
bool readElementText(QXmlStreamReader &reader, XmlNestingGuard &nesting, QString *text)
{
    if (text && !text->isEmpty())
        text->resize(0); // keeps the buffer
    int depth = 1;
    // Whether the last element event was a start: a blank run met then lies
    // in an element without child elements (so far) and counts if it ends there.
    bool afterStart = true;
    QString pendingBlank;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!nesting.enter(reader))
                return false;
            ++depth;
            afterStart = true;
            pendingBlank.clear();
            break;
        case QXmlStreamReader::EndElement:
            if (afterStart && !pendingBlank.isEmpty() && text)
                *text += pendingBlank;
            pendingBlank.clear();
            afterStart = false;
            nesting.leave();
            if (--depth == 0)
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

// The value element names of one record kind, in the order of its fields.
class FieldNames
{
public:
    explicit FieldNames(std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            m_latin1.append(QLatin1String(name));
            m_index.insert(QString::fromLatin1(name), m_latin1.size() - 1);
        }
    }

    int count() const { return m_latin1.size(); }
    int field(const QString &name) const { return m_index.value(name, -1); }
    // The field of a streamed element name, or -1. Files keep the writer's
    // order, so the field after the last one is tried first.
    int field(const QStringRef &name, int last) const
    {
        const int next = last + 1;
        if (next < m_latin1.size() && name == m_latin1.at(next))
            return next;
        for (int i = 0; i < m_latin1.size(); ++i) {
            if (name == m_latin1.at(i))
                return i;
        }
        return -1;
    }

private:
    QVector<QLatin1String> m_latin1;
    QHash<QString, int> m_index;
};

// The texts of a record element's value children (the first child of each
// name counts), from a DOM element or read off a stream. A streaming reader
// keeps one for all records of a kind, so its text buffers are reused.
class FieldTexts
{
public:
    explicit FieldTexts(const FieldNames &names)
        : m_names(names)
        , m_texts(names.count())
        , m_present(names.count(), false)
    {}

    void read(const QDomElement &record)
    {
        m_present.fill(false);
        for (QDomElement child = record.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            const int field = m_names.field(child.tagName());
            if (field < 0 || m_present.at(field))
                continue;
            m_present[field] = true;
            m_texts[field] = child.text();
        }
    }

    // The reader has just entered the record element; it is left on its end.
    void read(QXmlStreamReader &reader, XmlNestingGuard &nesting)
    {
        m_present.fill(false);
        int last = -1;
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
            const int field = m_names.field(reader.qualifiedName(), last);
            const bool wanted = field >= 0 && !m_present.at(field);
            if (!readElementText(reader, nesting, wanted ? &m_texts[field] : nullptr))
                return;
            if (wanted) {
                m_present[field] = true;
                last = field;
            }
        }
    }

    bool has(int field) const { return m_present.at(field); }
    // For conversions: the reused buffer, valid until the next read.
    const QString &text(int field) const { return has(field) ? m_texts.at(field) : m_empty; }
    // For a record's text field: a copy of its own, no larger than the text.
    QString copy(int field) const
    {
        if (!has(field) || m_texts.at(field).isEmpty())
            return QString();
        const QString &t = m_texts.at(field);
        return QString(t.constData(), t.size());
    }

private:
    const FieldNames &m_names;
    QVector<QString> m_texts;
    QVector<bool> m_present;
    const QString m_empty;
};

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

// Most tags of a file carry the same logging filter text: the last text
// read and its outcome are kept, so a repeated one is not parsed again.
class LogFilterMemo
{
public:
    void read(const QString &text, LogFilterDef *filter)
    {
        if (!m_valid || text != m_text) {
            m_text = QString(text.constData(), text.size()); // not the reader's reused buffer
            m_filter = LogFilterDef();
            m_ok = m_filter.fromJsonString(m_text);
            m_valid = true;
        }
        if (m_ok) // otherwise the filter stays as it was
            *filter = m_filter;
    }

private:
    QString m_text;
    LogFilterDef m_filter;
    bool m_ok = false;
    bool m_valid = false;
};

#define TV_ELEMENT_NAME(member, element, form) element,

const FieldNames &channelFields()
{
    static const FieldNames index({TV_CHANNEL_FIELDS(TV_ELEMENT_NAME)});
    return index;
}

const FieldNames &tagFields()
{
    static const FieldNames index({TV_TAG_FIELDS(TV_ELEMENT_NAME)});
    return index;
}

const FieldNames &alarmFields()
{
    static const FieldNames index({TV_ALARM_FIELDS(TV_ELEMENT_NAME)});
    return index;
}

#undef TV_ELEMENT_NAME

pKanalDef_t *channelFromFields(const FieldTexts &f);
pEtiketDef_t *tagFromFields(const FieldTexts &f, LogFilterMemo &filters);
pAlarmItem_t *alarmFromFields(const FieldTexts &f);

// The three record lists of the definitions file read off a stream in one
// pass, never held as a document. As with a document, only the first list of
// each name under the root counts, and a file that does not parse to its end
// gives no records at all.
class DefinitionsStream
{
public:
    DefinitionsStream(QIODevice *device, FileDataTree *tree, std::atomic<qint64> *progress)
        : m_reader(device)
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
                    FieldTexts f(channelFields());
                    f.read(m_reader, m_nesting);
                    pKanalDef_t *channel = channelFromFields(f);
                    // The pseudo-channel written back by the writers: the fresh one stays first.
                    if (channel->Name == QLatin1String("None"))
                        delete channel;
                    else
                        m_tree->channels.append(channel);
                });
            } else if (!tags && name == QLatin1String("TagList")) {
                tags = true;
                FieldTexts f(tagFields());
                LogFilterMemo filters;
                ok = readList(QLatin1String("Tag"), [this, &f, &filters] {
                    f.read(m_reader, m_nesting);
                    m_tree->tags.append(tagFromFields(f, filters));
                });
            } else if (!alarms && name == QLatin1String("AlarmList")) {
                alarms = true;
                FieldTexts f(alarmFields());
                ok = readList(QLatin1String("Alarm"), [this, &f] {
                    f.read(m_reader, m_nesting);
                    m_tree->alarms.append(alarmFromFields(f));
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
    return loadFileData(&file, nullptr, nullptr);
}

FileDataTree *TgchFileProcessor::loadFileData(const QByteArray &data)
{
    return loadFileData(data, nullptr, nullptr);
}

FileDataTree *TgchFileProcessor::loadFileData(const QByteArray &data, QString *error,
                                              std::atomic<qint64> *progress)
{
    QBuffer buffer;
    buffer.setData(data); // shares the bytes
    buffer.open(QIODevice::ReadOnly);
    return loadFileData(&buffer, error, progress);
}

FileDataTree *TgchFileProcessor::loadFileData(QIODevice *device, QString *error,
                                              std::atomic<qint64> *progress)
{
    // Streamed in pieces: the document is never held whole, in bytes or as text.
    if (error)
        error->clear();
    auto *tree = new FileDataTree;
    auto *none = new pKanalDef_t;
    none->Name = QStringLiteral("None");
    tree->channels.append(none);

    DefinitionsStream stream(device, tree, progress);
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
    FieldTexts f(channelFields());
    f.read(*element);
    return channelFromFields(f);
}

pEtiketDef_t *TgchFileProcessor::tagDataFromXml(QDomElement *element)
{
    if (!element)
        return new pEtiketDef_t;
    FieldTexts f(tagFields());
    f.read(*element);
    LogFilterMemo filters;
    return tagFromFields(f, filters);
}

pAlarmItem_t *TgchFileProcessor::alarmDataFromXml(QDomElement *element)
{
    if (!element)
        return new pAlarmItem_t;
    FieldTexts f(alarmFields());
    f.read(*element);
    return alarmFromFields(f);
}

namespace {

// Sets a record's fields from the texts of its elements, one field after
// the other in the order of its field list (that of FieldNames).
class FieldReader
{
public:
    FieldReader(const FieldTexts &texts, LogFilterMemo *filters = nullptr)
        : m_texts(texts)
        , m_filters(filters)
    {}

    void read(FieldForm, QString &value) { value = m_texts.copy(next()); }
    void read(FieldForm form, qint32 &value)
    {
        const int field = next();
        value = form == FieldForm::Ref && !m_texts.has(field) ? -1 : readInt(m_texts.text(field));
    }
    void read(FieldForm, quint32 &value) { value = readUInt(m_texts.text(next())); }
    void read(FieldForm, qint8 &value) { value = readInt8(m_texts.text(next())); }
    void read(FieldForm, quint8 &value) { value = readUInt8(m_texts.text(next())); }
    void read(FieldForm, bool &value) { value = readInt(m_texts.text(next())) != 0; }
    void read(FieldForm, qint64 &value) { value = readInt64(m_texts.text(next())); }
    void read(FieldForm form, double &value)
    {
        const QString &text = m_texts.text(next());
        value = form == FieldForm::Single ? readSingle(text) : readDouble(text);
    }
    void read(FieldForm, QList<int> &value) { value = readSubscribers(m_texts.text(next())); }
    // An absent, empty or broken filter text leaves the default.
    void read(FieldForm, LogFilterDef &value)
    {
        const int field = next();
        if (m_texts.has(field) && m_filters)
            m_filters->read(m_texts.text(field), &value);
    }

private:
    int next() { return m_field++; }

    const FieldTexts &m_texts;
    LogFilterMemo *m_filters;
    int m_field = 0;
};

#define TV_READ_FIELD(member, element, form) reader.read(FieldForm::form, record->member);

pKanalDef_t *channelFromFields(const FieldTexts &f)
{
    auto *record = new pKanalDef_t;
    FieldReader reader(f);
    TV_CHANNEL_FIELDS(TV_READ_FIELD)
    return record;
}

pEtiketDef_t *tagFromFields(const FieldTexts &f, LogFilterMemo &filters)
{
    auto *record = new pEtiketDef_t;
    FieldReader reader(f, &filters);
    TV_TAG_FIELDS(TV_READ_FIELD)
    return record;
}

pAlarmItem_t *alarmFromFields(const FieldTexts &f)
{
    auto *record = new pAlarmItem_t;
    FieldReader reader(f);
    TV_ALARM_FIELDS(TV_READ_FIELD)
    return record;
}

#undef TV_READ_FIELD

} // namespace
