#pragma once

#include "worker/expressionwire.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Evaluates the "#{...}" expressions of one page text as the script engine
// runs them, each text as in an engine of its own: what one expression assigns
// or declares the later ones of the same call see, and nothing outlives the
// call or reaches another text. Sums and products of numbers and tag values
// (most page expressions) are computed here, as the engine computes them;
// everything else runs in the expression worker (expressionworker.h), bounded
// in time (each expression) and memory.
class ExpressionScript
{
public:
    static constexpr int DefaultTimeLimitMs = 200;
    using Expression = ExpressionWire::Input;

    // Name of the array that holds the numeric operands of one expression.
    static QString operandArrayName() { return QStringLiteral("__tagOperands"); }

    // The numbers the expressions compute, in order; NaN for one that fails,
    // gives no number or runs out of time or memory (errors() tells why).
    QList<double> evaluate(const QList<Expression> &expressions);
    // One expression alone.
    double evaluate(const QString &source, const QList<double> &operands = {});

    // Per expression of the last call, empty for one that gave its number.
    QStringList errors() const { return m_errors; }
    // Per expression of the last call, whether it waits for the worker (one
    // starts): it has no value yet, and the text shows what it showed before.
    QList<bool> pending() const { return m_pending; }
    bool anyPending() const { return m_pending.contains(true); }
    // The first of them, empty when every expression gave its number.
    QString errorString() const;
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }

private:
    QStringList m_errors;
    QList<bool> m_pending;
    bool m_findCulprit = false;
    int m_timeLimitMs = DefaultTimeLimitMs;
    // Expressions of this text that ended a worker, by their source and
    // operands, with why: passed over until their operands change.
    QHash<QString, QString> m_endedWorker;
};
