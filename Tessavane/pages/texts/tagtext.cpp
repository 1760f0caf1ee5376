#include "tagtext.h"

#include "expressionscript.h"
#include "printfformat.h"

#include "QorvexApi/user/tagvaluecodec.h"
#include "core/comm.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcTagText, "tessavane.pages.tagtext")

const QRegularExpression &placeholderPattern()
{
    static const QRegularExpression re(QStringLiteral("\\$\\{([0-9.,%eEfFdDaA]+)\\}"));
    return re;
}

const QRegularExpression &expressionPattern()
{
    static const QRegularExpression re(QStringLiteral("\\#\\{([^}]+)\\}"));
    return re;
}

int readId(const QString &text)
{
    bool ok = false;
    const int id = text.toInt(&ok, 10);
    return ok ? id : 0;
}

double readNumber(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

using Piece = TagText::Piece;

QString replacementFor(const QString &inner, const TagText::ValueSource &valueOf)
{
    const int comma = inner.indexOf(QLatin1Char(','));
    if (comma < 0)
        return valueOf(readId(inner));
    const int id = readId(inner.left(comma));
    const QString valueText = valueOf(id);
    const QString format = inner.mid(comma + 1);
    double value = readNumber(valueText);
    if (std::isnan(value)) {
        // A tag the project does not define has no number, not even 0: its
        // read-code text shows, as it does without a format.
        if (TagText::isUndefinedTag(id))
            return valueText;
        value = 0; // read-code texts of defined tags count as 0
    }
    const QString formatted = PrintfFormat::apply(format, value, PrintfFormat::Placeholder);
    return formatted.isNull() ? valueText : formatted;
}

// Replaces every occurrence of what by with in text, keeping the pieces'
// positions in step; returns the new pieces' records.
void replaceAll(QString &text, QList<Piece> &pieces, const QString &what, const QString &with)
{
    int from = 0;
    while ((from = text.indexOf(what, from)) >= 0) {
        const int delta = with.size() - what.size();
        text.replace(from, what.size(), with);
        for (Piece &p : pieces) {
            if (p.position >= from + what.size())
                p.position += delta;
        }
        pieces.append({from, with.size(), with});
        from += with.size();
    }
}

// The expression's source with every tag value inside it as an operand
// reference, never as script text.
QString scriptSource(const QString &result, int start, int length, const QList<Piece> &pieces,
                     QList<double> *operands)
{
    QString source;
    int at = start;
    QList<Piece> inside;
    for (const Piece &p : pieces) {
        if (p.length > 0 && p.position >= start && p.position + p.length <= start + length)
            inside.append(p);
    }
    std::sort(inside.begin(), inside.end(),
              [](const Piece &a, const Piece &b) { return a.position < b.position; });
    for (const Piece &p : qAsConst(inside)) {
        if (p.position < at)
            continue;
        source += result.midRef(at, p.position - at);
        source += QStringLiteral(" %1[%2] ").arg(ExpressionScript::operandArrayName()).arg(operands->size());
        operands->append(readNumber(p.text));
        at = p.position + p.length;
    }
    source += result.midRef(at, start + length - at);
    return source;
}

} // namespace

QString TagText::getTagValueString(int tagId)
{
    if (tagId < 0 || tagId > 63999)
        return QString();
    Comm *comm = Comm::instance();
    QVariant value;
    comm->bus_read_etiket_value(&value, static_cast<unsigned long>(tagId)); // keeps the tag polled
    const pEtiketItem_t *slot = comm->tagTable().peek(static_cast<unsigned long>(tagId));
    return slot ? stateText(*slot) : QString();
}

bool TagText::isUndefinedTag(int tagId)
{
    return tagId >= 0 && Comm::instance()->tagTable().isUndefined(static_cast<unsigned long>(tagId));
}

bool TagText::namesUndefinedTag(const QString &text)
{
    const QList<int> ids = tagIdsOf(text);
    return std::any_of(ids.cbegin(), ids.cend(), &TagText::isUndefinedTag);
}

QString TagText::stateText(const pEtiketItem_t &state)
{
    if (state.status == TagValueTable::NotAllowedStatus)
        return QCoreApplication::translate("TagText", "Not Allowed");
    if (state.status == TagValueTable::NoValueStatus)
        return QCoreApplication::translate("TagText", "Loading..");
    if (static_cast<qint32>(state.typeCode) < 0)
        return QCoreApplication::translate("TagText", "Disconnected");
    QVariant value;
    TagValueCodec::decode(&value, state.typeCode, state.rawValue);
    return TagValueTable::valueText(value);
}

QList<int> TagText::tagIdsOf(const QString &text)
{
    QList<int> ids;
    auto matches = placeholderPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QString inner = matches.next().captured(1);
        const int comma = inner.indexOf(QLatin1Char(','));
        ids.append(readId(comma < 0 ? inner : inner.left(comma)));
    }
    return ids;
}

QString TagText::getResultString(const QString &text)
{
    return expand(text, &TagText::getTagValueString);
}

QString TagText::expand(const QString &text, const ValueSource &valueOf)
{
    QList<Piece> pieces;
    const QString result = substitute(text, valueOf, &pieces);
    if (!result.contains(QLatin1String("#{")))
        return result;
    ExpressionScript script;
    return evaluateExpressions(result, pieces, &script);
}

QString TagText::substitute(const QString &text, const ValueSource &valueOf, QList<Piece> *pieces)
{
    QString result = text;
    auto matches = placeholderPattern().globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        const QString whole = match.captured(0);
        if (!result.contains(whole))
            continue; // replaced with an earlier match of the same text
        replaceAll(result, *pieces, whole, replacementFor(match.captured(1), valueOf));
    }
    return result;
}

QString TagText::evaluateExpressions(const QString &substituted, const QList<Piece> &pieces,
                                     ExpressionScript *script)
{
    QString result = substituted;
    // Found on the result as the placeholders left it and evaluated in turn,
    // as one program: what one assigns the later ones see. Each replaces all
    // its occurrences at once.
    QStringList wholes;
    QList<ExpressionScript::Expression> expressions;
    auto exprMatches = expressionPattern().globalMatch(result);
    while (exprMatches.hasNext()) {
        const auto match = exprMatches.next();
        ExpressionScript::Expression e;
        e.source = scriptSource(result, match.capturedStart(1), match.capturedLength(1), pieces, &e.operands);
        wholes << match.captured(0);
        expressions << e;
    }
    const QList<double> values = script->evaluate(expressions);
    const QStringList errors = script->errors();
    const QList<bool> pending = script->pending();
    for (int i = 0; i < wholes.size(); ++i) {
        // No value yet, as a tag before its first value.
        if (pending.value(i)) {
            result.replace(wholes.at(i), QCoreApplication::translate("TagText", "Loading.."));
            continue;
        }
        if (!errors.value(i).isEmpty())
            qCWarning(lcTagText).noquote() << "Expression" << wholes.at(i) << "gives nan:" << errors.at(i);
        result.replace(wholes.at(i), QString::number(values.value(i), 'f', 2));
    }
    return result;
}

bool TagText::changesByItself(const QString &text)
{
    return text.contains(QLatin1String("#{")) &&
           (text.contains(QLatin1String("random")) || text.contains(QLatin1String("Date")));
}

TagTextExpander::TagTextExpander() = default;
TagTextExpander::~TagTextExpander() = default;

QString TagTextExpander::expand(const QString &text, const TagText::ValueSource &valueOf)
{
    QList<TagText::Piece> pieces;
    const QString substituted = TagText::substitute(text, valueOf, &pieces);
    if (!substituted.contains(QLatin1String("#{")))
        return substituted;
    // The same text with the same values gives the same numbers: the values
    // are part of the key one by one, as "${1}${2}" joins "1","23" and "12","3"
    // alike. Only what changes by itself (Math.random, Date) would differ, and
    // is evaluated every time.
    QString key = text + QChar(0x1e) + substituted;
    for (const TagText::Piece &p : qAsConst(pieces))
        key += QChar(0x1f) + p.text;
    if (m_hasResult && !TagText::changesByItself(text) && key == m_lastKey)
        return m_lastResult;
    if (!m_script)
        m_script = std::make_unique<ExpressionScript>();
    const QString result = TagText::evaluateExpressions(substituted, pieces, m_script.get());
    ++m_runs;
    // Until the worker answers, the text keeps what it showed, and runs again
    // on its next refresh.
    m_waitsForWorker = m_script->anyPending();
    if (m_waitsForWorker)
        return m_hasResult ? m_lastResult : result;
    m_lastResult = result;
    m_lastKey = key;
    m_hasResult = true;
    return m_lastResult;
}
