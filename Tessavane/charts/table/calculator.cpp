/*
 * Evaluates the text of a table cell that begins with "=" by recursive descent. `calculate` checks
 * the upper-cased formula as a whole, strips its spaces, then adds and subtracts the products from
 * `calculateASentence`, whose factors come from `evaluateFactor`: numbers, cells, parentheses or
 * function calls, the last two leading back down the same path. A failing step throws
 * FormulaError, which `calculate` turns into the cell's text. One shared instance keeps the chain
 * of cells under evaluation, the nesting depth and the last gone tag, so that evaluations may
 * nest. Steps that read a cell need `calculate` to have put the current cell on the chain first.
 */
#include "calculator.h"

#include "tableitem.h"

#include "pages/texts/tagtext.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTableWidgetSelectionRange>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.141592653589793;
// Hostile texts must not exhaust the stack: deeper nesting of parentheses or
// calls is a syntax error, longer chains of formula cells a loop.
constexpr int MaxNesting = 100;
constexpr int MaxChain = 64;

// Error texts are translated when an error is made, never before: a
// translation loaded after start-up applies to them as to every other text.
const char *const SyntaxError = QT_TRANSLATE_NOOP("Calculator", "Syntax error");
const char *const MissingParenthesis = QT_TRANSLATE_NOOP("Calculator", "Syntax error: Missing parenthesis");
const char *const DivideByZero = QT_TRANSLATE_NOOP("Calculator", "Error: Divide by zero");
const char *const LoopError = QT_TRANSLATE_NOOP("Calculator", "Error: This formula makes an infinite loop");

QString errorText(const char *source)
{
    return QCoreApplication::translate("Calculator", source);
}

// Serves for a wrong number of arguments as well as for a name missing from the table.
QString unknownFunction(const QString &name)
{
    return QCoreApplication::translate("Calculator", "Syntax Error: Unknown function %1").arg(name);
}

// The one exception of the program: thrown by an evaluation step, caught in
// Calculator::calculate, shown as the cell's text.
struct FormulaError
{
    QString text;
    int goneTag = -1; // the tag, when the error is a tag the project does not define
};

// A formula over a tag the loaded project does not define has no value: no number
// stands in for the tag, and the cell says why.
FormulaError goneTagError(int tagId)
{
    return FormulaError{QCoreApplication::translate("Calculator", "Error: Tag %1 is gone").arg(tagId), tagId};
}

// Bounds on the number of arguments a function takes, both ends included.
struct FunctionInfo
{
    int minArgs;
    int maxArgs; // -1: no limit
};

// Read by the syntax check and again by the evaluation. Lookup is case-sensitive and the names are
// upper case, which is why `calculate` upper-cases the formula first. A name added here also needs
// its branch in `evaluateFunction`.
const QHash<QString, FunctionInfo> &functionTable()
{
    static const QHash<QString, FunctionInfo> table = {
        {"SIN", {1, 1}},    {"COS", {1, 1}},      {"TAN", {1, 1}},     {"COT", {1, 1}},      {"FABS", {1, 1}},
        {"LOG", {1, 1}},    {"LOG10", {1, 1}},    {"SQRT", {1, 1}},    {"POW", {2, 2}},      {"ROW", {0, 0}},
        {"COLUMN", {0, 0}}, {"PI", {0, 0}},       {"SUM", {1, -1}},    {"PRODUCT", {1, -1}}, {"MIN", {1, -1}},
        {"MAX", {1, -1}},   {"AVERAGE", {1, -1}}, {"MEDIAN", {1, -1}}, {"MODE", {1, -1}},
    };
    return table;
}

// False past the end of the text, so the parsing steps can look one or two characters ahead
// without a bounds check of their own. `pos` must not be negative.
bool at(const QString &text, int pos, QChar c)
{
    return pos < text.size() && text.at(pos) == c;
}

bool letterAt(const QString &text, int pos)
{
    return pos < text.size() && text.at(pos).isLetter();
}

bool digitAt(const QString &text, int pos)
{
    return pos < text.size() && text.at(pos).isDigit();
}

int skipLetters(const QString &text, int pos)
{
    while (letterAt(text, pos))
        ++pos;
    return pos;
}

int skipDigits(const QString &text, int pos)
{
    while (digitAt(text, pos))
        ++pos;
    return pos;
}

int skipSpaces(const QString &text, int pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    return pos;
}

// Letters then digits; the end, or -1 when either is missing.
int cellNameEnd(const QString &text, int pos)
{
    const int l = skipLetters(text, pos);
    if (l == pos)
        return -1;
    const int d = skipDigits(text, l);
    return d == l ? -1 : d;
}

bool isOperatorChar(QChar c)
{
    return c == '+' || c == '-' || c == '*' || c == '/';
}

// Index of the ")" that closes the "(" at `open`, or -1.
int matchingParenthesis(const QString &text, int open)
{
    int depth = 0;
    for (int i = open; i < text.size(); ++i) {
        if (text.at(i) == '(')
            ++depth;
        else if (text.at(i) == ')' && --depth == 0)
            return i;
    }
    return -1;
}

// `pos` counts from 0 and the user sees it from 1, with the "=" as the first character: the check
// of "=1+" fails at index 3 and shows position 4.
QString positionError(const QString &error, int pos)
{
    return QCoreApplication::translate("Calculator", "%1 at position %2")
        .arg(error, QString::number(pos + 1));
}

} // namespace

// The single instance is what lets a nested evaluation see the cells its callers are already
// working on, through `m_chain`.
Calculator *Calculator::calculator()
{
    static Calculator instance;
    return &instance;
}

// A sign is part of the number only when digits follow at once, so "-3" is accepted and "-A1" is
// not. `pos` moves only on success, which lets callers try the next kind of operand from the same
// place.
bool Calculator::isNumber(const QString &text, int &pos)
{
    int p = pos;
    if (at(text, p, '+') || at(text, p, '-'))
        ++p;
    const int digits = skipDigits(text, p);
    if (digits == p)
        return false;
    p = digits;
    if (at(text, p, '.')) {
        const int frac = skipDigits(text, p + 1);
        if (frac == p + 1)
            return false; // "1." is no number
        p = frac;
    }
    // An exponent counts only with an upper-case E and an explicit sign: "1E+5" is taken whole,
    // while "1E5" and "1E+" end after the "1" and leave the rest to the caller.
    if (at(text, p, 'E') && (at(text, p + 1, '+') || at(text, p + 1, '-'))) {
        const int exp = skipDigits(text, p + 2);
        if (exp > p + 2)
            p = exp;
    }
    pos = p;
    return true;
}

// A cell name such as "A1". The look past the name keeps two other forms out: in "LOG10(100)" the
// letters and digits are followed by "(" and belong to a function, and in "A1:B2" the ":" makes it
// a range.
bool Calculator::isVariable(const QString &text, int &pos)
{
    const int end = cellNameEnd(text, pos);
    if (end < 0)
        return false;
    const int next = skipSpaces(text, end);
    if (at(text, next, '(') || at(text, next, ':'))
        return false;
    pos = end;
    return true;
}

bool Calculator::isRange(const QString &text, int &pos)
{
    const int first = cellNameEnd(text, pos);
    if (first < 0)
        return false;
    int p = skipSpaces(text, first);
    if (!at(text, p, ':'))
        return false;
    p = skipSpaces(text, p + 1);
    const int second = cellNameEnd(text, p);
    if (second < 0)
        return false;
    pos = second;
    return true;
}

// Takes the whole call up to its matching ")", so for "SUM(A1:A3)+1" `pos` ends on the "+".
// Neither the name nor the arguments are judged here; `checkFunctionSyntaxAt` does that.
bool Calculator::isFunction(const QString &text, int &pos)
{
    if (!letterAt(text, pos))
        return false;
    int p = pos + 1;
    while (letterAt(text, p) || digitAt(text, p))
        ++p;
    p = skipSpaces(text, p);
    if (!at(text, p, '('))
        return false;
    const int close = matchingParenthesis(text, p);
    if (close < 0)
        return false;
    pos = close + 1;
    return true;
}

bool Calculator::isOpenParenthesis(const QString &text, int &pos)
{
    if (!at(text, pos, '('))
        return false;
    ++pos;
    return true;
}

bool Calculator::isCloseParenthesis(const QString &text, int &pos)
{
    if (!at(text, pos, ')'))
        return false;
    ++pos;
    return true;
}

bool Calculator::isOperator(const QString &text, int &pos)
{
    if (pos >= text.size() || !isOperatorChar(text.at(pos)))
        return false;
    ++pos;
    return true;
}

void Calculator::ignoreSpaces(const QString &text, int &pos)
{
    pos = skipSpaces(text, pos);
}

// Gives the index of the first ")" that has no opener, 3 for "(1))", -1 when a "(" stays open, and
// 0 when all are paired.
int Calculator::countParenthesis(const QString &text)
{
    int count = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == '(') {
            ++count;
        } else if (text.at(i) == ')') {
            if (--count < 0)
                return i;
        }
    }
    return count > 0 ? -1 : 0;
}

void Calculator::deleteSpaces(QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s"));
    text.remove(spaces);
}

// Commas split only at the outer level. For "SUM(A1,MAX(1,2))" with `pos` at 4, the first call
// returns "A1", moves `pos` to 7 and clears `last`; the second returns "MAX(1,2)" and sets it. A
// text that runs out also counts as the last argument, so a loop on `last` ends.
QString Calculator::getNextArgumentOfFunction(const QString &function, int &pos, bool *last)
{
    QString argument;
    int depth = 1;
    if (last)
        *last = true;
    while (pos < function.size()) {
        const QChar c = function.at(pos++);
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0)
                return argument;
        } else if (c == ',' && depth == 1) {
            if (last)
                *last = false;
            return argument;
        }
        argument.append(c);
    }
    return argument;
}

int Calculator::checkSyntax(const QString &text, QString &error, int start)
{
    return checkSyntaxAt(text, error, start, 0);
}

int Calculator::checkFunctionSyntax(const QString &function, QString &error)
{
    return checkFunctionSyntaxAt(function, error, 0);
}

// Pairs the parentheses first, then walks the text as operand, operator, operand. Because pairing
// is settled, the walk may simply skip "(" before an operand and ")" after one. Only calls
// recurse, with `depth` counting them; plain parentheses are limited later by `m_depth` in
// `evaluateFactor`.
int Calculator::checkSyntaxAt(const QString &text, QString &error, int start, int depth)
{
    const QString syntaxError = errorText(SyntaxError);
    int balance = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == '(') {
            ++balance;
        } else if (text.at(i) == ')' && --balance < 0) {
            error = syntaxError;
            return i;
        }
    }
    if (balance > 0) {
        error = errorText(MissingParenthesis);
        return -2;
    }
    int pos = start;
    while (true) {
        pos = skipSpaces(text, pos);
        while (pos < text.size() && (text.at(pos) == '(' || text.at(pos).isSpace()))
            ++pos;
        // An operand is due here, so an empty text and one ending in an operator both fail at
        // their end.
        if (pos >= text.size()) {
            error = syntaxError;
            return pos;
        }
        const int operandStart = pos;
        if (!isVariable(text, pos) && !isNumber(text, pos) && !isRange(text, pos)) {
            if (!isFunction(text, pos)) {
                error = syntaxError;
                return pos;
            }
            // Depth starts at 0, so 100 calls inside each other pass and the next one is refused
            // at its first letter.
            if (depth >= MaxNesting) {
                error = syntaxError;
                return operandStart;
            }
            const int r = checkFunctionSyntaxAt(text.mid(operandStart, pos - operandStart), error, depth + 1);
            if (r == -2)
                return -2;
            // Positions from the call count from its own start and are moved into this text's. For
            // "=SUM(1+)" the argument "1+" fails at 2, the call reports 4 + 2 = 6, and this line
            // makes it 1 + 6 = 7, shown as position 8.
            if (r >= 0)
                return operandStart + r;
        }
        pos = skipSpaces(text, pos);
        while (pos < text.size() && (text.at(pos) == ')' || text.at(pos).isSpace()))
            ++pos;
        // The only valid way out: the text ends right after an operand and its closing
        // parentheses.
        if (pos >= text.size())
            return -1;
        if (!isOperatorChar(text.at(pos))) {
            error = syntaxError;
            return pos;
        }
        ++pos;
    }
}

// `function` must be a call as `isFunction` accepts it, from the name to the closing ")".
// Arguments are checked before the name, so an error inside an argument is reported ahead of an
// unknown function.
int Calculator::checkFunctionSyntaxAt(const QString &function, QString &error, int depth)
{
    const int open = function.indexOf('(');
    const QString name = function.left(open);
    int pos = open + 1;
    int count = 0;
    int index = 0;
    bool last = false;
    while (!last && pos <= function.size()) {
        const int argStart = pos;
        const QString argument = getNextArgumentOfFunction(function, pos, &last);
        if (argument.isEmpty()) {
            // An empty first argument is let through uncounted, as "PI()" needs; an empty one
            // later on, as in "SUM(1,)", is an error.
            if (index++ == 0)
                continue;
            error = errorText(SyntaxError);
            return pos;
        }
        ++index;
        ++count;
        const int r = checkSyntaxAt(argument, error, 0, depth);
        if (r == -2)
            return -2;
        if (r >= 0)
            return argStart + r;
    }
    const auto it = functionTable().constFind(name);
    if (it == functionTable().constEnd() || count < it->minArgs ||
        (it->maxArgs >= 0 && count > it->maxArgs)) {
        error = unknownFunction(name);
        // Position 0 is the start of the name, so "=POW(2)", with one argument where two are due,
        // is reported at position 2 of the formula.
        return 0;
    }
    return -1;
}

QString Calculator::calculate(TableItem *table, int row, int column)
{
    if (!table)
        return QString();
    const CellRef cell{table, row, column};
    // Tested before the cell's text is read, so a cell already under evaluation is never entered a
    // second time.
    if (m_chain.contains(cell) || m_chain.size() >= MaxChain)
        return errorText(LoopError);
    QString text = table->getItemText(row, column, Qt::EditRole);
    if (text.isEmpty() || text.at(0) != '=')
        return text;
    m_goneTag = -1;
    // A gone tag in the formula's own text wins over a syntax error in it.
    const int gone = goneTagOf(table, row, column);
    if (gone >= 0) {
        m_goneTag = gone;
        return goneTagError(gone).text;
    }
    text = text.toUpper();

    QString error;
    // Starts at 1 to pass over the "=".
    const int check = checkSyntax(text, error, 1);
    if (check == -2)
        return error;
    if (check >= 0)
        return positionError(error, check);
    // Must follow the check: with the spaces removed first, "=1 2" would read as 12 instead of
    // being an error. The evaluation steps skip no spaces themselves, so they need them gone.
    deleteSpaces(text);

    m_chain.append(cell);
    // Each cell's formula gets its own nesting count; the count of the formula that reads this
    // cell waits in `savedDepth`.
    const int savedDepth = m_depth;
    m_depth = 0;
    QString result;
    try {
        int pos = 1;
        // Adding 0.0 turns a negative zero into plain zero, so "=-0" shows "0".
        double value = calculateASentence(text, pos) + 0.0;
        while (pos < text.size() && (text.at(pos) == '+' || text.at(pos) == '-')) {
            const bool add = text.at(pos++) == '+';
            const double next = calculateASentence(text, pos);
            value = add ? value + next : value - next;
        }
        // Whatever the loop could not take, such as a stray ")", is an error here;
        // `calculateSentences` would take a ")" as its end.
        if (pos < text.size())
            throw FormulaError{positionError(errorText(SyntaxError), pos)};
        static const QRegularExpression trailingZeros(QStringLiteral("0+$"));
        static const QRegularExpression trailingPoint(QStringLiteral("\\.$"));
        // Ten decimals, then the zeros, then a bare point: 2.5 goes from "2.5000000000" to "2.5",
        // and 100 from "100.0000000000" over "100." to "100". The point stops the first pattern
        // from eating the zeros of whole numbers, so the order matters.
        result = QString::number(value, 'f', 10);
        result.remove(trailingZeros);
        result.remove(trailingPoint);
    } catch (const FormulaError &e) {
        result = e.text;
        // Leaves the tag for `shownValue` of a formula reading this cell, or -1 for other errors.
        m_goneTag = e.goneTag;
    } catch (...) {
        result = errorText(SyntaxError);
    }
    // A throw skips the decrement in `evaluateFactor`, so the depth is put back from the saved
    // value. This line and the next run after errors too; otherwise the cell would stay on the
    // chain and its next evaluation would be reported as a loop.
    m_depth = savedDepth;
    m_chain.removeLast();
    return result;
}

// The inside of a pair of parentheses: `pos` starts after the "(" and ends after the matching ")",
// which is consumed here. Terms are joined left to right, so "10-4-3)" gives 3.
double Calculator::calculateSentences(const QString &text, int &pos)
{
    double value = calculateASentence(text, pos);
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (c == ')') {
            ++pos;
            break;
        }
        if (c != '+' && c != '-')
            throw FormulaError{positionError(errorText(SyntaxError), pos)};
        ++pos;
        const double next = calculateASentence(text, pos);
        value = c == '+' ? value + next : value - next;
    }
    return value;
}

// A run of factors joined by "*" and "/", worked from left to right: "8/4*2" gives 4. It stops at
// any other character, which the caller must judge. That "+" and "-" are left to the caller gives
// products their precedence.
double Calculator::calculateASentence(const QString &text, int &pos)
{
    double value = evaluateFactor(text, pos);
    while (pos < text.size() && (text.at(pos) == '*' || text.at(pos) == '/')) {
        const bool multiply = text.at(pos++) == '*';
        const double next = evaluateFactor(text, pos);
        if (multiply) {
            value *= next;
        } else {
            if (next == 0.0)
                throw FormulaError{errorText(DivideByZero)};
            value /= next;
        }
    }
    return value;
}

double Calculator::evaluateFactor(const QString &text, int &pos)
{
    const int start = pos;
    if (isNumber(text, pos))
        return text.mid(start, pos - start).toDouble();
    if (isVariable(text, pos))
        return valueOfCell(text.mid(start, pos - start));
    // A range used as a single value stands for its first cell, so "SIN(A1:A3)" takes the sine of
    // A1. Functions over lists get all its cells later from `extractData`.
    if (isRange(text, pos)) {
        const QString range = text.mid(start, pos - start);
        return valueOfCell(range.left(range.indexOf(':')));
    }
    // Counts parentheses and calls together along the current path, since both recurse; numbers
    // and cells have returned above without counting.
    if (++m_depth > MaxNesting)
        throw FormulaError{positionError(errorText(SyntaxError), pos)};
    double value = 0;
    if (isOpenParenthesis(text, pos)) {
        value = calculateSentences(text, pos);
    } else if (isFunction(text, pos)) {
        value = evaluateFunction(text.mid(start, pos - start));
    } else {
        throw FormulaError{positionError(errorText(SyntaxError), pos)};
    }
    --m_depth;
    return value;
}

// Works out each argument to one number and keeps its text beside it, because the list functions
// need the text to recognise a range. `arguments` and `values` stay the same length.
double Calculator::evaluateFunction(const QString &function)
{
    const int open = function.indexOf('(');
    const QString name = function.left(open);
    QStringList arguments;
    QList<double> values;
    int pos = open + 1;
    bool last = false;
    while (!last && pos <= function.size()) {
        const QString argument = getNextArgumentOfFunction(function, pos, &last);
        if (argument.isEmpty())
            continue;
        int p = 0;
        double value = calculateASentence(argument, p);
        while (p < argument.size()) {
            const QChar c = argument.at(p);
            if (c != '+' && c != '-')
                throw FormulaError{positionError(errorText(SyntaxError), p)};
            ++p;
            const double next = calculateASentence(argument, p);
            value = c == '+' ? value + next : value - next;
        }
        arguments.append(argument);
        values.append(value);
    }
    // Repeats the count check of the syntax pass; the branches below index `values` relying on it.
    const auto it = functionTable().constFind(name);
    if (it == functionTable().constEnd() || values.size() < it->minArgs ||
        (it->maxArgs >= 0 && values.size() > it->maxArgs))
        throw FormulaError{unknownFunction(name)};

    if (name == QLatin1String("SIN"))
        return func_sin(values[0]);
    if (name == QLatin1String("COS"))
        return func_cos(values[0]);
    if (name == QLatin1String("TAN"))
        return func_tan(values[0]);
    if (name == QLatin1String("COT"))
        return func_cot(values[0]);
    if (name == QLatin1String("FABS"))
        return func_fabs(values[0]);
    if (name == QLatin1String("LOG"))
        return func_log(values[0]);
    if (name == QLatin1String("LOG10"))
        return func_log10(values[0]);
    if (name == QLatin1String("SQRT"))
        return func_sqrt(values[0]);
    if (name == QLatin1String("POW"))
        return func_pow(values[0], values[1]);
    if (name == QLatin1String("ROW"))
        return func_row();
    if (name == QLatin1String("COLUMN"))
        return func_column();
    if (name == QLatin1String("PI"))
        return func_pi();
    // Only the functions over lists get this far, and the final return takes MODE as the one name
    // left. A name put in the table without a branch would be computed as MODE.
    const QList<double> data = extractData(arguments, values);
    if (name == QLatin1String("SUM"))
        return func_sum(data);
    if (name == QLatin1String("PRODUCT"))
        return func_product(data);
    if (name == QLatin1String("MIN"))
        return func_min(data);
    if (name == QLatin1String("MAX"))
        return func_max(data);
    if (name == QLatin1String("AVERAGE"))
        return func_average(data);
    if (name == QLatin1String("MEDIAN"))
        return func_median(data);
    return func_mode(data);
}

// Looks at the stored text of the item itself, not the shown one. A cell without an item names no
// tag.
int Calculator::goneTagOf(TableItem *table, int row, int column)
{
    const QTableWidgetItem *item = table->tableWidget()->item(row, column);
    if (!item)
        return -1;
    const QList<int> ids = TagText::tagIdsOf(item->data(Qt::EditRole).toString());
    for (int id : ids) {
        if (TagText::isUndefinedTag(id))
            return id;
    }
    return -1;
}

// The number another cell shows. Loops and gone tags are thrown instead of read from the shown
// text, since a text that is no number converts to 0 and would pass as a value.
double Calculator::shownValue(int row, int column)
{
    const CellRef cell{current().table, row, column};
    if (m_chain.contains(cell))
        throw FormulaError{errorText(LoopError)};
    // A cell naming a tag the loaded project does not define has no number:
    // its "Loading.." must not count as 0 in a formula, nor may a formula
    // that reads such a cell.
    const int gone = goneTagOf(current().table, row, column);
    if (gone >= 0)
        throw goneTagError(gone);
    // Cleared before the read so that a tag found afterwards comes from this read. `calculate`
    // does not clear it for a cell that holds no formula, so an older tag would otherwise be
    // blamed on this cell.
    m_goneTag = -1;
    const QString shown = current().table->getItemText(row, column, Qt::DisplayRole);
    if (m_goneTag >= 0)
        throw goneTagError(m_goneTag);
    return shown.toDouble();
}

double Calculator::valueOfCell(const QString &name)
{
    int row = 0;
    int column = 0;
    if (!TableItem::decodePosition(name, row, column))
        return 0;
    TableItem *table = current().table;
    const QString referenced = table->getItemText(row, column, Qt::EditRole);
    if (referenced.startsWith('=')) {
        QString own;
        TableItem::encodePosition(own, current().row, current().column);
        // Catches two formulas that name each other, ending the cell at hand with the error. The
        // characters around the match must not extend the name: if `own` is "A1", neither "AA1"
        // nor "A12" counts. Longer loops are left to `m_chain`.
        const int found = referenced.indexOf(own, 0, Qt::CaseInsensitive);
        if (found >= 0) {
            const bool letterBefore = found > 0 && referenced.at(found - 1).isLetter();
            const bool digitAfter = digitAt(referenced, found + own.size());
            if (!letterBefore && !digitAfter)
                throw FormulaError{errorText(LoopError)};
        }
    }
    return shownValue(row, column);
}

// Replaces each argument that is a range and nothing more by the values of its cells, row by row;
// "A1:A3+1" is no such argument and keeps its single value. A range that includes the cell being
// evaluated ends in the loop error of `shownValue`.
QList<double> Calculator::extractData(const QStringList &arguments, const QList<double> &values)
{
    QList<double> data;
    for (int i = 0; i < arguments.size(); ++i) {
        int p = 0;
        QTableWidgetSelectionRange range;
        if (isRange(arguments[i], p) && p == arguments[i].size() &&
            TableItem::decodeRange(arguments[i], range)) {
            // Cut to the table's size, so an oversized range reads existing cells only. One that
            // starts below the last row adds nothing, so the list functions must cope with an
            // empty list.
            const int bottom = std::min(range.bottomRow(), current().table->rowCount() - 1);
            const int right = std::min(range.rightColumn(), current().table->columnCount() - 1);
            for (int r = range.topRow(); r <= bottom; ++r) {
                for (int c = range.leftColumn(); c <= right; ++c)
                    data.append(shownValue(r, c));
            }
        } else {
            data.append(values[i]);
        }
    }
    return data;
}

// The trigonometric functions take degrees: SIN(30) is the sine of pi / 6, 0.5.
double Calculator::func_sin(double v)
{
    return std::sin(v * Pi / 180);
}

double Calculator::func_cos(double v)
{
    return std::cos(v * Pi / 180);
}

double Calculator::func_tan(double v)
{
    return std::tan(v * Pi / 180);
}

double Calculator::func_cot(double v)
{
    return 1 / std::tan(v * Pi / 180);
}

double Calculator::func_fabs(double v)
{
    return std::fabs(v);
}

// The natural logarithm; base ten is LOG10.
double Calculator::func_log(double v)
{
    return std::log(v);
}

double Calculator::func_log10(double v)
{
    return std::log10(v);
}

double Calculator::func_sqrt(double v)
{
    return std::sqrt(v);
}

double Calculator::func_pow(double a, double b)
{
    return std::pow(a, b);
}

// Rows are stored from 0 and shown from 1. `current()` is the cell whose formula is running, even
// when another cell's formula caused the evaluation.
double Calculator::func_row() const
{
    return current().row + 1;
}

double Calculator::func_column() const
{
    return current().column + 1;
}

double Calculator::func_pi()
{
    return Pi;
}

double Calculator::func_sum(const QList<double> &v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return sum;
}

double Calculator::func_product(const QList<double> &v)
{
    double product = 1;
    for (double x : v)
        product *= x;
    return product;
}

// Starts from the first value, not from 0, so that the minimum of 5 and 7 is 5. An empty list
// gives 0.
double Calculator::func_min(const QList<double> &v)
{
    double m = v.isEmpty() ? 0 : v.first();
    for (double x : v) {
        if (x < m)
            m = x;
    }
    return m;
}

double Calculator::func_max(const QList<double> &v)
{
    double m = v.isEmpty() ? 0 : v.first();
    for (double x : v) {
        if (x > m)
            m = x;
    }
    return m;
}

double Calculator::func_average(const QList<double> &v)
{
    return v.isEmpty() ? 0 : func_sum(v) / v.size();
}

// Takes its own copy because it sorts. An even count averages the middle two: 1, 3, 5, 9 gives (3
// + 5) / 2 = 4.
double Calculator::func_median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::stable_sort(v.begin(), v.end());
    const int n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Counts every value against the whole list, so the time grows with the square of its length. Ties
// go to the smaller value: 3, 1, 3, 1 gives 1, and a list without repeats gives its smallest
// value. An empty list gives 0.
double Calculator::func_mode(const QList<double> &v)
{
    double best = 0;
    int bestCount = 0;
    for (double x : v) {
        int count = 0;
        for (double y : v) {
            if (y == x)
                ++count;
        }
        if (count > bestCount || (count == bestCount && x < best)) {
            best = x;
            bestCount = count;
        }
    }
    return best;
}
