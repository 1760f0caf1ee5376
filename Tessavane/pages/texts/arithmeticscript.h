#pragma once

#include <QJSValue>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QJSEngine;

// Evaluates the "#{...}" expressions of page texts. Page files come from the
// server, so an expression is held to arithmetic: numbers, operators,
// parentheses, variables of its own and Math; no strings, objects, loops or
// functions, and every evaluation is bounded in time (one watchdog thread
// serves every script object). What one expression assigns (a variable, a
// member of Math) the later ones of the same script object see until
// resetVariables(), and no other script object does. The script objects of a
// thread share one engine; whatever a source does, it changes nothing that
// outlives its script object's variables: the engine's built-ins and global
// object are frozen when it is made, and each script object evaluates in a
// scope of its own that takes every assignment, and holds its own copy of
// Math once an expression may assign to one of its members.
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

    // Forgets what the expressions assigned and lets the engine's values go,
    // so a script object used again starts as a new one would.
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

    QString m_error;
    QJSValue m_scope;                  // what the expressions assigned, in the engine
    QPointer<QJSEngine> m_scopeEngine; // the engine the scope belongs to
    int m_timeLimitMs = DefaultTimeLimitMs;
};
