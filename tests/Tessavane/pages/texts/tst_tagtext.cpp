/*
 * Checks how display texts containing tag placeholders such as ${7} and script expressions such as
 * #{1/3} turn into the strings shown. Values are written into a shared tag table before each row,
 * the text expander reads them back, and expressions go through ExpressionScript to a worker that
 * belongs to the calling thread. Because both the table and the worker outlive a single test, the
 * table is reset for every row, and later tests compare the worker's start counter rather than
 * assume a fresh one. The second half covers what scripts can do to each other: run forever,
 * exhaust memory, leave variables behind or alter built-ins.
 */
#include "support/tagtestenv.h"

#include "pages/texts/expressionscript.h"
#include "pages/texts/expressionworker.h"
#include "pages/texts/printfformat.h"
#include "pages/texts/tagtext.h"

#include <QElapsedTimer>
#include <QHash>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

// Qt Test runs the private slots in declaration order and feeds each slot the rows from the slot
// of the same name ending in _data. A new data-driven test therefore needs both slots, with
// matching names and matching column types in QFETCH.
class TstTagText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void valueTexts_data();
    void valueTexts();
    void readingQueuesTheTag();
    void expansion_data();
    void expansion();
    void tagValuesNeverBecomeScript();
    void formats_data();
    void formats();
    void hostileExpressions_data();
    void hostileExpressions();
    void expressionsReachOnlyTheLanguage();
    void runawayScriptIsStopped();
    void expressionEndingTheWorkerCostsOnlyItself();
    void arithmeticAsTheEngineComputesIt_data();
    void arithmeticAsTheEngineComputesIt();
    void refreshedTextKeepsItsEngineAndVariables();
    void textsShareOneEngineButNotVariables();
    void nothingAScriptDoesOutlivesIt_data();
    void nothingAScriptDoesOutlivesIt();

private:
    // Null until initTestCase fills it. It is held for the whole run, since the static setters
    // used by the tests are called after it has been created, and it is released together with the
    // test object.
    std::unique_ptr<tvtest::TagTestEnv> m_env;
};

void TstTagText::initTestCase()
{
    // The environment comes first, before any tag is written or any worker is asked for.
    m_env = std::make_unique<tvtest::TagTestEnv>();
    // These tests mean the engine's answers; how a start is waited for has its own.
    ExpressionWorker::forThisThread()->setWaitsForStart(true);
}

// Qt Test calls this before every data row as well as before every plain test, so a row may
// overwrite a tag without affecting the next one. The status loop has to come before the setDouble
// calls: it also covers 5, 7, 8 and 10, and run afterwards it would take their values away again.
// Tags 0, 9 and 11 deliberately stay without a value, and several expected texts depend on that.
void TstTagText::init()
{
    // Every tag back to "no value yet", then the values the tables use.
    for (quint32 id : {0u, 5u, 7u, 8u, 9u, 10u, 11u})
        tvtest::TagTestEnv::setStatus(id, TagValueTable::NoValueStatus);
    tvtest::TagTestEnv::setDouble(7, 12);
    tvtest::TagTestEnv::setDouble(8, 3.14159);
    tvtest::TagTestEnv::setDouble(5, 2.5);
    tvtest::TagTestEnv::setDouble(10, -3);
}

void TstTagText::valueTexts_data()
{
    QTest::addColumn<int>("tagId");
    QTest::addColumn<qint32>("status");
    QTest::addColumn<quint32>("typeCode");
    QTest::addColumn<QString>("expected");
    // Type code 7 reads the raw value back as the double that was stored, so it serves as the
    // ordinary case that the rows below vary one column at a time.
    QTest::newRow("value") << 9 << 0 << 7u << "1.5";
    // The byte kind reads byte 0 of the raw value (0x3F of 1.5): a number, not a character.
    QTest::newRow("one-byte value") << 9 << 0 << 16u << "63";
    QTest::newRow("no value yet") << 9 << TagValueTable::NoValueStatus << 7u << "Loading..";
    QTest::newRow("not allowed") << 9 << -1 << 7u << "Not Allowed";
    QTest::newRow("device lost") << 9 << 0 << 0xFFFFFFFFu << "Disconnected";
    QTest::newRow("not allowed wins over lost device") << 9 << -1 << 0xFFFFFFFFu << "Not Allowed";
    // The last two rows sit just outside both ends of the id range 0 to 63999 and expect an empty
    // text, not one of the status texts.
    QTest::newRow("negative id") << -1 << 0 << 7u << "";
    QTest::newRow("id past the table") << 64000 << 0 << 7u << "";
}

void TstTagText::valueTexts()
{
    QFETCH(int, tagId);
    QFETCH(qint32, status);
    QFETCH(quint32, typeCode);
    QFETCH(QString, expected);
    // The rows with ids -1 and 64000 must not be written: converted to quint32, -1 would become
    // 4294967295. For those rows only the reading side is exercised.
    if (tagId >= 0 && tagId < 64000)
        tvtest::TagTestEnv::setDouble(quint32(tagId), 1.5, status, typeCode);
    QCOMPARE(TagText::getTagValueString(tagId), expected);
}

void TstTagText::readingQueuesTheTag()
{
    Comm::instance()->comm_manager_check(); // empties the queue (not logged in: nothing sent)
    // A copy, not a reference, so it keeps the queue as it was before the text is expanded.
    const auto before = Comm::instance()->tagTable().pending();
    // Expanded only for its side effect; the resulting text is dropped. Looking up tag 11 is what
    // should place it among the pending tags.
    TagText::getResultString(QStringLiteral("${11}"));
    QVERIFY(Comm::instance()->tagTable().pending().contains(11) || before.contains(11));
}

void TstTagText::expansion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "no placeholders here"
                           << "no placeholders here";
    QTest::newRow("one") << "Level: ${7}"
                         << "Level: 12";
    QTest::newRow("twice") << "${7}${7}"
                           << "1212";
    QTest::newRow("format") << "${8,%.2f}"
                            << "3.14";
    QTest::newRow("format with percent") << "${8,%.1f%%}"
                                         << "3.1%";
    // With a format, a defined tag that has no value yet is shown as the number zero, while the
    // same tag without a format gives Loading.. as in the value texts. The next row shows that a
    // tag the project does not define keeps Loading.. even with a format.
    QTest::newRow("format of no value") << "${9,%.2f}"
                                        << "0.00";
    QTest::newRow("format of a tag the project does not define")
        << QStringLiteral("${%1,%.2f} degC").arg(TestTags::UndefinedTag) << "Loading.. degC";
    // Three outcomes need telling apart here. %d is accepted as part of the placeholder but the
    // value is shown unformatted, whereas a space before the format or a %g means the placeholder
    // is not recognised at all and stays in the text literally.
    QTest::newRow("d is not applied") << "${7,%d}"
                                      << "12";
    QTest::newRow("space stays") << "${7, %f}"
                                 << "${7, %f}";
    QTest::newRow("g stays") << "${7,%g}"
                             << "${7,%g}";
    QTest::newRow("outside the table") << "${70000}"
                                       << "";
    QTest::newRow("letters outside the set") << "${abc}"
                                             << "${abc}";
    // Tag 0 has no value after init, so Loading.. shows that the lookup really reached tag 0 and
    // not tag 1.
    QTest::newRow("non-integer id reads tag 0") << "${1.5}"
                                                << "Loading..";
    QTest::newRow("unclosed") << "${7"
                              << "${7";
    QTest::newRow("expression") << "#{1/3}"
                                << "0.33";
    QTest::newRow("division by zero") << "#{1/0}"
                                      << "inf";
    // An expression result is shown as a number with two decimals. A string that does not convert
    // gives nan, while '3'*2 further down is converted by the script itself and gives 6.00.
    QTest::newRow("string") << "#{'a'}"
                            << "nan";
    QTest::newRow("empty expression") << "#{}"
                                      << "#{}";
    QTest::newRow("unclosed expression") << "#{1+1"
                                         << "#{1+1";
    // Expressions of one text run from left to right in a common scope: x=2 shows 2.00, and the
    // second expression then finds x and gives 6.00.
    QTest::newRow("variables carry over") << "#{x=2}-#{x*3}"
                                          << "2.00-6.00";
    QTest::newRow("tag in expression") << "#{${5}*2}"
                                       << "5.00";
    // The value of tag 10 is -3. Pasting it in as text would give 10--3, which is a syntax error
    // in script; handed over as a number it gives 13.
    QTest::newRow("negative tag in expression") << "#{10-${10}}"
                                                << "13.00";
    QTest::newRow("tag without value in expression") << "#{${9}*2}"
                                                     << "nan";
    QTest::newRow("Math") << "#{Math.max(1, ${7})}"
                          << "12.00";
    QTest::newRow("syntax error") << "#{1+*2}"
                                  << "nan";
    // toFixed returns the string "3", which is turned back into a number and then formatted, hence
    // 3.00 and not 3.
    QTest::newRow("number methods") << "#{(${5}).toFixed(0)}"
                                    << "3.00";
    QTest::newRow("a string made a number") << "#{'3'*2}"
                                            << "6.00";
    QTest::newRow("global functions") << "#{parseInt(${7}) + Number('1')}"
                                      << "13.00";
    QTest::newRow("two formats in one placeholder") << "${8,%f%f}"
                                                    << "3.14159";
}

void TstTagText::expansion()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TagText::getResultString(text), expected);
}

// Uses expand with its own lookup function, so value texts can be chosen freely without touching
// the tag table. The lookup returns an empty string for ids other than 1 and 2.
void TstTagText::tagValuesNeverBecomeScript()
{
    // A value text that looks like script must reach the engine as a number.
    const auto hostile = [](int id) {
        return id == 1 ? QStringLiteral("1;x=99") : id == 2 ? QStringLiteral("4") : QString();
    };
    // If the text "1;x=99" were pasted into the source it would run as two statements and give 99.
    // As an operand it is no number, so the result is nan.
    QCOMPARE(TagText::expand(QStringLiteral("#{${1}}"), hostile), QStringLiteral("nan"));
    // Had the value been joined as a string, 4 and 1 could give 41; the expected 5.00 shows a
    // numeric addition. The two results stand side by side without a separator.
    QCOMPARE(TagText::expand(QStringLiteral("#{x=1}#{${2}+x}"), hostile), QStringLiteral("1.005.00"));
    // Outside an expression the value text is inserted as it is, so v=4 has no decimals, while the
    // product of the same tag gets the two decimals of an expression result.
    QCOMPARE(TagText::expand(QStringLiteral("v=${2} #{${2}*${2}}"), hostile), QStringLiteral("v=4 16.00"));
}

void TstTagText::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("flavor");
    QTest::addColumn<QString>("expected"); // null: not applied
    // The minimum width of 8 counts the decimal point and the decimals: 3.142 has five characters,
    // so three zeros are put in front. The two flavors accept different formats: %g is refused for
    // a placeholder but taken, even with a plus flag, for a label.
    QTest::newRow("placeholder width") << "%08.3f" << int(PrintfFormat::Placeholder) << "0003.142";
    QTest::newRow("placeholder e") << "%.1e" << int(PrintfFormat::Placeholder) << "3.1e+00";
    QTest::newRow("placeholder g") << "%g" << int(PrintfFormat::Placeholder) << QString();
    QTest::newRow("placeholder plus flag") << "%+f" << int(PrintfFormat::Placeholder) << QString();
    QTest::newRow("label g with flags") << "v=%+g" << int(PrintfFormat::Label) << "v=+3.14159";
    // A label without any conversion counts as applied and returns its own text, so the result
    // must be neither null nor changed by the value.
    QTest::newRow("label literal only") << "Val is " << int(PrintfFormat::Label) << "Val is ";
    QTest::newRow("label s") << "%s" << int(PrintfFormat::Label) << QString();
    QTest::newRow("label n") << "%n" << int(PrintfFormat::Label) << QString();
    QTest::newRow("label star width") << "%*f" << int(PrintfFormat::Label) << QString();
    QTest::newRow("two conversions") << "%f %f" << int(PrintfFormat::Label) << QString();
    QTest::newRow("huge width") << "%999999999f" << int(PrintfFormat::Label) << QString();
    QTest::newRow("huge precision") << "%.100000f" << int(PrintfFormat::Placeholder) << QString();
    QTest::newRow("trailing percent") << "%" << int(PrintfFormat::Label) << QString();
}

void TstTagText::formats()
{
    QFETCH(QString, format);
    QFETCH(int, flavor);
    QFETCH(QString, expected);
    const QString got = PrintfFormat::apply(format, 3.14159, PrintfFormat::Flavor(flavor));
    // QString compares a null string and an empty one as equal, so null, which means not applied,
    // has to be checked separately.
    QCOMPARE(got.isNull(), expected.isNull());
    QCOMPARE(got, expected);
}

void TstTagText::hostileExpressions_data()
{
    // What no expression may do: run on, or take memory without bound.
    QTest::addColumn<QString>("text");
    QTest::newRow("endless while") << "#{while(1);}";
    QTest::newRow("endless for") << "#{for(;;);}";
    QTest::newRow("recursion") << "#{f=(n)=>f(n+1);f(1)}";
    QTest::newRow("huge string") << "#{'x'.repeat(1e9)}";
    QTest::newRow("huge string from number") << "#{1..toString().repeat(1e9)}";
    // Each pass doubles the string, so 40 passes would reach 2 to the power of 40, about 1.1
    // million million characters. No single step looks large, which is what sets this row apart
    // from the repeat rows.
    QTest::newRow("doubled string") << "#{var s = 'x'; for (var i = 0; i < 40; ++i) s += s; s.length}";
    QTest::newRow("huge array") << "#{Array(1e9).fill(0)}";
    QTest::newRow("huge array of arrays") << "#{var a = []; for (;;) a.push([1, 2, 3, 4])}";
    QTest::newRow("huge typed array") << "#{new Float64Array(1e8).fill(1).length}";
    // The expression itself finishes with 1, but every promise reaction queues another one, so the
    // work after it never runs dry.
    QTest::newRow("endless promises") << "#{var p = () => Promise.resolve().then(p); p(); 1}";
}

void TstTagText::hostileExpressions()
{
    QFETCH(QString, text);
    QElapsedTimer clock;
    clock.start();
    const QString result = TagText::getResultString(text);
    // The value 1.00 is allowed for the promise row, whose expression does have a result. For the
    // others nan is the expected outcome, and the actual text is printed on failure.
    QVERIFY2(result == QLatin1String("nan") || result == QLatin1String("1.00"), qPrintable(result));
    QVERIFY(clock.elapsed() < TestWait::Ms);
    // The next text is served as ever.
    QCOMPARE(TagText::getResultString(QStringLiteral("#{Math.max(${7}, 1)}")), QStringLiteral("12.00"));
}

// A page text is downloaded: its expressions reach the language's own
// built-ins and nothing of the host (no printing, files, network, modules).
void TstTagText::expressionsReachOnlyTheLanguage()
{
    ExpressionScript script;
    // Function('return this')() fetches the global object itself, and getOwnPropertyNames also
    // reports names that are not enumerable. A name missing from the list makes the script throw,
    // so evaluate does not return 1 and the error text lists the extra names. An engine that gains
    // a new standard global needs that name added here.
    const QString globals = QStringLiteral(
        "var known = ['Object', 'Function', 'Array', 'String', 'Boolean', 'Number', 'Symbol', 'Date', "
        "'RegExp',"
        " 'Error', 'EvalError', 'RangeError', 'ReferenceError', 'SyntaxError', 'TypeError', 'URIError',"
        " 'Math', 'JSON', 'Reflect', 'Proxy', 'Promise', 'Map', 'Set', 'WeakMap', 'WeakSet', 'ArrayBuffer',"
        " 'SharedArrayBuffer', 'DataView', 'Atomics', 'Int8Array', 'Uint8Array', 'Uint8ClampedArray',"
        " 'Int16Array', 'Uint16Array', 'Int32Array', 'Uint32Array', 'Float32Array', 'Float64Array', 'NaN',"
        " 'Infinity', 'undefined', 'eval', 'parseInt', 'parseFloat', 'isNaN', 'isFinite', 'decodeURI',"
        " 'decodeURIComponent', 'encodeURI', 'encodeURIComponent', 'escape', 'unescape'];"
        "var extra = Object.getOwnPropertyNames(Function('return this')()).filter(function (n) {"
        " return known.indexOf(n) < 0; });"
        "if (extra.length) throw 'host names: ' + extra.join(', '); 1");
    QCOMPARE(script.evaluate(globals), 1.0);
    QVERIFY2(script.errorString().isEmpty(), qPrintable(script.errorString()));
    // No module loader either, static or dynamic.
    for (const QString &source :
         {QStringLiteral("import('/etc/passwd'); 1"), QStringLiteral("import x from '/etc/passwd'; 1"),
          QStringLiteral("require('fs'); 1"), QStringLiteral("Qt.include('x.js'); 1")}) {
        // Every source ends in 1, so a loader that worked would return 1. Require nan, whether the
        // source fails to parse, as a static import does outside a module, or throws because a
        // name such as require is unknown.
        QVERIFY2(std::isnan(script.evaluate(source)), qPrintable(source));
    }
}

void TstTagText::runawayScriptIsStopped()
{
    ExpressionScript script;
    script.setTimeLimit(50);
    // The short limit of 50 ms keeps the test quick, and the error text must quote the limit in
    // force.
    QVERIFY(std::isnan(script.evaluate(QStringLiteral("for(;;){}"))));
    QVERIFY2(script.errorString().contains(QLatin1String("50 ms")), qPrintable(script.errorString()));
    // The engine serves the next expression after being stopped.
    QCOMPARE(script.evaluate(QStringLiteral("Math.max(2, 6)")), 6.0);
    // Being stopped is no exception a script could catch.
    QVERIFY(std::isnan(script.evaluate(QStringLiteral("for (;;) try { for (;;); } catch (e) {}"))));
    QCOMPARE(script.evaluate(QStringLiteral("Math.max(2, 6)")), 6.0);

    // Each expression has its own time: a variable whose reading never ends
    // stops the one that reads it, not those before or after it.
    const QList<double> values = script.evaluate(
        {{QStringLiteral("Object.defineProperty(this, 'g', {get: function () { for (;;); }}); 1"), {}},
         {QStringLiteral("g"), {}},
         {QStringLiteral("Math.max(2, 7)"), {}}});
    QCOMPARE(values.size(), 3);
    QCOMPARE(values.at(0), 1.0);
    QVERIFY(std::isnan(values.at(1)));
    QCOMPARE(values.at(2), 7.0);
    QVERIFY(script.errors().at(0).isEmpty());
    QVERIFY(!script.errors().at(1).isEmpty());
}

// An expression the worker cannot stop in time, or that takes too much
// memory, ends the worker: it shows nan, the others of its text keep what
// they compute (and see what came before it), and the next refresh with the
// same values passes over it at once instead of ending another worker.
void TstTagText::expressionEndingTheWorkerCostsOnlyItself()
{
    ExpressionScript script;
    // The third expression needs both x from the first and its own operand 3, giving 6. It can
    // only succeed if the assignment made before the worker ended is available again in the worker
    // that follows.
    const QList<ExpressionScript::Expression> text{{QStringLiteral("x = 2"), {}},
                                                   {QStringLiteral("new Array(1e9).fill(0).length"), {}},
                                                   {QStringLiteral("x * __tagOperands[0]"), {3}}};
    const int before = ExpressionWorker::started();
    QList<double> values = script.evaluate(text);
    QCOMPARE(values.size(), 3);
    QCOMPARE(values.at(0), 2.0);
    QVERIFY(std::isnan(values.at(1)));
    QCOMPARE(values.at(2), 6.0);
    QVERIFY2(script.errors().at(1).startsWith(QLatin1String("stopped")), qPrintable(script.errors().at(1)));
    const int started = ExpressionWorker::started();
    // The counter must have risen, which shows that a replacement worker was really started. The
    // second evaluation below must then leave it unchanged while still giving the same values and
    // an error for the middle expression.
    QVERIFY(started > before);
    values = script.evaluate(text);
    QCOMPARE(values.at(2), 6.0);
    QVERIFY(std::isnan(values.at(1)));
    QVERIFY(!script.errors().at(1).isEmpty());
    QCOMPARE(ExpressionWorker::started(), started);
}

void TstTagText::arithmeticAsTheEngineComputesIt_data()
{
    // Plain sums and products of numbers and tag values give what the script
    // engine gives, to the bit; whatever is not plain arithmetic, the engine's.
    QTest::addColumn<QString>("source");
    // The list mixes plain arithmetic with near misses. 7 % -3 is 1 and -7 % 3 is -1, as the
    // remainder takes the sign of the dividend; 2*3%4 goes from left to right and gives 2; 4//2
    // followed by a new line and +1 is a comment and gives 5. With two operands supplied,
    // __tagOperands[2] is undefined and becomes nan.
    const QStringList sources{"1+2*3",
                              "(1+2)*3",
                              "-2*3",
                              "5 - -2",
                              "- -2",
                              "+4",
                              "7 % -3",
                              "-7 % 3",
                              "5.5 % 2",
                              "1/0",
                              "-1/0",
                              "0/0",
                              "-0",
                              "0 * -1",
                              "0.1+0.2",
                              ".5*4",
                              "1.",
                              "1e3/7",
                              "2.5e-3*4",
                              "1E+2-1",
                              "1e400",
                              "017",
                              "0x10",
                              "08",
                              "1/3*3",
                              "((((1))))",
                              "10-2-3",
                              "2*3%4",
                              "4//2\n+1",
                              "4/*x*/2",
                              "2**3",
                              "5--2",
                              "2++3",
                              "3 4",
                              "1+",
                              "",
                              "(1",
                              "1)",
                              "x=2",
                              "Math.PI*2",
                              "\t1 +\n 2 ",
                              "1;2",
                              "1,2",
                              "6 /= 2",
                              "1<2",
                              " __tagOperands[0] *2",
                              "__tagOperands[1]-__tagOperands[0]/3",
                              "__tagOperands[2]",
                              "__tagOperands [0]",
                              "-__tagOperands[1]",
                              "1/(0*-1)",
                              "-6 % 3",
                              "__tagOperands[1]*0"};
    // Each source doubles as its row name. The empty source gets a word instead, and line breaks
    // are escaped so that a name stays on one line in the test log.
    for (const QString &source : sources)
        QTest::newRow(qPrintable(source.isEmpty()
                                     ? QStringLiteral("empty")
                                     : QString(source).replace(QLatin1Char('\n'), QLatin1String("\\n"))))
            << source;
}

void TstTagText::arithmeticAsTheEngineComputesIt()
{
    QFETCH(QString, source);
    const QList<double> operands{60.5, -1.25};
    ExpressionScript fast;
    const double got = fast.evaluate(source, operands);
    // The engine's answer to the same source.
    const QList<ExpressionWire::Output> engine = ExpressionWorker::forThisThread()->evaluate(
        {{source, operands}}, ExpressionScript::DefaultTimeLimitMs);
    QCOMPARE(engine.size(), 1);
    const double expected = engine.first().value;
    // NaN is unequal to itself, so it needs its own check before any comparison of values.
    if (std::isnan(expected)) {
        QVERIFY2(std::isnan(got), qPrintable(QString::number(got)));
    } else {
        QCOMPARE(got, expected);
        // Zero and minus zero compare equal, yet 1 divided by them gives inf or -inf. Rows such as
        // 0 * -1 and -6 % 3 give minus zero and are told apart only here.
        QCOMPARE(std::signbit(got), std::signbit(expected));
        QVERIFY(fast.errorString().isEmpty());
    }
}

void TstTagText::refreshedTextKeepsItsEngineAndVariables()
{
    QHash<int, QString> values{{1, QStringLiteral("2")}, {2, QStringLiteral("3")}};
    // Captures the hash by reference, so changing an entry later is seen by the next expand, just
    // as a new tag value would be.
    const auto source = [&values](int id) {
        return values.value(id);
    };
    TagTextExpander first;
    TagTextExpander second;
    const QString text = QStringLiteral("#{x=${1}*10}/#{x+${2}}");

    // Refreshes with unchanged values evaluate nothing again.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(first.expand(text, source), QStringLiteral("20.00/23.00"));
    QCOMPARE(first.evaluationRuns(), 1);
    values[2] = QStringLiteral("4");
    QCOMPARE(first.expand(text, source), QStringLiteral("20.00/24.00"));
    // Only the second expression uses tag 2, yet the count rises by one for the whole text,
    // because both expressions go out together in a single run.
    QCOMPARE(first.evaluationRuns(), 2);
    // Another text on the same expander is evaluated anew.
    QCOMPARE(first.expand(QStringLiteral("#{${1}+${2}}"), source), QStringLiteral("6.00"));

    // Variables live for one refresh of one text: neither the next refresh
    // nor another text sees them.
    QCOMPARE(first.expand(QStringLiteral("#{y=5}"), source), QStringLiteral("5.00"));
    QCOMPARE(first.expand(QStringLiteral("#{y}"), source), QStringLiteral("nan"));
    QCOMPARE(second.expand(QStringLiteral("#{z=7}#{z}"), source), QStringLiteral("7.007.00"));
    QCOMPARE(first.expand(QStringLiteral("#{z}"), source), QStringLiteral("nan"));
    QCOMPARE(second.expand(QStringLiteral("#{Math.max(z, 1)}"), source), QStringLiteral("nan"));
    // Math and the number helpers survive the clearing.
    QCOMPARE(second.expand(QStringLiteral("#{Math.max(2, 1)}"), source), QStringLiteral("2.00"));
}

void TstTagText::textsShareOneEngineButNotVariables()
{
    // The expressions of one call see what the earlier ones assigned or
    // declared; the next call, as another text, sees none of it.
    ExpressionScript a;
    ExpressionScript b;
    // value(2) gives 0.0 if the list is too short, so a missing result fails the comparison
    // instead of reading past the end. The sum is x = 1 plus w = 2.
    QCOMPARE(a.evaluate({{QStringLiteral("x=1"), {}},
                         {QStringLiteral("var w = x + 1"), {}},
                         {QStringLiteral("x + w"), {}}})
                 .value(2),
             3.0);
    QCOMPARE(b.evaluate({{QStringLiteral("x=2"), {}}, {QStringLiteral("x"), {}}}).value(1), 2.0);
    QVERIFY(std::isnan(a.evaluate(QStringLiteral("x"))));
    QVERIFY(std::isnan(b.evaluate(QStringLiteral("w"))));

    // A page of expression texts starts no worker of its own per text.
    const auto source = [](int id) {
        return QString::number(id);
    };
    // Taken after the evaluations above, when this thread's worker is already running, so 200
    // further expanders must leave the count exactly as it is.
    const int before = ExpressionWorker::started();
    std::vector<std::unique_ptr<TagTextExpander>> texts;
    for (int i = 0; i < 200; ++i) {
        texts.push_back(std::make_unique<TagTextExpander>());
        // Each text uses the same variable name v with a different value. For i = 199 the expected
        // text is 199.00+398.00; a v left over from another text would show up as a wrong second
        // number.
        QCOMPARE(texts.back()->expand(QStringLiteral("#{v=${%1}}+#{v*2}").arg(i), source),
                 QStringLiteral("%1.00+%2.00").arg(i).arg(2 * i));
    }
    QCOMPARE(ExpressionWorker::started(), before);
}

void TstTagText::nothingAScriptDoesOutlivesIt_data()
{
    // After the first, another text's probe sees a fresh engine.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<double>("expected");
    // Most probes are conditions whose true result arrives as the number 1; the others compute a
    // value that a leftover change would alter or turn into nan.
    const auto row = [](const char *name, const char *first, const char *probe, double expected) {
        QTest::newRow(name) << QString::fromUtf8(first) << QString::fromUtf8(probe) << expected;
    };
    row("Math member added", "Math.k = 7", "Math.k === undefined", 1);
    row("Math function replaced", "Math.abs = Math.floor", "Math.abs(-1.5)", 1.5);
    row("Math function deleted", "delete Math.abs", "Math.abs(-2)", 2);
    row("Math constant", "Math.PI = 3", "Math.PI > 3.14", 1);
    row("Math given a prototype", "Object.setPrototypeOf(Math, {k: 7})", "Math.k === undefined", 1);
    row("isNaN replaced", "isNaN = function () { return 0; }", "isNaN(NaN)", 1);
    row("isFinite replaced", "isFinite = 0", "isFinite(1)", 1);
    row("JSON replaced", "JSON = 1", "typeof JSON == 'object'", 1);
    row("JSON method replaced", "JSON.parse = 1", "typeof JSON.parse == 'function'", 1);
    row("Object.prototype", "Object.prototype.p = 1", "({}).p === undefined && Math.p === undefined", 1);
    // With a surviving valueOf, +{} would be 42 and isNaN would be false; in a fresh engine it is
    // NaN.
    row("Object.prototype valueOf", "Object.prototype.valueOf = function () { return 42; }", "isNaN(+{})", 1);
    row("Object.prototype getter",
        "Object.defineProperty(Object.prototype, 'h', {get: function () { return 1; }})",
        "({}).h === undefined", 1);
    row("Array.prototype", "Array.prototype.q = 1; Array.prototype.push = 0",
        "[].q === undefined && [].push(1)", 1);
    row("String.prototype", "String.prototype.r = 1", "''.r === undefined", 1);
    // Built-in prototypes can be reached without naming their global, here through the constructor
    // of any function and below through a number literal. Restoring the named globals alone would
    // miss these.
    row("Function.prototype through a function", "Math.abs.constructor.prototype.w = 5",
        "Math.abs.w === undefined", 1);
    row("Number.prototype through a number", "(1).constructor.prototype.n = 5", "(2).n === undefined", 1);
    row("iterator prototype", "Object.getPrototypeOf([][Symbol.iterator]()).i = 1",
        "[][Symbol.iterator]().i === undefined", 1);
    row("defineProperty on the global", "Object.defineProperty(this, 'g', {value: 1})",
        "typeof g == 'undefined'", 1);
    row("the real global", "Function('return this')().g = 1", "typeof g == 'undefined'", 1);
    row("deleting a global", "delete this.Math; delete Function('return this')().Math", "Math.abs(-3)", 3);
    row("this", "this.x = 1", "typeof x == 'undefined'", 1);
    row("var", "var w = 1", "typeof w == 'undefined'", 1);
    row("let", "let l = 1", "typeof l == 'undefined'", 1);
    row("const", "const c = 1", "typeof c == 'undefined'", 1);
    row("function", "function f() { return 1; }", "typeof f == 'undefined'", 1);
    // Calling eval through (0, eval) makes it an indirect call, which runs in the global scope
    // instead of the scope of the expression.
    row("global eval var", "(0, eval)('var e1 = 1')", "typeof e1 == 'undefined'", 1);
    row("global eval let", "(0, eval)('let e2 = 1')", "typeof e2 == 'undefined'", 1);
    row("eval replaced", "eval = 1", "eval('2') * 3", 6);
    row("implicit global", "Function('i1 = 1')()", "typeof i1 == 'undefined'", 1);
    // If the frozen state survived, y could not be created and reading it would fail, so the probe
    // would not give 3.
    row("global frozen by a script", "Object.freeze(Function('return this')())", "y = 3; y", 3);
    row("global made non-extensible", "Object.preventExtensions(this)", "y = 3; y", 3);
    row("Math frozen by a script", "Object.freeze(Math)", "Math.max(1, 4)", 4);
    // The probe passes no operands, so the array length must be 0 and the comparison adds 1. A
    // pushed element or an inherited index 5 would change the sum.
    row("operand array", "__tagOperands.push(9); Array.prototype[5] = 1",
        "__tagOperands.length + (([])[5] === undefined)", 1);
    // The reaction runs only after the expression has produced its value, so cleaning up must also
    // cover changes made by such late work.
    row("a promise's reaction", "Promise.resolve().then(function () { Math.k = 1; this.k = 1; k2 = 1; })",
        "Math.k === undefined && typeof k == 'undefined' && typeof k2 == 'undefined'", 1);
    row("Date.prototype", "Date.prototype.x = 1", "new Date().x === undefined", 1);
    row("Promise.prototype", "Promise.prototype.then = 1", "typeof Promise.resolve().then == 'function'", 1);
}

void TstTagText::nothingAScriptDoesOutlivesIt()
{
    QFETCH(QString, first);
    QFETCH(QString, probe);
    QFETCH(double, expected);
    ExpressionScript poisoning;
    // The result is ignored on purpose: some of these scripts have no numeric value, and only what
    // they leave behind matters.
    poisoning.evaluate(first);
    ExpressionScript later;
    const double got = later.evaluate(probe);
    // An exact comparison also fails when the probe itself throws, because its result is then NaN,
    // and the message includes the error text.
    QVERIFY2(got == expected, qPrintable(QStringLiteral("%1 %2").arg(got).arg(later.errorString())));
}

// Runs the tests under a QCoreApplication, without a GUI. The moc include after it is needed
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstTagText)
#include "tst_tagtext.moc"
