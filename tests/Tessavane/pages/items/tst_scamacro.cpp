/*
 * Runs short macro texts through ScaMacro and checks what they leave in the i/o/s/w arrays of a
 * MacroValues, in the macro's v registers and in its step count. The table-driven test builds a
 * fresh MacroValues and macro for each row, so no row sees another's results. The persistence and
 * loop tests instead look at what one macro object keeps from run to run or from pass to pass.
 * Only the tag test brings up the core: it feeds a value in through Comm and lets the macro read
 * it from there.
 */
#include "pages/items/scamacro.h"

#include "Tessavane/core/coretestenv.h"
#include "core/comm.h"
#include "core/coreapp.h"

#include <QDateTime>
#include <QtTest>

#include <cmath>

namespace {

// One macro result to check: an element of i/o/s/w ("o1") or a register ("v0").
double valueOf(const ScaMacro &macro, const MacroValues &values, const QString &name)
{
    // The name needs a letter followed by a valid index: "o1" gives letter o and index 1. Nothing
    // here checks the range, and a letter other than v, i, o or s reads the w array.
    const QChar letter = name.at(0);
    const int index = name.mid(1).toInt();
    if (letter == QLatin1Char('v'))
        return macro.registerValue(index);
    const double *array = letter == QLatin1Char('i')   ? values.i
                          : letter == QLatin1Char('o') ? values.o
                          : letter == QLatin1Char('s') ? values.s
                                                       : values.w;
    return array[index];
}

} // namespace

// The macro language: assignments, operators, conditions and jumps, the time
// operator, tag operands, and texts that are malformed or never run.
class TstScaMacro : public QObject
{
    Q_OBJECT
private slots:
    void results_data();
    void results();
    void registersPersistAcrossRuns();
    void backwardLoopEndsAtBound();
    void timeOperator_data();
    void timeOperator();
    void tagOperandsReadTheTagTable();
};

void TstScaMacro::results_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("i0");
    QTest::addColumn<double>("i1");
    QTest::addColumn<QString>("target");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("error");

    // The arrays start with o1 = 42 so that "nothing stored" shows.
    QTest::newRow("multiply") << "[o1 = i1 * 2] [E]" << 0.0 << 3.0 << "o1" << 6.0 << false;
    QTest::newRow("divide by zero gives a") << "[o1 = i1 / 0] [E]" << 0.0 << 3.0 << "o1" << 3.0 << false;
    QTest::newRow("remainder by zero") << "[o2 = i2 % 0] [E]" << 0.0 << 0.0 << "o2" << 0.0 << false;
    // The remainder truncates toward zero as in C++: -7 is -2 * 3 - 1, so the result is -1 and not
    // 2.
    QTest::newRow("remainder sign follows a") << "[o3 = -7 % 3] [E]" << 0.0 << 0.0 << "o3" << -1.0 << false;
    // -9.3e18 lies below the smallest 64-bit integer, about -9.22e18, and in C++ the smallest
    // integer % -1 overflows. The row pins a result of 0 for this pair.
    QTest::newRow("remainder of the smallest integer by -1")
        << "[o3 = -9300000000000000000 % -1] [E]" << 0.0 << 0.0 << "o3" << 0.0 << false;
    QTest::newRow("and") << "[o1 = 12 & 10] [E]" << 0.0 << 0.0 << "o1" << 8.0 << false;
    QTest::newRow("or") << "[o1 = 12 | 3] [E]" << 0.0 << 0.0 << "o1" << 15.0 << false;
    QTest::newRow("xor") << "[o1 = 12 ^ 10] [E]" << 0.0 << 0.0 << "o1" << 6.0 << false;
    QTest::newRow("less") << "[o1 = 1 < 2] [E]" << 0.0 << 0.0 << "o1" << 1.0 << false;
    QTest::newRow("greater") << "[o1 = 1 > 2] [E]" << 0.0 << 0.0 << "o1" << 0.0 << false;
    // The letters b, k, e and n are comparison operators: b is >=, k is <=, e is == and n is !=.
    // They yield 1 or 0 like < and > do.
    QTest::newRow("at least") << "[o1 = 2 b 2] [E]" << 0.0 << 0.0 << "o1" << 1.0 << false;
    QTest::newRow("at most") << "[o1 = 3 k 2] [E]" << 0.0 << 0.0 << "o1" << 0.0 << false;
    QTest::newRow("equal") << "[o1 = i1 e 4] [E]" << 0.0 << 4.0 << "o1" << 1.0 << false;
    QTest::newRow("not equal") << "[o1 = i1 n 4] [E]" << 0.0 << 4.0 << "o1" << 0.0 << false;
    QTest::newRow("no spaces") << "[o1=i1+5][E]" << 0.0 << 1.0 << "o1" << 6.0 << false;
    QTest::newRow("line breaks before") << "\r\n [o1 = 1 + 1] [E]" << 0.0 << 0.0 << "o1" << 2.0 << false;
    // The operand is read as far as it forms a number: 1.2 is taken from "1.2.3", the rest is
    // dropped without an error, and the + is still found.
    QTest::newRow("longest valid number") << "[o1 = 1.2.3 + 0] [E]" << 0.0 << 0.0 << "o1" << 1.2 << false;
    QTest::newRow("signed operand") << "[o1 = -2.5 * +2] [E]" << 0.0 << 0.0 << "o1" << -5.0 << false;
    // A nonzero condition goes on to the next instruction; zero jumps by the given count, measured
    // from the IF itself. Here the IF is instruction 1, so a jump of 2 lands on the [E] and the
    // second assignment is skipped.
    QTest::newRow("condition true goes on")
        << "[o1 = 0 + 0] [IF, i0, 2] [o1 = 1 + 0] [E]" << 5.0 << 0.0 << "o1" << 1.0 << false;
    QTest::newRow("condition false jumps")
        << "[o1 = 0 + 0] [IF, i0, 2] [o1 = 1 + 0] [E]" << 0.0 << 0.0 << "o1" << 0.0 << false;
    // A jump of 0 would land on the same IF for good, so it ends the run instead. Targets outside
    // the text, as in the next two rows, end it too, without an error.
    QTest::newRow("jump 0 ends") << "[IF, 0, 0] [o1 = 1 + 0] [E]" << 0.0 << 0.0 << "o1" << 42.0 << false;
    QTest::newRow("jump past the end")
        << "[IF, 0, 9] [o1 = 1 + 0] [E]" << 0.0 << 0.0 << "o1" << 42.0 << false;
    QTest::newRow("jump before the start")
        << "[IF, 0, -5] [o1 = 1 + 0] [E]" << 0.0 << 0.0 << "o1" << 42.0 << false;
    // [END] stops the run at o1 = 2, before 2 + 2 is stored. The closing [E] is still needed,
    // because a text without it is not run at all.
    QTest::newRow("any E instruction ends")
        << "[o1 = 1 + 1] [END] [o1 = 2 + 2] [E]" << 0.0 << 0.0 << "o1" << 2.0 << false;
    QTest::newRow("other instructions skipped")
        << "[x = 1] [o1 = 1 + 1] [E]" << 0.0 << 0.0 << "o1" << 2.0 << false;
    QTest::newRow("tag destination stores nothing")
        << "[$5 = i1 + 0] [E]" << 0.0 << 3.0 << "o1" << 42.0 << false;
    QTest::newRow("index out of range stores nothing")
        << "[i20 = 1 + 1] [E]" << 0.0 << 0.0 << "o1" << 42.0 << false;
    // Both operands are out of range and read as 0, so the sum 0 replaces the 42: a bad operand
    // does not cancel the assignment, unlike a bad destination.
    QTest::newRow("operand out of range reads 0")
        << "[o1 = i99 + o-1] [E]" << 0.0 << 0.0 << "o1" << 0.0 << false;
    QTest::newRow("long number") << "[o1 = 1234567890123456789012345 k 1] [E]" << 0.0 << 0.0 << "o1" << 0.0
                                 << false;
    // Errors: the run stops where it is; what it assigned before stays.
    QTest::newRow("no operator") << "[o1 = i1] [E]" << 0.0 << 3.0 << "o1" << 42.0 << true;
    QTest::newRow("unknown operator") << "[o1 = 1 @ 2] [E]" << 0.0 << 0.0 << "o1" << 42.0 << true;
    QTest::newRow("text before the first") << "x[o1 = i1 + 5] [E]" << 0.0 << 0.0 << "o1" << 42.0 << true;
    QTest::newRow("no equals") << "[o1 i1 + 5] [E]" << 0.0 << 0.0 << "o1" << 42.0 << true;
    // The first assignment has run by the time the malformed IF is met, so o1 is 1 and not 42.
    QTest::newRow("IF without F") << "[o1 = 1 + 0] [IX, 0, 1] [E]" << 0.0 << 0.0 << "o1" << 1.0 << true;
    QTest::newRow("IF without second comma") << "[IF, 0 1] [E]" << 0.0 << 0.0 << "o1" << 42.0 << true;
    // The [E] in the middle only makes the text runnable; the IF jumps over it to the cut-off
    // instruction. The missing right operand counts as 0, so 5 * 0 stores 0 with no error, while a
    // text cut before its operator, as in the next row, is an error.
    QTest::newRow("text ends after the operator")
        << "[IF, 0, 2] [E] [o1 = 5 *" << 0.0 << 0.0 << "o1" << 0.0 << false;
    QTest::newRow("text ends after the equals")
        << "[IF, 0, 2] [E] [o1 =" << 0.0 << 0.0 << "o1" << 42.0 << true;
    // Never run: no "[E]", or shorter than 9 characters.
    QTest::newRow("E alone") << "[E]" << 0.0 << 0.0 << "o1" << 42.0 << false;
    QTest::newRow("END without E") << "[o1 = 1 + 1] [END]" << 0.0 << 0.0 << "o1" << 42.0 << false;
}

void TstScaMacro::results()
{
    QFETCH(QString, text);
    QFETCH(double, i0);
    QFETCH(double, i1);
    QFETCH(QString, target);
    QFETCH(double, expected);
    QFETCH(bool, error);

    MacroValues values;
    values.i[0] = i0;
    values.i[1] = i1;
    values.o[1] = 42;
    ScaMacro macro(text, &values);
    // This stub answers tag reads with 0, so the rows run without a core or a tag table.
    macro.setTagReader([](int) { return 0.0; });
    // The message must be announced before the run. QtTest fails the test if an announced message
    // never comes, so this also proves that the error was reported.
    if (error)
        QTest::ignoreMessage(QtDebugMsg, "ERRORO r<0 ");
    macro.execute_macro();
    QCOMPARE(valueOf(macro, values, target), expected);
}

// The registers belong to the macro object and are not reset by a run: v0 goes 1, 2, 3, and the
// last run stores 3 * 10 in o1.
void TstScaMacro::registersPersistAcrossRuns()
{
    MacroValues values;
    ScaMacro macro(QStringLiteral("[v0 = v0 + 1] [o1 = v0 * 10] [E]"), &values);
    macro.execute_macro();
    macro.execute_macro();
    macro.execute_macro();
    QCOMPARE(macro.registerValue(0), 3.0);
    QCOMPARE(values.o[1], 30.0);
}

void TstScaMacro::backwardLoopEndsAtBound()
{
    MacroValues values;
    // The condition stays 0, so each pass jumps back to the counter.
    ScaMacro macro(QStringLiteral("[v1 = v1 + 1] [IF, 0, -1] [E]"), &values);
    macro.execute_macro();
    // The bound ends a loop that would never end by itself. Each pass takes two instructions, the
    // assignment and the IF, so the counter reaches half the bound; this holds for an even bound,
    // as an odd one would allow one more assignment.
    QCOMPARE(macro.lastRunSteps(), ScaMacro::MaxInstructionsPerRun);
    QCOMPARE(macro.registerValue(1), double(ScaMacro::MaxInstructionsPerRun / 2));

    // A loop that counts down ends by itself.
    ScaMacro countdown(QStringLiteral("[v0 = 0 + 5] [v0 = v0 - 1] [v2 = v0 e 0] [IF, v2, -2] [E]"), &values);
    // The IF, instruction 3, jumps back 2 to the decrement while v2 is 0. Five passes of three
    // instructions after the first assignment make 16 steps, well under 30 even with the [E]
    // counted.
    countdown.execute_macro();
    QCOMPARE(countdown.registerValue(0), 0.0);
    QVERIFY(countdown.lastRunSteps() < 30);
}

void TstScaMacro::timeOperator_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("expected");
    // 2021-03-04 05:06:07 UTC
    const double t = 1614834367;
    // 86400 seconds after the epoch is 2 January 1970, so selector 23 gives day 2. The last row
    // adds 2^32 to the same time and expects the same day, as the upper bits are dropped; a
    // selector that is not known, such as 27.5, comes back unchanged.
    QTest::newRow("day after a day") << 86400.0 << 23.0 << 2.0;
    QTest::newRow("year") << t << 21.0 << 2021.0;
    QTest::newRow("month") << t << 22.0 << 3.0;
    QTest::newRow("day") << t << 23.0 << 4.0;
    QTest::newRow("hour") << t << 24.0 << 5.0;
    QTest::newRow("minute") << t << 25.0 << 6.0;
    QTest::newRow("second") << t << 26.0 << 7.0;
    QTest::newRow("other selector") << t << 27.5 << 27.5;
    QTest::newRow("low 32 bits") << (4294967296.0 + 86400.0) << 23.0 << 2.0;
}

void TstScaMacro::timeOperator()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, expected);
    QCOMPARE(ScaMacro::macro_get_etiket_statics(a, b), expected);

    MacroValues values;
    ScaMacro now(QStringLiteral("[v1 = 0 ? 20] [E]"), &values);
    // Selector 20 gives the current time. The clock is read before the run, and the two seconds of
    // slack allow for it moving on meanwhile.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    now.execute_macro();
    QVERIFY(now.registerValue(1) >= before && now.registerValue(1) <= before + 2);
}

void TstScaMacro::tagOperandsReadTheTagTable()
{
    CoreTestEnv env;
    CoreApp *core = CoreApp::instance();
    Comm *comm = Comm::instance();
    // The tag is defined with the same type code, 7, that the item carries and that its raw bytes
    // are written with; the three must stay in step.
    comm->defineTag(5, 7);
    pEtiketItem_t item{};
    item.tagId = 5;
    item.typeCode = 7;
    item.status = 0;
    QVariant value(2.5);
    Comm::writeToBuffer(&value, 7, item.rawValue);
    comm->on_comm_etiket_recv(item);

    // No tag reader is set here, so $5 is read from Comm's table: 2.5 * 2 is 5. Tag 64000 is not
    // defined by this test and reads as 0, which leaves 0 + 1 in o2.
    MacroValues values;
    ScaMacro macro(QStringLiteral("[o1 = $5 * 2] [o2 = $64000 + 1] [E]"), &values);
    macro.execute_macro();
    QCOMPARE(values.o[1], 5.0);
    QCOMPARE(values.o[2], 1.0);
    QVERIFY(comm->tagTable().pending().contains(5)); // the read keeps the tag polled
    delete core;
}

QTEST_MAIN(TstScaMacro)
#include "tst_scamacro.moc"
