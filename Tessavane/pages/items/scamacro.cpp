/*
 * Interprets a small text language of bracketed instructions: assignments such as [v1=v1+1],
 * conditional jumps such as [IF,v2,-2], and [E] to end. The constructors hand the text to setText,
 * and execute_macro then steps a cursor, m_pc, through it. The i, o, s and w operands live in a
 * MacroValues shared with the owner, so a store is seen there at once. The v registers belong to
 * the interpreter and keep their values from one run to the next, while $ operands read tags and
 * are never written.
 */
#include "scamacro.h"

#include "scadaobject.h"

#include "core/comm.h"
#include "core/tagvaluetable.h"

#include <QDateTime>
#include <QDebug>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {

// Lower case only, so the capitals of IF and E cannot be taken for operands.
bool isOperandLetter(char c)
{
    return c == 'i' || c == 'o' || c == 's' || c == 'v' || c == 'w' || c == '$';
}

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

// Truncation toward zero that saturates instead of overflowing.
qint64 truncToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    // The limit lies a little below 2^63 (about 9.223e18), since converting a double outside the
    // qint64 range is undefined.
    if (v >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(v);
}

// An array index, or -1 when the number is not one of 0..count-1.
int indexOf(double number, int count)
{
    // Written as a negated test so that NaN, which fails both comparisons, also gives -1.
    // Fractions are cut toward zero: 2.9 gives 2 and -0.5 gives 0.
    if (!(number > -1.0 && number < count))
        return -1;
    return static_cast<int>(number);
}

double readTagFromComm(int tagId)
{
    return Comm::instance()->bus_read_etiket_number(static_cast<unsigned long>(tagId));
}

} // namespace

// The record is read here, so the object must already have its load data. The macro keeps a
// pointer into the object's values and must not run after the object is gone.
ScaMacro::ScaMacro(ScadaObject *object)
    : m_values(&object->macroValues())
    , m_readTag(readTagFromComm)
{
    setText(object->bLoadData()->MacroText);
}

// Runs against the caller's values, which are not owned and must outlive the macro's runs.
ScaMacro::ScaMacro(const QString &macroText, MacroValues *values)
    : m_values(values)
    , m_readTag(readTagFromComm)
{
    setText(macroText);
}

ScaMacro::~ScaMacro() = default;

void ScaMacro::setText(const QString &macroText)
{
    // Text without an end mark is refused and leaves m_text as it was.
    if (!macroText.contains(QLatin1String("[E]")))
        return;
    const QString trimmed = macroText.trimmed();
    const auto length = static_cast<quint16>(trimmed.size());
    m_text = trimmed.toLocal8Bit().left(length);
}

double ScaMacro::registerValue(int index) const
{
    return index >= 0 && index < RegisterCount ? m_registers[index] : 0.0;
}

void ScaMacro::execute_macro()
{
    m_steps = 0;
    if (m_text.size() < 9)
        return;
    m_pc = 0;
    // The step limit ends a macro whose backward jumps would otherwise loop forever. A result of 1
    // means go on, 0 a normal end, and a negative one a malformed instruction; stores made before
    // a stop stay in place.
    while (m_steps < MaxInstructionsPerRun) {
        ++m_steps;
        const int r = macro_run_instruction();
        if (r == 1)
            continue;
        if (r < 0)
            qDebug() << "ERRORO r<0 ";
        return;
    }
}

void ScaMacro::skipSpaces()
{
    while (!atEnd() && m_text.at(m_pc) == ' ')
        ++m_pc;
}

// Line breaks are accepted only ahead of an instruction; within one, skipSpaces passes over spaces
// alone.
void ScaMacro::skipBlank()
{
    while (!atEnd()) {
        const char c = m_text.at(m_pc);
        if (c != ' ' && c != '\n' && c != '\r')
            break;
        ++m_pc;
    }
}

double ScaMacro::readNumber()
{
    const int start = m_pc;
    if (current() == '+' || current() == '-')
        ++m_pc;
    while (!atEnd() && isNumberChar(m_text.at(m_pc)))
        ++m_pc;
    // The longest valid start: digits, at most one point, digits.
    QByteArray number;
    bool point = false;
    for (int p = start; p < m_pc; ++p) {
        const char c = m_text.at(p);
        if (c == '.') {
            if (point)
                break;
            point = true;
        }
        number.append(c);
    }
    bool ok = false;
    const double value = number.toDouble(&ok); // C locale whatever the system's
    return ok ? value : 0.0;
}

pMacroOp_t ScaMacro::readOperand()
{
    pMacroOp_t op;
    if (isOperandLetter(current())) {
        op.letter = current();
        ++m_pc;
    }
    op.number = readNumber();
    return op;
}

double ScaMacro::macro_get_value_operand(pMacroOp_t *op)
{
    int index = -1;
    switch (op->letter) {
    // No letter: the number itself is the value, not an index.
    case 0:
        return op->number;
    case 'v':
        index = indexOf(op->number, RegisterCount);
        return index < 0 ? 0.0 : m_registers[index];
    case '$':
        index = indexOf(op->number, TagValueTable::TagCount);
        return index < 0 ? 0.0 : m_readTag(index);
    default:
        break;
    }
    index = indexOf(op->number, MacroValues::SlotCount);
    if (index < 0)
        return 0.0;
    switch (op->letter) {
    case 'i':
        return m_values->i[index];
    case 'o':
        return m_values->o[index];
    case 's':
        return m_values->s[index];
    case 'w':
        return m_values->w[index];
    default:
        return 0.0;
    }
}

// Gives the place a result is stored, or null for an index out of range; the caller then drops the
// result and the run goes on.
double *ScaMacro::destination(const pMacroOp_t &op)
{
    if (op.letter == 'v') {
        const int index = indexOf(op.number, RegisterCount);
        return index < 0 ? nullptr : &m_registers[index];
    }
    const int index = indexOf(op.number, MacroValues::SlotCount);
    if (index < 0)
        return nullptr;
    switch (op.letter) {
    case 'i':
        return &m_values->i[index];
    case 'o':
        return &m_values->o[index];
    case 's':
        return &m_values->s[index];
    case 'w':
        return &m_values->w[index];
    default:
        return nullptr; // a tag: parsed, never stored
    }
}

// The second operand picks the result: 20 gives the current epoch seconds whatever a is, 21 to 26
// give a part of the time a in UTC, and another value comes back unchanged. For example, a = 86400
// with b = 23 gives 2, the second of January 1970.
double ScaMacro::macro_get_etiket_statics(double a, double b)
{
    if (b == 20)
        return static_cast<double>(QDateTime::currentSecsSinceEpoch());
    // Keeps the low 32 bits of the seconds, so a negative a wraps to a late date.
    const auto secs = static_cast<quint32>(static_cast<quint64>(truncToInt64(a)));
    const QDateTime t = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    if (b == 21)
        return t.date().year();
    if (b == 22)
        return t.date().month();
    if (b == 23)
        return t.date().day();
    if (b == 24)
        return t.time().hour();
    if (b == 25)
        return t.time().minute();
    if (b == 26)
        return t.time().second();
    return b;
}

bool ScaMacro::compute(char op, double a, double b, double *result)
{
    switch (op) {
    case '+':
        *result = a + b;
        return true;
    case '-':
        *result = a - b;
        return true;
    case '*':
        *result = a * b;
        return true;
    // A zero divisor counts as 1, so 7 / 0 gives 7; the remainder below does likewise and gives 0.
    case '/':
        *result = a / (b == 0 ? 1.0 : b);
        return true;
    case '%': {
        const qint64 x = truncToInt64(a);
        qint64 y = truncToInt64(b);
        if (y == 0)
            y = 1;
        // x % -1 is 0, and computing it for the smallest x would overflow.
        *result = y == -1 ? 0.0 : static_cast<double>(x % y);
        return true;
    }
    case '&':
        *result = static_cast<double>(truncToInt64(a) & truncToInt64(b));
        return true;
    case '|':
        *result = static_cast<double>(truncToInt64(a) | truncToInt64(b));
        return true;
    case '^':
        *result = static_cast<double>(truncToInt64(a) ^ truncToInt64(b));
        return true;
    case '<':
        *result = a < b ? 1 : 0;
        return true;
    case '>':
        *result = a > b ? 1 : 0;
        return true;
    // Operators are a single character, so b, k, e and n stand for the two-character comparisons.
    case 'b':
        *result = a >= b ? 1 : 0;
        return true;
    case 'k':
        *result = a <= b ? 1 : 0;
        return true;
    case 'e':
        *result = a == b ? 1 : 0;
        return true;
    case 'n':
        *result = a != b ? 1 : 0;
        return true;
    case '?':
        *result = macro_get_etiket_statics(a, b);
        return true;
    default:
        return false;
    }
}

int ScaMacro::nextInstruction(int from)
{
    // The closing bracket is never checked; whatever lies before the next opening one is ignored.
    // When none follows, the run ends as with [E].
    const int found = m_text.indexOf('[', from);
    if (found < 0)
        return 0;
    m_pc = found;
    return 1;
}

// A count of 1 lands on the next instruction and 2 skips one. In [v1=v1+1][v2=v1>2][IF,v2,-2][E],
// -2 passes the IF's own bracket and goes back two instructions; from v1 = 0 the loop ends with v1
// = 3. Leaving the text at either end stops the run without an error.
int ScaMacro::jump(int from, int count)
{
    if (count > 0) {
        int p = from - 1;
        for (int found = 0; found < count; ++found) {
            p = m_text.indexOf('[', p + 1);
            if (p < 0)
                return 0;
        }
        m_pc = p;
        return 1;
    }
    // Backward: the condition's own "[" is the first one found, not counted.
    int p = from;
    for (int found = 0; found <= -count; ++found) {
        // At 0 the search must stop here, because lastIndexOf takes -1 as the last character and
        // would start over from the end.
        p = p > 0 ? m_text.lastIndexOf('[', p - 1) : -1;
        if (p < 0)
            return 0;
    }
    m_pc = p;
    return 1;
}

int ScaMacro::macro_run_instruction()
{
    skipBlank();
    if (current() != '[')
        return -1;
    ++m_pc;
    skipSpaces();
    const char c = current();

    if (isOperandLetter(c)) {
        pMacroOp_t dst = readOperand();
        skipSpaces();
        if (current() != '=')
            return -1;
        ++m_pc;
        skipSpaces();
        pMacroOp_t a = readOperand();
        skipSpaces();
        // The operator is required: [v1=5] finds the bracket here and fails, while [v1=5+0] works.
        // A sign after it belongs to the second operand, so 5--3 gives 8.
        const char op = current();
        if (!atEnd())
            ++m_pc;
        skipSpaces();
        pMacroOp_t b = readOperand();
        skipSpaces();
        const double va = macro_get_value_operand(&a);
        const double vb = macro_get_value_operand(&b);
        double r = 0;
        if (!compute(op, va, vb, &r))
            return -1;
        if (double *target = destination(dst))
            *target = r;
        return nextInstruction(m_pc);
    }
    if (c == 'E')
        return 0;
    if (c == 'I') {
        ++m_pc;
        if (current() != 'F')
            return -1;
        ++m_pc;
        skipSpaces();
        if (current() != ',')
            return -1;
        ++m_pc;
        skipSpaces();
        pMacroOp_t cond = readOperand();
        skipSpaces();
        if (current() != ',')
            return -1;
        ++m_pc;
        skipSpaces();
        pMacroOp_t count = readOperand();
        skipSpaces();
        const double vc = macro_get_value_operand(&cond);
        // The jump is taken when the condition is zero; otherwise, NaN included, the run goes on
        // with the next instruction.
        if (!(vc == 0))
            return nextInstruction(m_pc);
        const double vn = macro_get_value_operand(&count);
        const qint64 n = truncToInt64(vn);
        if (n == 0)
            return 0;
        // The lower bound leaves out the smallest int, which jump could not negate without
        // overflow.
        const int bounded = static_cast<int>(qBound<qint64>(-0x7fffffff, n, 0x7fffffff));
        return jump(m_pc, bounded);
    }
    // An instruction with another first character is passed over, not treated as an error.
    return nextInstruction(m_pc);
}
