#pragma once

#include "QorvexApi/user/petiketitem.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class ExpressionScript;

// Tag placeholders of page texts: "${id}" or "${id,format}" become the tag's
// value text, then each "#{expression}" becomes its computed value with two
// decimals. Stateless; every caller gets the same results.
class TagText
{
public:
    // The value text of one tag, the text of its read code, or an empty text
    // for an id outside 0..63999. Reading keeps the tag polled.
    static QString getTagValueString(int tagId);
    // Whether the id lies in the tag range but the loaded project does not
    // define it (say a page of an earlier project version names it): such a
    // tag never gets a value, so no number may stand in for one.
    static bool isUndefinedTag(int tagId);
    // Whether a placeholder of the text names such a tag.
    static bool namesUndefinedTag(const QString &text);
    // The same text for a tag state as the server reports it.
    static QString stateText(const pEtiketItem_t &state);
    // The text with its placeholders and expressions expanded.
    static QString getResultString(const QString &text);

    // The ids of the tags the text's placeholders read, in order (repeats kept).
    static QList<int> tagIdsOf(const QString &text);
    // Whether an expression of the text reads what changes by itself (random
    // numbers, the clock): such a text changes on every expansion, whatever
    // its values do.
    static bool changesByItself(const QString &text);

    // The same expansion over any source of value texts (tests, tools).
    using ValueSource = std::function<QString(int tagId)>;
    static QString expand(const QString &text, const ValueSource &valueOf);

    // A value text put into the expanded text, and where it went.
    struct Piece
    {
        int position;
        int length;
        QString text;
    };
    // The placeholders replaced; the pieces say where the values went.
    static QString substitute(const QString &text, const ValueSource &valueOf, QList<Piece> *pieces);
    // The expressions of a substituted text evaluated in the given script,
    // in order (what one assigns the later ones see).
    static QString evaluateExpressions(const QString &substituted, const QList<Piece> &pieces,
                                       ExpressionScript *script);
};

// The expansion of one page text, refreshed again and again: what its
// expressions assign is its own and lives for one refresh, and the
// expressions run only when a value in them has changed.
class TagTextExpander
{
public:
    TagTextExpander();
    ~TagTextExpander();
    TagTextExpander(const TagTextExpander &) = delete;
    TagTextExpander &operator=(const TagTextExpander &) = delete;

    QString expand(const QString &text, const TagText::ValueSource &valueOf = &TagText::getTagValueString);
    // Expressions evaluated so far (each refresh with changed values counts once).
    int evaluationRuns() const { return m_runs; }
    // Whether the last expansion waits for the expression worker: the text
    // is expanded again on its next refresh, its values changed or not.
    bool waitsForWorker() const { return m_waitsForWorker; }

private:
    std::unique_ptr<ExpressionScript> m_script;
    QString m_lastKey;
    QString m_lastResult;
    bool m_hasResult = false;
    bool m_waitsForWorker = false;
    int m_runs = 0;
};
