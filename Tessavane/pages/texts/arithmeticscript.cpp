#include "arithmeticscript.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJSEngine>
#include <QJSValue>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const QSet<QString> &allowedGlobals()
{
    static const QSet<QString> names{QStringLiteral("Math"),     QStringLiteral("NaN"),
                                     QStringLiteral("Infinity"), QStringLiteral("isNaN"),
                                     QStringLiteral("isFinite"), QStringLiteral("undefined")};
    return names;
}

// Words of the language that could open loops, functions, objects or
// anything beyond a plain expression.
const QSet<QString> &reservedWords()
{
    static const QSet<QString> words{
        "break",     "case",      "catch",  "class",      "const",   "continue",   "debugger", "default",
        "delete",    "do",        "else",   "export",     "extends", "finally",    "for",      "function",
        "if",        "import",    "in",     "instanceof", "new",     "return",     "super",    "switch",
        "this",      "throw",     "try",    "typeof",     "var",     "void",       "while",    "with",
        "yield",     "let",       "static", "enum",       "await",   "implements", "package",  "protected",
        "interface", "private",   "public", "arguments",  "eval",    "async",      "of",       "get",
        "set",       "globalThis"};
    return words;
}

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

bool isIdentPartChar(QChar c);

// Index after the number literal starting at i, or -1 when letters or a
// second "." follow it (as in "1..toString"), which would reach methods.
int skipNumber(const QString &s, int i)
{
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
    if (i < n && (isIdentPartChar(s.at(i)) || s.at(i) == QLatin1Char('.')))
        return -1;
    return i;
}

bool isIdentPartChar(QChar c)
{
    return isIdentPart(c);
}

// One thread for the whole client that stops an evaluation running past its
// time limit by interrupting its engine. Evaluations run one at a time on the
// GUI thread, so arming and disarming cost a lock, never a new thread.
class EvaluationWatchdog
{
public:
    static EvaluationWatchdog &instance()
    {
        static EvaluationWatchdog watchdog;
        return watchdog;
    }

    void arm(QJSEngine *engine, int limitMs)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_engine = engine;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        m_fired = false;
        m_changed.notify_all();
    }

    // After this returns the engine is not touched any more.
    bool disarm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_engine = nullptr;
        m_changed.notify_all();
        return m_fired;
    }

    ~EvaluationWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_engine = nullptr;
            m_changed.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    EvaluationWatchdog() = default;

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (!m_engine) {
                m_changed.wait(lock);
                continue;
            }
            QJSEngine *armed = m_engine;
            const auto deadline = m_deadline;
            if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_engine == armed &&
                m_deadline == deadline) {
                m_fired = true;
                armed->setInterrupted(true);
                m_engine = nullptr;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QJSEngine *m_engine = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_fired = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

namespace {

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

    bool evaluate(double *value)
    {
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
            if (m_i < m_s.size() && (m_s.at(m_i) == QLatin1Char('*') || m_s.at(m_i) == QLatin1Char('=')))
                return false; // "**", "*=", "/=", "%=": the engine's
            double right = 0;
            if (!unary(&right) || (op != QLatin1Char('*') && right == 0))
                return false;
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
        const QString operands = ArithmeticScript::operandArrayName();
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
        if (end < 0 || (leadingDot && end == start + 1))
            return false;
        bool ok = false;
        *value = m_s.midRef(start, end - start).toDouble(&ok);
        m_i = end;
        return ok;
    }

    static constexpr int MaxDepth = 200;
    const QString &m_s;
    const QList<double> &m_operands;
    int m_i = 0;
    int m_depth = 0;
};

} // namespace

namespace {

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
     "return (function () { 'use strict'; return arguments; })()"].forEach(function (text) {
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

// The engine the expressions of one thread share, frozen when made.
class ExpressionEngine : public QJSEngine
{
public:
    explicit ExpressionEngine(QObject *parent)
        : QJSEngine(parent)
    {
        const QJSValue runner = evaluate(QString::fromLatin1(ScopedRunner)).call({globalObject()});
        m_newScope = runner.property(QStringLiteral("newScope"));
        m_run = runner.property(QStringLiteral("run"));
        const QJSValue frozen = evaluate(QString::fromLatin1(FreezeBuiltIns)).call({globalObject(), runner});
        if (!(frozen.isBool() && frozen.toBool()) || !m_run.isCallable() || !m_newScope.isCallable()) {
            qCritical().noquote() << "Page expressions: the script engine could not be prepared:"
                                  << frozen.toString();
            m_run = QJSValue();
            m_newScope = QJSValue();
        }
    }

    // A scope for the expressions of one text; nothing else sees it.
    QJSValue newScope() { return m_newScope.isCallable() ? m_newScope.call() : QJSValue(); }

    // The number the source gives in the scope, or what went wrong.
    QJSValue run(const QJSValue &scope, const QString &source, const QJSValue &operands,
                 const QJSValue &copies)
    {
        if (!m_run.isCallable() || scope.isUndefined())
            return QJSValue(QStringLiteral("the script engine is not available"));
        return m_run.call({scope, source, operands, copies});
    }

private:
    QJSValue m_newScope;
    QJSValue m_run;
};

int g_enginesCreated = 0;
// The engine shared by the scripts of a thread; the application owns it, a
// thread without an application keeps it itself.
thread_local QPointer<ExpressionEngine> t_engine;
thread_local std::unique_ptr<ExpressionEngine> t_orphan;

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

// The names whose members the source assigns to ("Math.k = 1", "(Math.k)++",
// "--Math.k", a comment anywhere between): the later expressions of a text
// see such a change, so the text's scope takes its own copy of the built-in.
QStringList memberOwners(const QString &source)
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

} // namespace

ArithmeticScript::ArithmeticScript() = default;

ArithmeticScript::~ArithmeticScript() = default;

int ArithmeticScript::enginesCreated()
{
    return g_enginesCreated;
}

QJSEngine *ArithmeticScript::engineForThisThread()
{
    // An engine costs some megabytes, a text's variables a few bytes: every
    // text of a thread (the page texts all run on the GUI thread) shares one.
    // The application owns it, so it goes before the application does.
    if (!t_engine) {
        QObject *app = QCoreApplication::instance();
        const bool owned = app && app->thread() == QThread::currentThread();
        auto *made = new ExpressionEngine(owned ? app : nullptr);
        if (!owned)
            t_orphan.reset(made);
        t_engine = made;
        ++g_enginesCreated;
    }
    return t_engine.data();
}

void ArithmeticScript::releaseEngine()
{
    if (t_orphan)
        t_orphan.reset();
    else
        delete t_engine.data();
}

void ArithmeticScript::resetVariables()
{
    m_scope = QJSValue();
    m_scopeEngine.clear();
}

QString ArithmeticScript::checkSource(const QString &source)
{
    const QString operands = operandArrayName();
    int i = 0;
    while (i < source.size()) {
        const QChar c = source.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < source.size() && source.at(i + 1).isDigit())) {
            i = skipNumber(source, i);
            if (i < 0)
                return QStringLiteral("malformed number");
            continue;
        }
        if (c == QLatin1Char('=') && i + 1 < source.size() && source.at(i + 1) == QLatin1Char('>'))
            return QStringLiteral("'=>' is not allowed");
        if (isIdentStart(c)) {
            int end = i;
            while (end < source.size() && isIdentPart(source.at(end)))
                ++end;
            const QString word = source.mid(i, end - i);
            if (word == operands) {
                // Only as an element reference: name[digits].
                int j = end;
                if (j >= source.size() || source.at(j) != QLatin1Char('['))
                    return QStringLiteral("operand list used without index");
                ++j;
                const int digitsStart = j;
                while (j < source.size() && source.at(j).isDigit())
                    ++j;
                if (j == digitsStart || j >= source.size() || source.at(j) != QLatin1Char(']'))
                    return QStringLiteral("operand list used without index");
                i = j + 1;
                continue;
            }
            if (word == QLatin1String("Math")) {
                // Only as a member: Math.name.
                if (end >= source.size() || source.at(end) != QLatin1Char('.'))
                    return QStringLiteral("Math used without a member");
                int j = end + 1;
                if (j >= source.size() || !isIdentStart(source.at(j)))
                    return QStringLiteral("Math used without a member");
                while (j < source.size() && isIdentPart(source.at(j)))
                    ++j;
                const QString member = source.mid(end + 1, j - end - 1);
                if (member.startsWith(QLatin1String("__")) || member == QLatin1String("constructor"))
                    return QStringLiteral("'Math.%1' is not allowed").arg(member);
                i = j;
                continue;
            }
            if (reservedWords().contains(word))
                return QStringLiteral("'%1' is not allowed").arg(word);
            if (word.startsWith(QLatin1String("__")))
                return QStringLiteral("'%1' is not allowed").arg(word);
            i = end;
            continue;
        }
        // Operators and punctuation of plain expressions only: no strings,
        // template literals, brackets, braces or member access.
        static const QString allowed = QStringLiteral("+-*/%()<>=!&|^~?:,;");
        if (!allowed.contains(c))
            return QStringLiteral("'%1' is not allowed").arg(c);
        ++i;
    }
    return QString();
}

double ArithmeticScript::evaluate(const QString &source, const QList<double> &operands)
{
    const QString why = checkSource(source);
    if (!why.isEmpty()) {
        m_error = why;
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Names of the engine's own globals (String, Array, Function...) would
    // reach objects and their methods: only Math and the number helpers stay.
    QSet<QString> names;
    int i = 0;
    while (i < source.size()) {
        if (isIdentStart(source.at(i)) &&
            (i == 0 || (source.at(i - 1) != QLatin1Char('.') && !source.at(i - 1).isLetterOrNumber()))) {
            int end = i;
            while (end < source.size() && isIdentPart(source.at(end)))
                ++end;
            const QString word = source.mid(i, end - i);
            if (word != operandArrayName() && !allowedGlobals().contains(word) &&
                engineForThisThread()->globalObject().hasProperty(word)) {
                m_error = QStringLiteral("'%1' is not allowed").arg(word);
                return std::numeric_limits<double>::quiet_NaN();
            }
            names << word;
            i = end;
        } else {
            ++i;
        }
    }
    double plain = 0;
    if ((names.isEmpty() || (names.size() == 1 && names.contains(operandArrayName()))) &&
        PlainArithmetic(source, operands).evaluate(&plain)) {
        m_error.clear();
        return plain;
    }
    return evaluateUnchecked(source, operands);
}

double ArithmeticScript::evaluateUnchecked(const QString &source, const QList<double> &operands)
{
    m_error.clear();
    auto *engine = static_cast<ExpressionEngine *>(engineForThisThread());
    if (m_scopeEngine != engine || m_scope.isUndefined()) {
        m_scope = engine->newScope();
        m_scopeEngine = engine;
    }
    QJSValue array = engine->newArray(uint(operands.size()));
    for (int i = 0; i < operands.size(); ++i)
        array.setProperty(quint32(i), operands.at(i));
    const QStringList owners = memberOwners(source);
    QJSValue copies;
    if (!owners.isEmpty()) {
        copies = engine->newArray(uint(owners.size()));
        for (int i = 0; i < owners.size(); ++i)
            copies.setProperty(quint32(i), owners.at(i));
    }

    engine->setInterrupted(false);
    EvaluationWatchdog::instance().arm(engine, m_timeLimitMs);
    const QJSValue result = engine->run(m_scope, source, array, copies);
    const bool timedOut = EvaluationWatchdog::instance().disarm();
    engine->setInterrupted(false);
    if (timedOut) {
        m_error = QStringLiteral("stopped after %1 ms").arg(m_timeLimitMs);
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Only a number or a text is read: reading anything else could run
    // script again, past the time bound.
    if (!result.isNumber()) {
        m_error = result.isString() ? result.toString() : QString();
        if (m_error.isEmpty())
            m_error = QStringLiteral("the script failed");
        return std::numeric_limits<double>::quiet_NaN();
    }
    return result.toNumber();
}
