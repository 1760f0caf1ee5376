#include "expressionengine.h"

#include "evaluationwatch.h"

#include <QCoreApplication>
#include <QStringList>

#include <limits>

namespace {

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool isIdentPart(QChar c)
{
    return isIdentStart(c) || c.isDigit();
}

// Called once on a new engine, before any source: freezes every built-in
// object the engine has, the global object included, and the runner,
// so that no source can change what a later one finds, whatever it reaches
// (Math, the number helpers, the prototypes, the constructors and through
// them the global object).
const char *const FreezeBuiltIns = R"JS(
(function (global, runner) {
    "use strict";
    var seen = new Set();
    var pending = [global, runner];
    var add = function (v) {
        if ((typeof v === "object" && v !== null) || typeof v === "function")
            pending.push(v);
    };
    // Built-ins that no global name leads to.
    ["return function* () {}", "return [][Symbol.iterator]()", "return ''[Symbol.iterator]()",
     "return new Map()[Symbol.iterator]()", "return new Set()[Symbol.iterator]()",
     "return /a/[Symbol.matchAll]('a')", "return (function () { return arguments; })()",
     "return (function () { 'use strict'; return arguments; })()", "return async function () {}",
     "return Promise.resolve()"].forEach(function (text) {
        try {
            add(Function(text)());
        } catch (e) {
        }
    });
    while (pending.length) {
        var o = pending.pop();
        if (seen.has(o))
            continue;
        seen.add(o);
        Reflect.ownKeys(o).forEach(function (key) {
            var d = Reflect.getOwnPropertyDescriptor(o, key);
            if (!d)
                return;
            if ("value" in d) {
                add(d.value);
            } else {
                add(d.get);
                add(d.set);
            }
        });
        add(Reflect.getPrototypeOf(o));
        Object.freeze(o);
    }
    return Object.isFrozen(global) && Object.isFrozen(runner);
})
)JS";

// Made once on a new engine, before it is frozen: the runner of sources.
// The scope of a text is a proxy that takes every name the source looks up,
// so whatever the source assigns, however it is written, lands in the
// scope's own object and nowhere else: not in the global object, not among
// the runner's own names, which no source can read. A name the scope does
// not hold reads the global of that name or fails as in a fresh engine. Only
// the eval the runner calls, the operands and the globals no assignment
// changes are passed through. The source text itself reaches the eval
// through a name that answers once, before the source runs.
// A scope gets its own copy of a built-in object (Math) when its source may
// assign to one of its members, made from the built-in as it stood before it
// was frozen: what was writable is, what was read-only stays so. The number
// comes back as a number, a failure as its text, both made while the time
// bound holds.
const char *const ScopedRunner = R"JS(
(function (global) {
    var hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
    var reflectGet = Reflect.get;
    var apply = Reflect.apply;
    var ownKeys = Reflect.ownKeys;
    var descriptorOf = Reflect.getOwnPropertyDescriptor;
    var prototypeOf = Reflect.getPrototypeOf;
    var create = Object.create;
    var freeze = Object.freeze;
    var text = String;
    var NotDefined = ReferenceError;
    var ScopeProxy = Proxy;
    var evalFunction = global.eval;
    var passed = create(null);
    ["NaN", "Infinity", "undefined", "eval", "__tagOperands"].forEach(function (name) {
        passed[name] = true;
    });
    freeze(passed);
    var pending = null;

    var pristine = create(null);
    ownKeys(global).forEach(function (name) {
        var d = descriptorOf(global, name);
        var v = d && d.value;
        if (typeof v !== "object" || v === null || v === global)
            return;
        var descriptors = create(null);
        ownKeys(v).forEach(function (key) {
            descriptors[key] = freeze(descriptorOf(v, key));
        });
        pristine[name] = freeze({prototype: prototypeOf(v), descriptors: freeze(descriptors)});
    });
    freeze(pristine);

    var handler = freeze({
        has: function (target, name) {
            return typeof name === "string" && passed[name] !== true;
        },
        get: function (target, name, receiver) {
            if (typeof name !== "string")
                return undefined;
            if (name === "__tagSource" && pending !== null) {
                var source = pending;
                pending = null;
                return source;
            }
            if (hasOwn(target, name))
                return reflectGet(target, name, receiver);
            if (name in global)
                return global[name];
            throw new NotDefined(name + " is not defined");
        }
    });

    var newScope = function () {
        return new ScopeProxy(create(null), handler);
    };
    var copyBuiltIns = function (scope, names) {
        for (var i = 0; i < names.length; ++i) {
            var name = names[i];
            if (hasOwn(pristine, name) && descriptorOf(scope, name) === undefined)
                scope[name] = create(pristine[name].prototype, pristine[name].descriptors);
        }
    };
    // Declarations of the source land in this function, which does nothing
    // after the source but turn its value into a number; its "this" is the
    // scope, as a fresh engine's is its global object.
    var evaluate = function (scope, eval, __tagOperands) {
        with (scope) {
            return +eval(__tagSource);
        }
    };
    var run = function (scope, source, operands, copies) {
        try {
            if (copies)
                copyBuiltIns(scope, copies);
            pending = source;
            return apply(evaluate, scope, [scope, evalFunction, operands]);
        } catch (e) {
            return text(e);
        } finally {
            pending = null;
        }
    };
    return freeze({newScope: newScope, run: run});
})
)JS";

// The source with each comment made one space.
QString withoutComments(const QString &s)
{
    QString clean;
    clean.reserve(s.size());
    const int n = s.size();
    int i = 0;
    while (i < n) {
        if (s.at(i) == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('/')) {
            while (i < n && s.at(i) != QLatin1Char('\n') && s.at(i) != QLatin1Char('\r') &&
                   s.at(i) != QChar(0x2028) && s.at(i) != QChar(0x2029))
                ++i;
            clean += QLatin1Char(' ');
        } else if (s.at(i) == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            clean += QLatin1Char(' ');
        } else {
            clean += s.at(i++);
        }
    }
    return clean;
}

// Whether an assignment operator, "++" or "--" starts at i.
bool assignsAt(const QString &s, int i)
{
    const auto at = [&s](int k) {
        return k < s.size() ? s.at(k) : QChar();
    };
    const QChar c = at(i);
    const QChar c1 = at(i + 1);
    const QChar c2 = at(i + 2);
    if (c == QLatin1Char('='))
        return c1 != QLatin1Char('=') && c1 != QLatin1Char('>');
    if (c.isNull())
        return false;
    if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && c1 == c)
        return true;
    if (QStringLiteral("+-*/%&|^").contains(c) && c1 == QLatin1Char('='))
        return true;
    if (QStringLiteral("*&|?<>").contains(c) && c1 == c && c2 == QLatin1Char('='))
        return true;
    return c == QLatin1Char('>') && c1 == c && c2 == c && at(i + 3) == QLatin1Char('=');
}

} // namespace

// A member assigned (a comment anywhere between): the later expressions of a
// text see such a change, so the text's scope takes its own copy of the built-in.
QStringList ExpressionEngine::memberOwners(const QString &source)
{
    QStringList names;
    const QString s = withoutComments(source);
    const int n = s.size();
    const auto skipSpace = [&s, n](int i) {
        while (i < n && s.at(i).isSpace())
            ++i;
        return i;
    };
    int i = 0;
    while (i < n) {
        if (!isIdentStart(s.at(i)) ||
            (i > 0 && (isIdentPart(s.at(i - 1)) || s.at(i - 1) == QLatin1Char('.')))) {
            ++i;
            continue;
        }
        int end = i;
        while (end < n && isIdentPart(s.at(end)))
            ++end;
        const QString name = s.mid(i, end - i);
        const int start = i;
        i = end;
        int member = skipSpace(end);
        if (member >= n || s.at(member) != QLatin1Char('.'))
            continue;
        member = skipSpace(member + 1);
        if (member >= n || !isIdentStart(s.at(member)))
            continue;
        int after = member;
        while (after < n && isIdentPart(s.at(after)))
            ++after;
        while (after < n && (s.at(after).isSpace() || s.at(after) == QLatin1Char(')')))
            ++after;
        int before = start - 1;
        while (before >= 0 && (s.at(before).isSpace() || s.at(before) == QLatin1Char('(')))
            --before;
        const bool prefixed = before >= 1 &&
                              (s.at(before) == QLatin1Char('+') || s.at(before) == QLatin1Char('-')) &&
                              s.at(before - 1) == s.at(before);
        if ((assignsAt(s, after) || prefixed) && !names.contains(name))
            names << name;
    }
    return names;
}

ExpressionEngine::ExpressionEngine()
{
    const QJSValue runner = evaluate(QString::fromLatin1(ScopedRunner)).call({globalObject()});
    m_newScope = runner.property(QStringLiteral("newScope"));
    m_run = runner.property(QStringLiteral("run"));
    const QJSValue frozen = evaluate(QString::fromLatin1(FreezeBuiltIns)).call({globalObject(), runner});
    if (!(frozen.isBool() && frozen.toBool()) || !isReady()) {
        m_preparationError = frozen.toString();
        m_run = QJSValue();
        m_newScope = QJSValue();
    }
}

void ExpressionEngine::evaluateText(const QList<ExpressionWire::Input> &inputs, int timeLimitMs,
                                    const QList<int> &passedOver, EvaluationWatch &watch,
                                    const std::function<void(const ExpressionWire::Output &)> &answer)
{
    const QJSValue scope = isReady() ? m_newScope.call() : QJSValue();
    watch.beginText();
    for (int k = 0; k < inputs.size(); ++k) {
        const ExpressionWire::Input &input = inputs.at(k);
        ExpressionWire::Output output;
        output.value = std::numeric_limits<double>::quiet_NaN();
        if (scope.isUndefined() || passedOver.contains(k)) {
            output.error = scope.isUndefined() ? QStringLiteral("the script engine is not available")
                                               : QStringLiteral("passed over");
            answer(output);
            continue;
        }
        QJSValue operands = newArray(uint(input.operands.size()));
        for (int i = 0; i < input.operands.size(); ++i)
            operands.setProperty(quint32(i), input.operands.at(i));
        const QStringList owners = memberOwners(input.source);
        QJSValue copies;
        if (!owners.isEmpty()) {
            copies = newArray(uint(owners.size()));
            for (int i = 0; i < owners.size(); ++i)
                copies.setProperty(quint32(i), owners.at(i));
        }
        setInterrupted(false);
        watch.arm(timeLimitMs);
        const QJSValue result = m_run.call({scope, input.source, operands, copies});
        const bool interrupted = watch.disarm();
        setInterrupted(false);
        // Only a number or a text is read: reading anything else could run
        // script again, past the time bound.
        if (interrupted)
            output.error = QStringLiteral("stopped after %1 ms").arg(timeLimitMs);
        else if (result.isNumber())
            output.value = result.toNumber();
        else if (result.isString())
            output.error = result.toString();
        if (!interrupted && !result.isNumber() && output.error.isEmpty())
            output.error = QStringLiteral("the script failed");
        answer(output);
    }
    // What a text left to run later (a promise's reactions) would change
    // nothing it showed: it is dropped, not left to pile up.
    QCoreApplication::removePostedEvents(nullptr);
}
