#pragma once

#include <QList>
#include <QString>

#include <functional>

// Tag placeholders of page texts: "${id}" or "${id,format}" become the tag's
// value text, then each "#{expression}" becomes its computed value with two
// decimals. Stateless; every caller gets the same results.
class TagText
{
public:
    // The value text of one tag, the text of its read code, or an empty text
    // for an id outside 0..63999. Reading keeps the tag polled.
    static QString getTagValueString(int tagId);
    // The text with its placeholders and expressions expanded.
    static QString getResultString(const QString &text);

    // The ids of the tags the text's placeholders read, in order (repeats kept).
    static QList<int> tagIdsOf(const QString &text);

    // The same expansion over any source of value texts (tests, tools).
    using ValueSource = std::function<QString(int tagId)>;
    static QString expand(const QString &text, const ValueSource &valueOf);
};
