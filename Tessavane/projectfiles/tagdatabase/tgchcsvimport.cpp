// Tags from a semicolon-separated text table.
#include "tgchfileprocessor.h"

#include <QFile>

namespace {

struct TypeWord
{
    const char *word;
    qint32 type;
    qint32 alternateType; // the same kind in the other byte order
    quint32 size;
};

// Tested in this order: FLOAT before LONG, so "LONG FLOAT" is a float.
const TypeWord typeWords[] = {
    {"LOGIC", 16, 16, 1},
    {"WORD", 1, 9, 2},
    {"FLOAT", 6, 14, 4},
    {"LONG", 3, 11, 4},
};

// Takes the first table word found anywhere in the field, matching case. With none found, type and
// size keep the values the record already had. "LONG FLOAT" with alternateTypes set gives type 14,
// size 4.
void applyTypeWord(pEtiketDef_t &tag, QString typeField, bool alternateTypes)
{
    typeField.remove(QLatin1Char(' '));
    for (const TypeWord &entry : typeWords) {
        if (typeField.contains(QLatin1String(entry.word))) {
            // For LOGIC both codes are 16, so the flag changes nothing there.
            tag.VariableType = alternateTypes ? entry.alternateType : entry.type;
            tag.VariableSize = entry.size;
            return;
        }
    }
}

} // namespace

// An empty file still gives a tree, with no tags added; null means only that opening failed.
FileDataTree *TgchFileProcessor::loadTagsFromCSV(const QString &path, bool alternateTypes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QString content = QString::fromUtf8(file.readAll());
    file.close();

    auto *tree = new FileDataTree;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char(';'));
        // A blank line, such as the one after a final newline, splits into one field and is
        // dropped here.
        if (fields.size() != 4)
            continue;
        auto *tag = new pEtiketDef_t;
        // With CRLF line ends the carriage return stays on this last field, where the substring
        // match tolerates it.
        applyTypeWord(*tag, fields.at(3), alternateTypes);
        tag->Name = fields.at(2);
        tag->VariableAddress = fields.at(1);
        tag->PollFrequency = 3;
        tree->tags.append(tag);
    }
    return tree;
}
