/*
 * Checks that JSON texts which name a member twice within one object are refused, and that other
 * texts give the same document as Qt's own parser. One table pairs each text with the name to be
 * reported, or a null string for none, and drives repeatedName and then read over the same text. A
 * second table holds malformed texts, for which read must return a null document and a non-empty
 * error.
 */
#include "QorvexApi/message/jsontext.h"

#include <QtTest>

namespace {

// A JSON text written with ' for ".
QByteArray j(const char *text)
{
    // Every ' is replaced, so a text built here cannot hold an apostrophe. Backslashes pass
    // through, so \' becomes an escaped quote.
    return QByteArray(text).replace('\'', '"');
}

} // namespace

// Texts that repeat a name must be refused before Qt's reader sees them: under the
// sanitizer build a repeat that slipped through shows as a leak of this program.
class TestJsonText : public QObject
{
    Q_OBJECT

private slots:
    void repeatedNames_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("repeated"); // null: none

        const QString none;
        QTest::newRow("object dropped") << j("{'a':{'b':1},'a':{'b':2}}") << "a";
        QTest::newRow("array dropped") << j("{'a':[1],'a':2}") << "a";
        QTest::newRow("number dropped") << j("{'a':1,'a':2}") << "a";
        QTest::newRow("escaped letter") << j("{'a':[1],'\\u0061':[2]}") << "a";
        // \q is not a standard JSON escape; the row expects it to count as a plain q, so both
        // names match.
        QTest::newRow("needless escape") << j("{'q':[1],'\\q':[2]}") << "q";
        QTest::newRow("escaped slash") << j("{'a/b':[1],'a\\/b':[2]}") << "a/b";
        QTest::newRow("escaped non-ascii")
            << QByteArray("{\"\xc3\xa9\":[1],\"\\u00E9\":[2]}") << QStringLiteral("\u00e9");
        // An empty name is not a null one. QCOMPARE takes the two as equal, so only the isNull
        // branch in repeatedNames tells them apart.
        QTest::newRow("empty name") << j("{'':[1],'':[2]}") << "";
        QTest::newRow("inside an array") << j("[1,{'x':{},'x':{}}]") << "x";
        QTest::newRow("before a fault") << j("[{'a':[1],'a':[2]}, oops") << "a";
        QTest::newRow("in an inner object") << j("{'q':{'t':[1],'t':[1]},'r':1}") << "t";
        QTest::newRow("same name, two objects") << j("{'a':{'a':1},'b':{'a':[]}}") << none;
        QTest::newRow("value equal to a name") << j("{'a':'a','b':'a','c':['a','a']}") << none;
        QTest::newRow("brackets in strings") << j("{'a':'x\\'}{,\\'a','a2':']'}") << none;
        QTest::newRow("names differ by case") << j("{'a':[1],'A':[2]}") << none;
        // An object of many names is looked through another way than one of a few.
        QByteArray many("{");
        // Leaves n0 to n39 and a trailing comma, so each row below has to add the last member and
        // the closing brace.
        for (int i = 0; i < 40; ++i)
            many += "\"n" + QByteArray::number(i) + "\":[],";
        QTest::newRow("many names, repeat at the end") << many + j("'n3':[]}") << "n3";
        QTest::newRow("many names, escaped repeat") << many + j("'\\u006e7':[]}") << "n7";
        QTest::newRow("many names, none repeated") << many + j("'n40':[]}") << none;
        QTest::newRow("many names, repeat of an inner object's")
            << many + j("'in':{'n1':1},'n41':1}") << none;
        QTest::newRow("server query list")
            << j("{'queryname':'Night','tagfilter':{'itemIdList':[1,2]}}") << none;
    }

    void repeatedNames()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, repeated);

        QCOMPARE(JsonText::repeatedName(text), repeated);
        QString error;
        const QJsonDocument document = JsonText::read(text, &error);
        if (repeated.isNull()) {
            QVERIFY2(error.isEmpty() || document.isNull(), qPrintable(error));
            QCOMPARE(document, QJsonDocument::fromJson(text));
        } else {
            QVERIFY(document.isNull());
            // The quotes are part of the match; a bare "a" could be found in almost any message.
            QVERIFY2(error.contains(QLatin1Char('"') + repeated + QLatin1Char('"')), qPrintable(error));
        }
    }

    // Broken texts are Qt's reader's to refuse, with its reason; none may crash the scan.
    void brokenTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut string") << j("{'a':'abc");
        QTest::newRow("cut escape") << j("{'a\\");
        QTest::newRow("cut unicode escape") << j("{'\\u00");
        // The backslash stands before a two-byte UTF-8 character, so the escape covers more than
        // one byte.
        QTest::newRow("escaped non-ascii") << QByteArray("{\"\\\xc3\xa9\":1}");
        QTest::newRow("bad unicode escape") << j("{'\\u00zz':1}");
        QTest::newRow("mismatched brackets") << j("{'a':[1}]");
        // The brackets balance, so depth alone is the reason to refuse this text.
        QTest::newRow("too deep") << QByteArray(2000, '[') + QByteArray(2000, ']');
        // Closes brackets when none is open, which a scan that tracks nesting must survive.
        QTest::newRow("stray close") << QByteArray("]}]}");
    }

    void brokenTexts()
    {
        QFETCH(QByteArray, text);
        QString error;
        QVERIFY(JsonText::read(text, &error).isNull());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "tst_jsontext.moc"
