/*
 * Checks the formulas of table cells through the text a built table shows, and the conversion
 * between cell names and positions directly. A test puts texts into a TableFixture, builds it and
 * compares shown() with the expected number, error or plain text. Rows and columns are counted
 * from 0 in the calls but from 1 in names, ROW() and COLUMN(), so shown(2, 1) is B3. The tag
 * environment is made once before the first test, and the tag test sets its values there.
 */
#include "tabletestenv.h"

#include "charts/table/calculator.h"

#include <QTableWidgetSelectionRange>
#include <QtTest>

namespace {
const QString Loop = QStringLiteral("Error: This formula makes an infinite loop");
// Positions count from 1 and include the equals sign: in "=1)" the surplus parenthesis is at 3.
// Input that ends too soon is reported one past its end, so "=1+" gives 4.
QString at(const QString &error, int position)
{
    return error + QStringLiteral(" at position ") + QString::number(position);
}
} // namespace

class TstCalculator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void formulas_data();
    void formulas();
    void currentCellOfNestedEvaluations();
    void referenceLoops_data();
    void referenceLoops();
    void longChainsAndDeepNestingEnd();
    void tagReferences();
    void cellNames_data();
    void cellNames();
    void nameDecoding_data();
    void nameDecoding();
    void ranges();

private:
    std::unique_ptr<tvtest::TagTestEnv> m_env;
};

void TstCalculator::initTestCase()
{
    m_env = std::make_unique<tvtest::TagTestEnv>();
}

// Column A holds 1, 2, 2, 3; the formula stands in B3 (row 2, column 1).
void TstCalculator::formulas_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString se = QStringLiteral("Syntax error");
    const QString uf = QStringLiteral("Syntax Error: Unknown function ");
    QTest::newRow("precedence") << "=1+2*3"
                                << "7";
    QTest::newRow("parentheses") << "=(1+2)*3"
                                 << "9";
    QTest::newRow("quotient") << "=10/4"
                              << "2.5";
    // Results are rounded to ten decimals and lose trailing zeros, so 10/4 shows as 2.5 and not
    // 2.5000000000.
    QTest::newRow("ten decimals") << "=1/3"
                                  << "0.3333333333";
    QTest::newRow("signed factor") << "=2*-3"
                                   << "-6";
    QTest::newRow("left to right") << "=10-4-3"
                                   << "3";
    QTest::newRow("spaces") << "= 5"
                            << "5";
    QTest::newRow("exponent") << "=1E+3"
                              << "1000";
    // Function and cell names work in lower case, and angles are in degrees: 0.5 + 1 from A1 gives
    // 1.5.
    QTest::newRow("lower case") << "=sin(30)+a1"
                                << "1.5";
    // The product is -0.0 in floating point; the sign must not be shown.
    QTest::newRow("negative zero") << "=0*-1"
                                   << "0";
    // An exponent needs its sign: 1E+3 is a number, while 1E3 stops at the E.
    QTest::newRow("exponent without sign") << "=1E3" << at(se, 3);
    // A sign belongs to a number only, so it is accepted in 2*-3 but not before a cell name.
    QTest::newRow("sign before a cell") << "=-A1" << at(se, 2);
    QTest::newRow("nothing") << "=" << at(se, 2);
    QTest::newRow("missing operand") << "=1+" << at(se, 4);
    QTest::newRow("surplus parenthesis") << "=1)" << at(se, 3);
    QTest::newRow("leading surplus parenthesis") << "=)1" << at(se, 2);
    QTest::newRow("missing parenthesis") << "=(1+2"
                                         << "Syntax error: Missing parenthesis";
    // The error points at the start of the number, not at the point.
    QTest::newRow("point without digits") << "=1." << at(se, 2);
    QTest::newRow("unknown function") << "=FOO(1)" << at(uf + "FOO", 2);
    // The space is taken as part of the name, so the message carries "SUM " with it.
    QTest::newRow("space before call") << "=SUM (1)" << at(uf + "SUM ", 2);
    // An empty last argument is an error, reported one past the end of the 8 characters, while an
    // empty first one is accepted.
    QTest::newRow("empty argument") << "=SUM(1,)" << at(se, 9);
    QTest::newRow("leading empty argument") << "=SUM(,4)"
                                            << "4";
    // A known function with the wrong number of arguments gives the same message as an unknown
    // one.
    QTest::newRow("argument count") << "=SIN(1,2)" << at(uf + "SIN", 2);
    QTest::newRow("error inside argument") << "=SUM(1+)" << at(se, 8);
    QTest::newRow("divide by zero") << "=2/0"
                                    << "Error: Divide by zero";
    // C1 is empty and reads as 0.
    QTest::newRow("divide by empty cell") << "=1/C1"
                                          << "Error: Divide by zero";
    QTest::newRow("sin degrees") << "=sin(30)"
                                 << "0.5";
    QTest::newRow("cot") << "=COT(45)"
                         << "1";
    QTest::newRow("pi") << "=PI()"
                        << "3.1415926536";
    QTest::newRow("pow") << "=POW(2,10)"
                         << "1024";
    QTest::newRow("nested calls") << "=SQRT(POW(3,2)+POW(4,2))"
                                  << "5";
    QTest::newRow("fabs log10") << "=FABS(-2)*LOG10(1000)"
                                << "6";
    // Results that are not finite are shown as text and do not turn into an error message.
    QTest::newRow("nan") << "=SQRT(-1)"
                         << "nan";
    QTest::newRow("minus infinity") << "=LOG(0)"
                                    << "-inf";
    // A leading slash keeps the cell from being calculated; the slash itself is not shown.
    QTest::newRow("escaped formula") << "/=1+1"
                                     << "=1+1";
    QTest::newRow("plain text") << "Total"
                                << "Total";
    // The formula stands in B3, so this is 3 * 10 + 2.
    QTest::newRow("row and column") << "=ROW()*10+COLUMN()"
                                    << "32";
    QTest::newRow("sum of range") << "=SUM(A1:A4)"
                                  << "8";
    // With an even count the middle two are averaged, here 2 and 2 of 1, 2, 2, 3.
    QTest::newRow("median") << "=MEDIAN(A1:A4)"
                            << "2";
    QTest::newRow("median odd") << "=MEDIAN(5,1,3)"
                                << "3";
    QTest::newRow("mode") << "=MODE(A1:A4)"
                          << "2";
    // 3 and 1 both occur twice; neither order of appearance nor size upwards decides for 3.
    QTest::newRow("mode tie takes smallest") << "=MODE(3,1,3,1)"
                                             << "1";
    QTest::newRow("average reversed range") << "=AVERAGE(A4:A1)"
                                            << "2";
    // Outside a function a range stands for the corner named first: A1 is 1, so 1 + 1 = 2.
    // Reversed, it is A4, so 3 + 1 = 4.
    QTest::newRow("range as factor") << "=A1:A4+1"
                                     << "2";
    QTest::newRow("reversed range as factor") << "=A4:A1+1"
                                              << "4";
    // The factors keep the three results apart: 12 + 2 * 100 + 7 * 1000 = 7212.
    QTest::newRow("product min max") << "=PRODUCT(A1:A4)+MIN(A2:A4)*100+MAX(A1,7)*1000"
                                     << "7212";
    QTest::newRow("range and values") << "=SUM(A1:A2,10)"
                                      << "13";
    QTest::newRow("text cell reads 0") << "=C2+1"
                                       << "1";
    // A name that leads to no cell of the table reads as 0 and gives no error. The same holds for
    // row 0 and for a column too large for an int.
    QTest::newRow("cell outside table") << "=Z99"
                                        << "0";
    QTest::newRow("name with leading zero row") << "=A0+1"
                                                << "1";
    QTest::newRow("huge name") << "=ZZZZZZZZZZZZZZZZ1+1"
                               << "1";
}

void TstCalculator::formulas()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // C2 holds text and C1 is empty for the cases that read such cells as numbers.
    TableFixture table({{"1", "", ""}, {"2", "", "abc"}, {"2", text, ""}, {"3", "", ""}});
    table.build();
    QCOMPARE(table.shown(2, 1), shown);
}

void TstCalculator::currentCellOfNestedEvaluations()
{
    // A1's nested evaluation must not change the current cell of B3.
    TableFixture table(
        {{"=0", "=ROW()", ""}, {"", "", ""}, {"", "=A1+ROW()*10+COLUMN()", "=B1*100+COLUMN()"}});
    table.build();
    // A1 gives 0, so 0 + 3 * 10 + 2 = 32. Had A1 been left as the current cell, it would be 0 + 10
    // + 1 = 11.
    QCOMPARE(table.shown(2, 1), QStringLiteral("32"));
    // The other direction: B1 must see its own row while C3 is being calculated, so 1 * 100 + 3 =
    // 103 and not 303.
    QCOMPARE(table.shown(2, 2), QStringLiteral("103"));
}

void TstCalculator::referenceLoops_data()
{
    QTest::addColumn<QStringList>("cells"); // one row: A1, B1, C1
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("two cells") << QStringList{"=B1+1", "=A1", ""} << QStringList{Loop, Loop, ""};
    QTest::newRow("self") << QStringList{"=A1*2", "", ""} << QStringList{Loop, "", ""};
    // A ring of three cells is expected to end with 0 in each cell, without the message.
    QTest::newRow("three cells") << QStringList{"=B1", "=C1", "=A1"} << QStringList{"0", "0", "0"};
    QTest::newRow("range over itself") << QStringList{"1", "2", "=SUM(A1:C1)"} << QStringList{"1", "2", Loop};
    // AA1 contains the text A1 but names column 26, outside this table. It reads as 0, so B1 is 1
    // and A1 takes that over.
    QTest::newRow("longer name is no self-reference")
        << QStringList{"=B1", "=AA1+1", ""} << QStringList{"1", "1", ""};
}

void TstCalculator::referenceLoops()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, shown);
    TableFixture table({cells});
    table.build();
    for (int c = 0; c < cells.size(); ++c)
        QCOMPARE(table.shown(0, c), shown.at(c));
}

void TstCalculator::longChainsAndDeepNestingEnd()
{
    // A chain down 300 rows and a formula nested 5000 deep both end without
    // exhausting the stack.
    QList<QStringList> rows;
    // Each cell reads the one below it: A1 holds =A2+1 and A300 holds =A301+1.
    for (int r = 0; r < 300; ++r)
        rows.append({QStringLiteral("=A%1+1").arg(r + 2)});
    rows.append({QString(5000, '(') + "1" + QString(5000, ')')});
    // Row 301 nests parentheses and row 302 nests calls, so both ways into the parser's recursion
    // must end in a syntax error.
    rows.append({"=" + QString(2000, '(') + "1" + QString(2000, ')')});
    rows.append({"=" + QString("SIN(").repeated(1000) + "1" + QString(1000, ')')});
    TableFixture table(rows);
    table.build();
    // Only some text is asked for; the value at the top of the chain is left open.
    QVERIFY(!table.shown(0, 0).isEmpty());
    QVERIFY(table.shown(301, 0).startsWith("Syntax error"));
    QVERIFY(table.shown(302, 0).startsWith("Syntax error"));
}

void TstCalculator::tagReferences()
{
    // Sets the tag to no value first, so the table is built and read before any number has
    // arrived.
    tvtest::TagTestEnv::setNoValue(12);
    TableFixture table(QList<QStringList>{{"=${12}*2", "Flow ${12,%.1f} m3/h"}});
    table.build();
    QCOMPARE(table.shown(0, 0), at("Syntax error", 2)); // "Loading.." is no number
    // The table is not built again: a changed tag value must show up in the cells already there,
    // as 21 * 2 = 42 and, by the format %.1f, as 21.0.
    tvtest::TagTestEnv::setDouble(12, 21);
    QCOMPARE(table.shown(0, 0), QStringLiteral("42"));
    QCOMPARE(table.shown(0, 1), QStringLiteral("Flow 21.0 m3/h"));
    tvtest::TagTestEnv::setDouble(12, 1.24);
    QCOMPARE(table.shown(0, 0), QStringLiteral("2.48"));
    QCOMPARE(table.shown(0, 1), QStringLiteral("Flow 1.2 m3/h"));

    // A cell naming a tag the project does not define has no number: the
    // formulas reading it, directly or through another formula, give none
    // either, not a made-up 0, and say which tag is gone.
    const QString undefined = QStringLiteral("${%1}").arg(TestTags::UndefinedTag);
    // B1 reads the undefined tag through A1, C1 through a range, B2 through B1, and C2 names it
    // itself. D1 and D2 depend only on the 3 in A2.
    TableFixture stale(QList<QStringList>{{undefined, "=A1*2", "=SUM(A1:A2)+1", "=A2"},
                                          {"3", "=B1+1", "=" + undefined + "*2", "=SUM(D1:D1)"}});
    stale.build();
    const QString gone = QStringLiteral("Error: Tag %1 is gone").arg(TestTags::UndefinedTag);
    // Standing alone, the undefined tag looks like one still waiting for its value; the message
    // appears only in formulas.
    QCOMPARE(stale.shown(0, 0), QStringLiteral("Loading.."));
    QCOMPARE(stale.shown(0, 1), gone);
    QCOMPARE(stale.shown(0, 2), gone);
    QCOMPARE(stale.shown(1, 1), gone);
    QCOMPARE(stale.shown(1, 2), gone);
    QCOMPARE(stale.shown(0, 3), QStringLiteral("3")); // cells of defined content count as before
    QCOMPARE(stale.shown(1, 3), QStringLiteral("3"));
}

void TstCalculator::cellNames_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::newRow("A1") << 0 << 0 << "A1";
    QTest::newRow("Z") << 4 << 25 << "Z5";
    QTest::newRow("AA") << 0 << 26 << "AA1";
    QTest::newRow("AB10") << 9 << 27 << "AB10";
    // Letters count like digits from 1 to 26, less one at the end: ZZ is 26 * 26 + 26 - 1 = 701,
    // and AAA follows with 702.
    QTest::newRow("ZZ") << 0 << 701 << "ZZ1";
    QTest::newRow("AAA") << 99 << 702 << "AAA100";
}

void TstCalculator::cellNames()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, name);
    QString encoded;
    TableItem::encodePosition(encoded, row, column);
    QCOMPARE(encoded, name);
    // -5 is no valid position, so both numbers must have been set by the decoder.
    int r = -5;
    int c = -5;
    QVERIFY(TableItem::decodePosition(name.toLower(), r, c));
    QCOMPARE(r, row);
    QCOMPARE(c, column);
}

void TstCalculator::nameDecoding_data()
{
    QTest::addColumn<QString>("name");
    // Decoding refuses row 0, although a formula reads A0 as 0.
    QTest::newRow("row 0") << "A0";
    QTest::newRow("no letters") << "12";
    QTest::newRow("no digits") << "AB";
    QTest::newRow("trailing text") << "A1B";
    // Both this column and the row 99999999999 below exceed an int, so they must be refused and
    // not wrap round to some valid cell.
    QTest::newRow("column too large") << "ZZZZZZZZZZZZ1";
    QTest::newRow("row too large") << "A99999999999";
    QTest::newRow("empty") << "";
}

void TstCalculator::nameDecoding()
{
    QFETCH(QString, name);
    int r = -5;
    int c = -5;
    QVERIFY(!TableItem::decodePosition(name, r, c));
    QCOMPARE(r, -5); // left as they were
    QCOMPARE(c, -5);
}

void TstCalculator::ranges()
{
    QTableWidgetSelectionRange range;
    // The corners may come in either order and in lower case; the range is put in order, so
    // encoding it again gives A1:B3.
    QVERIFY(TableItem::decodeRange("b3:a1", range));
    QCOMPARE(range.topRow(), 0);
    QCOMPARE(range.leftColumn(), 0);
    QCOMPARE(range.bottomRow(), 2);
    QCOMPARE(range.rightColumn(), 1);
    QString name;
    TableItem::encodeRange(name, range);
    QCOMPARE(name, QStringLiteral("A1:B3"));
    // A single cell without a colon is no range, and one bad corner is enough to refuse the whole
    // text.
    QVERIFY(!TableItem::decodeRange("A1", range));
    QVERIFY(!TableItem::decodeRange("A1:B0", range));
}

QTEST_MAIN(TstCalculator)
#include "tst_calculator.moc"
