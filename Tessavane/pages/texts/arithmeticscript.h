#pragma once

#include <QHash>
#include <QJSValue>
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
// by the later ones of the same script object until resetVariables(), and by
// no other script object. The script objects of a thread share one engine;
// whatever a source does, it changes nothing that outlives its evaluation:
// the engine's built-ins and global object are frozen when it is made, and
// each evaluation runs in a scope of its own that holds the script's
// variables (assigning to a built-in's name makes a variable of that name).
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
    // Runs the source without the arithmetic check; the time bound and the
    // keeping apart hold.
    double evaluateUnchecked(const QString &source, const QList<double> &operands = {});

    // Forgets the variables the expressions assigned, so a script object
    // used again starts as a new one would.
    void resetVariables();

    QString errorString() const { return m_error; }
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }

    // Engines made so far by all script objects of the program.
    static int enginesCreated();
    // Frees the calling thread's shared engine and all it holds (the next
    // evaluation makes a new one); for callers that must end with nothing
    // kept, such as a leak check after every input.
    static void releaseEngine();

private:
    // The engine shared by the script objects of the calling thread.
    static QJSEngine *engineForThisThread();
    // The scope of one evaluation: this script's variables, the names the
    // source assigns and the operands.
    QJSValue scopeFor(QJSEngine *engine, const QString &source, const QList<double> &operands) const;
    // Keeps what the evaluation left in its scope as this script's variables.
    void keepVariables(const QJSValue &scope);

    QString m_error;
    QSet<QString> m_userNames;            // names the expressions used
    QHash<QString, QJSValue> m_variables; // what they assigned
    int m_timeLimitMs = DefaultTimeLimitMs;
};
