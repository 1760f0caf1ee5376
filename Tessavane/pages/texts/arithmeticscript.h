#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class QJSEngine;

// Evaluates the "#{...}" expressions of page texts. Page files come from the
// server, so an expression is held to arithmetic: numbers, operators,
// parentheses, variables of its own and Math; no strings, objects, loops or
// functions, and every evaluation is bounded in time (one watchdog thread
// serves every script object). Variables assigned by one expression are seen
// by the later ones of the same script object until resetVariables().
class ArithmeticScript
{
public:
    static constexpr int DefaultTimeLimitMs = 200;

    ArithmeticScript();
    ~ArithmeticScript();
    ArithmeticScript(const ArithmeticScript &) = delete;
    ArithmeticScript &operator=(const ArithmeticScript &) = delete;

    // Name of the array that holds the numeric operands of one evaluation.
    static QString operandArrayName() { return QStringLiteral("__tagOperands"); }

    // Empty when the source keeps to arithmetic, else why it does not.
    // Operand references (operandArrayName() followed by "[n]") are allowed.
    static QString checkSource(const QString &source);

    // The number the source computes; NaN (and errorString() set) when it is
    // refused, fails, gives no number or runs out of time.
    double evaluate(const QString &source, const QList<double> &operands = {});
    // Runs the source without the arithmetic check; the time bound holds.
    double evaluateUnchecked(const QString &source, const QList<double> &operands = {});

    // Forgets the variables the expressions assigned, so a script object
    // used again starts as a new one would.
    void resetVariables();

    QString errorString() const { return m_error; }
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }

private:
    std::unique_ptr<QJSEngine> m_engine;
    QString m_error;
    QSet<QString> m_userNames; // variables the expressions assigned
    int m_timeLimitMs = DefaultTimeLimitMs;
};
