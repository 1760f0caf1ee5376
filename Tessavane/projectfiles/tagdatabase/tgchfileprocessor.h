#pragma once

#include "projectfiles/tagdatabase/filedatatree.h"

#include <QObject>
#include <QString>

#include <atomic>

class QByteArray;
class QIODevice;
class QDomElement;
class QAbstractItemModel;
struct OpenedFile;

// Reads and writes the project's channel, tag and alarm definitions file (XML)
// and imports tags from a semicolon-separated text table. Every operation is
// static and keeps no state; results are heap records owned by the caller.
//
// Writing a definitions file from code (for example a demo project):
//
//     FileDataTree tree;
//     auto *channel = new pKanalDef_t;   // constructor defaults, then set what matters
//     channel->Name = "Line 1";
//     channel->Id = 1;
//     tree.channels.append(channel);
//     auto *tag = new pEtiketDef_t;
//     tag->Name = "Pump1";
//     tag->Id = 100;
//     tag->Kanal_Id = 1;
//     tree.tags.append(tag);
//     auto *alarm = new pAlarmItem_t;
//     alarm->Id = 1;
//     alarm->alarm_name = "Pump1 high";
//     alarm->tagID = 100;
//     tree.alarms.append(alarm);
//     bool ok = TgchFileProcessor::writeToFile(&tree, path);   // the tree deletes the records
//
// The file is replaced atomically; false means nothing was written.
class TgchFileProcessor : public QObject
{
    Q_OBJECT
public:
    explicit TgchFileProcessor(QObject *parent = nullptr);

    // Null when the file cannot be opened for reading.
    static FileDataTree *loadFileData(const QString &path);
    // Never null. The channel list always starts with the "None" pseudo-channel;
    // a document that does not parse gives only that channel (the parser's error
    // and its position are logged as a warning).
    static FileDataTree *loadFileData(const QByteArray &data);
    // The same, saying why a document does not parse: error is empty when it
    // did, else the parser's message with line and column. progress, when
    // given, follows the characters read, so another thread can show how far
    // the reading has come.
    static FileDataTree *loadFileData(const QByteArray &data, QString *error, std::atomic<qint64> *progress);
    // The same, streamed from an open device (a file is read in pieces, never
    // held whole); progress follows the characters read.
    static FileDataTree *loadFileData(QIODevice *device, QString *error, std::atomic<qint64> *progress);

    static pKanalDef_t *channelDataFromXML(QDomElement *element);
    static pEtiketDef_t *tagDataFromXml(QDomElement *element);
    static pAlarmItem_t *alarmDataFromXml(QDomElement *element);

    // Records writer: channels, tags and alarms under the root "CTDefinitions".
    // True once the whole file was written and committed.
    static bool writeToFile(FileDataTree *tree, QString path);
    // Model writer: the top-level rows of the channel model and the rows of the
    // flat tag model (no alarms). A missing cell is written as empty text.
    static bool writeToFile(QAbstractItemModel *channelModel, QAbstractItemModel *tagModel, QString path);
    // Document writer: the model writer on the document's models and path.
    static bool writeToFile(OpenedFile *file);

    // Tags from lines of four ";"-separated fields (unused; address; name;
    // type). Null when the file cannot be opened. With alternateTypes the WORD,
    // FLOAT and LONG words map to the alternate byte-order type codes.
    static FileDataTree *loadTagsFromCSV(const QString &path, bool alternateTypes);
};
