#pragma once

#include "expressionwire.h"

#include <QJSEngine>
#include <QJSValue>
#include <QList>

#include <functional>

class EvaluationWatch;

// The script engine in which the worker evaluates the expressions of page
// texts, one text at a time, each text as if in an engine of its own: what an
// expression assigns or declares the later expressions of its text see, and
// nothing else does. The engine's built-in objects and its global object are
// frozen when it is made; each text runs in a scope of its own that takes
// every assignment, and holds its own copy of a built-in object (Math) whose
// members one of its expressions assigns to. Every expression is bounded by
// the watch.
class ExpressionEngine : public QJSEngine
{
public:
    ExpressionEngine();

    bool isReady() const { return m_run.isCallable() && m_newScope.isCallable(); }
    QString preparationError() const { return m_preparationError; }

    // Evaluates the expressions of one text in order, handing each value
    // (NaN and why for one that fails, gives no number or runs out of time)
    // to the answer as soon as it is known; those passed over are not run.
    void evaluateText(const QList<ExpressionWire::Input> &inputs, int timeLimitMs,
                      const QList<int> &passedOver, EvaluationWatch &watch,
                      const std::function<void(const ExpressionWire::Output &)> &answer);

    // The names whose members the source assigns to ("Math.k = 1", "(Math.k)++", "--Math.k").
    static QStringList memberOwners(const QString &source);

private:
    QJSValue m_newScope;
    QJSValue m_run;
    QString m_preparationError;
};
