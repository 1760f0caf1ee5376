/*
 * Computes the numbers of one text's expressions, avoiding the script worker where it can. A small
 * recursive-descent evaluator tries each source first; what it turns down holds NaN for the moment
 * and goes to this thread's worker in one batch, whose answers are then put back at their places.
 * Values, errors and pending flags run parallel to the input. The culprit search and the
 * expressions that ended a worker are remembered between calls, so a text should keep its
 * ExpressionScript from one refresh to the next.
 */
#include "expressionscript.h"

#include "expressionworker.h"

#include <cmath>
#include <limits>

namespace {

// Narrower than QChar::isDigit(), which also accepts the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool isIdentPart(QChar c)
{
    return isIdentStart(c) || c.isDigit();
}

// Index after the number literal starting at i, or -1 when letters or a
// second "." follow it (as in "1..toString"): no plain number then.
int skipNumber(const QString &s, int i)
{
    // The caller must pass an i inside the string, as s.at(i) is read at once. From 0, "2.5e-3"
    // gives 6, while "1e", "0x" and "3px" give -1.
    const int n = s.size();
    if (s.at(i) == QLatin1Char('0') && i + 1 < n &&
        (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X'))) {
        i += 2;
        const int start = i;
        while (i < n && (isAsciiDigit(s.at(i)) || QStringLiteral("abcdefABCDEF").contains(s.at(i))))
            ++i;
        if (i == start)
            return -1;
    } else {
        while (i < n && isAsciiDigit(s.at(i)))
            ++i;
        if (i < n && s.at(i) == QLatin1Char('.')) {
            ++i;
            while (i < n && isAsciiDigit(s.at(i)))
                ++i;
        }
        if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
            ++i;
            if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
                ++i;
            const int start = i;
            while (i < n && isAsciiDigit(s.at(i)))
                ++i;
            if (i == start)
                return -1;
        }
    }
    if (i < n && (isIdentPart(s.at(i)) || s.at(i) == QLatin1Char('.')))
        return -1;
    return i;
}

// Evaluates a source made only of decimal numbers, operand references, the
// operators + - * / %, unary signs and parentheses the way the script engine
// does (the same double arithmetic), without the engine: most page
// expressions are such sums and products of tag values, evaluated on every
// pass. Anything else (names, other literal forms, other operators, "++" or
// "--", a syntax error) is left to the engine, and so is any zero result or
// divisor: the engine computes whole numbers as integers, whose zero has no
// sign, so only it knows whether its zero (or a quotient by it) is negative.
class PlainArithmetic
{
public:
    PlainArithmetic(const QString &source, const QList<double> &operands)
        : m_s(source)
        , m_operands(operands)
    {}

    // True only when the whole source was read and the result is not zero: "3 4" stops at the 4
    // and "2 - 2" is zero, so both are refused. After false, *value may hold a partial result and
    // must not be used.
    bool evaluate(double *value)
    {
        // Without this test "1++2" would be read here as 1 + (+2), which the engine does not
        // accept.
        if (m_s.contains(QLatin1String("++")) || m_s.contains(QLatin1String("--")))
            return false;
        if (!sum(value))
            return false;
        skipSpace();
        return m_i == m_s.size() && *value != 0;
    }

private:
    void skipSpace()
    {
        while (m_i < m_s.size()) {
            const ushort c = m_s.at(m_i).unicode();
            // Other kinds of white space are not skipped; they make the parse fail, which hands
            // the source to the engine.
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_i;
        }
    }

    bool take(char c)
    {
        skipSpace();
        if (m_i < m_s.size() && m_s.at(m_i) == QLatin1Char(c)) {
            ++m_i;
            return true;
        }
        return false;
    }

    bool sum(double *value)
    {
        if (!product(value))
            return false;
        // Works from left to right, as subtraction needs: "10 - 4 - 3" goes 10, 6, 3.
        for (;;) {
            const bool plus = take('+');
            if (!plus && !take('-'))
                return true;
            double right = 0;
            if (!product(&right))
                return false;
            *value = plus ? *value + right : *value - right;
        }
    }

    bool product(double *value)
    {
        if (!unary(value))
            return false;
        for (;;) {
            skipSpace();
            if (m_i >= m_s.size())
                return true;
            const QChar op = m_s.at(m_i);
            if (op != QLatin1Char('*') && op != QLatin1Char('/') && op != QLatin1Char('%'))
                return true;
            ++m_i;
            // Looks at the very next character, without skipping spaces, because only adjacent
            // characters form one operator.
            if (m_i < m_s.size() && (m_s.at(m_i) == QLatin1Char('*') || m_s.at(m_i) == QLatin1Char('=')))
                return false; // "**", "*=", "/=", "%=": the engine's
            double right = 0;
            // A zero factor may pass, unlike a zero divisor: the sign of a zero shows only in a
            // final result or a quotient by it, and both are refused. So "5 * 0 + 1" is still
            // computed here.
            if (!unary(&right) || (op != QLatin1Char('*') && right == 0))
                return false;
            // fmod() keeps the sign of the dividend, as the script's % does: -7 % 3 is -1.
            if (op == QLatin1Char('*'))
                *value *= right;
            else if (op == QLatin1Char('/'))
                *value /= right;
            else
                *value = std::fmod(*value, right);
        }
    }

    bool unary(double *value)
    {
        // Every sign and every parenthesis passes through here, so this bounds the whole recursion
        // and with it the stack: "((1))" reaches depth 3. The count is not restored on this exit,
        // which does no harm since the failure ends the entire evaluation.
        if (++m_depth > MaxDepth)
            return false;
        bool ok;
        if (take('-')) {
            ok = unary(value);
            *value = -*value;
        } else if (take('+')) {
            ok = unary(value);
        } else {
            ok = primary(value);
        }
        --m_depth;
        return ok;
    }

    bool primary(double *value)
    {
        skipSpace();
        if (take('(')) {
            if (!sum(value))
                return false;
            return take(')');
        }
        const QString operands = ExpressionScript::operandArrayName();
        // Only the exact form with digits between the brackets is read, such as
        // "__tagOperands[12]". A space inside, an index too large for int or one past the operands
        // is left to the engine.
        if (m_s.midRef(m_i, operands.size()) == operands) {
            int j = m_i + operands.size();
            if (j >= m_s.size() || m_s.at(j) != QLatin1Char('['))
                return false;
            const int digits = ++j;
            while (j < m_s.size() && isAsciiDigit(m_s.at(j)))
                ++j;
            if (j == digits || j >= m_s.size() || m_s.at(j) != QLatin1Char(']'))
                return false;
            bool ok = false;
            const int index = m_s.midRef(digits, j - digits).toInt(&ok);
            if (!ok || index >= m_operands.size())
                return false;
            *value = m_operands.at(index);
            m_i = j + 1;
            return true;
        }
        return number(value);
    }

    bool number(double *value)
    {
        const int start = m_i;
        if (start >= m_s.size())
            return false;
        const QChar first = m_s.at(start);
        const bool leadingDot = first == QLatin1Char('.');
        if (!isAsciiDigit(first) && !leadingDot)
            return false;
        // "0x1f" and "017" mean other things to the engine.
        if (first == QLatin1Char('0') && start + 1 < m_s.size() &&
            (m_s.at(start + 1).isLetterOrNumber() || m_s.at(start + 1) == QLatin1Char('_')))
            return false;
        const int end = skipNumber(m_s, start);
        // ".5" is a number, but a lone "." ends right after its start and is refused.
        if (end < 0 || (leadingDot && end == start + 1))
            return false;
        bool ok = false;
        *value = m_s.midRef(start, end - start).toDouble(&ok);
        m_i = end;
        return ok;
    }

    static constexpr int MaxDepth = 200;
    // References, not copies: the source and operands must outlive this object. The caller below
    // uses it within a single expression.
    const QString &m_s;
    const QList<double> &m_operands;
    int m_i = 0;
    int m_depth = 0;
};

} // namespace

QString ExpressionScript::errorString() const
{
    for (const QString &error : m_errors) {
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

double ExpressionScript::evaluate(const QString &source, const QList<double> &operands)
{
    return evaluate(QList<Expression>{{source, operands}}).value(0, std::numeric_limits<double>::quiet_NaN());
}

QList<double> ExpressionScript::evaluate(const QList<Expression> &expressions)
{
    QList<double> values;
    m_errors.clear();
    m_pending.clear();
    // Plain arithmetic names nothing and changes nothing: it is computed here,
    // and the rest go to the worker together, in their order.
    QList<Expression> scripted;
    // Maps the batch back to the input: for "2*3", "x=4", "x+1" the values start as 6, NaN, NaN
    // and this list is 1, 2, so the worker's first answer goes to values[1].
    QList<int> scriptedAt;
    for (int i = 0; i < expressions.size(); ++i) {
        double plain = 0;
        if (PlainArithmetic(expressions.at(i).source, expressions.at(i).operands).evaluate(&plain)) {
            values << plain;
        } else {
            values << std::numeric_limits<double>::quiet_NaN();
            scripted << expressions.at(i);
            scriptedAt << i;
        }
        m_errors << QString();
        m_pending << false;
    }
    // Returning here leaves the culprit search and the remembered expressions as they were.
    if (scripted.isEmpty())
        return values;
    // The separator keeps operands 1, 23 apart from 12, 3, and 17 digits tell any two different
    // doubles apart.
    const auto keyOf = [](const Expression &e) {
        QString key = e.source;
        for (double operand : e.operands)
            key += QChar(0x1f) + QString::number(operand, 'g', 17);
        return key;
    };
    ExpressionWorker::TextState state;
    state.findCulprit = m_findCulprit;
    // The worker counts positions within the batch, and these can shift between calls as an
    // expression becomes plain or stops being so. The memory is therefore kept by key and turned
    // into positions each time.
    for (int k = 0; k < scripted.size(); ++k) {
        const auto ended = m_endedWorker.constFind(keyOf(scripted.at(k)));
        if (ended != m_endedWorker.constEnd()) {
            state.passedOver << k;
            state.passedOverWhy << ended.value();
        }
    }
    // One flag for the whole batch: when it is set, every scripted expression is marked as
    // waiting, while the plain ones keep their values.
    bool pending = false;
    const QList<ExpressionWire::Output> outputs =
        ExpressionWorker::forThisThread()->evaluate(scripted, m_timeLimitMs, &state, &pending);
    m_findCulprit = state.findCulprit;
    // Rebuilt from what the worker hands back, which includes any culprit found just now. A key
    // that did not occur in this batch is dropped, so an expression whose operands change and
    // later return is tried again.
    m_endedWorker.clear();
    for (int i = 0; i < state.passedOver.size(); ++i)
        m_endedWorker.insert(keyOf(scripted.value(state.passedOver.at(i))), state.passedOverWhy.value(i));
    // Bounded by both lists: an expression without an answer keeps its NaN.
    for (int k = 0; k < scriptedAt.size() && k < outputs.size(); ++k) {
        values[scriptedAt.at(k)] = outputs.at(k).value;
        m_errors[scriptedAt.at(k)] = outputs.at(k).error;
        m_pending[scriptedAt.at(k)] = pending;
    }
    return values;
}
