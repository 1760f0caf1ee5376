/*
 * Compares the streaming page reader with Qt's DOM on the same bytes. Each document goes through
 * checkAgainstDom, which first walks the two trees side by side and then compares the pages built
 * from them by writing both out and comparing the bytes. The documents are small hand-made rows on
 * the one hand and the page files of two generated demo projects on the other. A last test states
 * some expected values outright, without the DOM as judge.
 */
#include "pagetestsupport.h"

#include "demoprojectbuilder.h"
#include "projectfiles/pagefileformat.h"
#include "projectfiles/pagexmltree.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

using Attributes = QList<std::pair<QString, QString>>;

// XML gives attribute order no meaning and the DOM's map promises none, so both lists are put into
// one order, by name and then value, before they are compared.
Attributes sorted(Attributes list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// The qualified name keeps the prefix, as in p:x, which is also what the DOM reports when
// namespace processing is off.
Attributes attributesOf(const PageXmlElement &e)
{
    Attributes list;
    for (const QXmlStreamAttribute &a : e.attributes())
        list.append({a.qualifiedName().toString(), a.value().toString()});
    return sorted(list);
}

Attributes attributesOf(const QDomElement &e)
{
    Attributes list;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i)
        list.append({map.item(i).toAttr().name(), map.item(i).toAttr().value()});
    return sorted(list);
}

// The first difference between the tree and the DOM element, walked side by
// side: names, attributes, whole texts and child elements; empty when none.
QString difference(const PageXmlElement &tree, const QDomElement &dom, const QString &path = QString())
{
    // The path grows with each level, for example /ScadaFile/ItemList/Item, so a failing row names
    // the element where the trees part.
    const QString here = path + QLatin1Char('/') + dom.tagName();
    if (tree.tagName() != dom.tagName())
        return QStringLiteral("%1: name %2").arg(here, tree.tagName());
    if (attributesOf(tree) != attributesOf(dom))
        return QStringLiteral("%1: attributes differ").arg(here);
    // text() takes in the text of all descendants, so this check alone cannot tell where a piece
    // belongs. In <A><B>x</B>y</A>, A reads "xy" even if y were wrongly kept in B; the difference
    // shows only one level down, where B must read "x".
    if (tree.text() != dom.text())
        return QStringLiteral("%1: text \"%2\", the DOM reads \"%3\"").arg(here, tree.text(), dom.text());
    PageXmlElement t = tree.firstChildElement();
    QDomElement d = dom.firstChildElement();
    // Both sides advance together and the loop stops when either runs out; the check after it then
    // catches an element left over on one side.
    for (; !t.isNull() && !d.isNull(); t = t.nextSiblingElement(), d = d.nextSiblingElement()) {
        const QString inner = difference(t, d, here);
        if (!inner.isEmpty())
            return inner;
    }
    if (!t.isNull() || !d.isNull())
        return QStringLiteral("%1: child elements differ in number").arg(here);
    return QString();
}

// The false switches namespace processing off: prefixes stay part of the names, and xmlns
// declarations stay ordinary attributes. With it on, the two trees would disagree on every
// prefixed name.
QDomDocument domOf(const QByteArray &bytes)
{
    QDomDocument document;
    QString error;
    if (!document.setContent(bytes, false, &error))
        qWarning("DOM does not read the document: %s", qPrintable(error));
    return document;
}

// A page as the writer writes it: equal pages give equal bytes.
QByteArray written(ScaFileData *page)
{
    // One path for every page: the writer records it in the page.
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.sca"));
    // The page is passed without const because saving stores the path in it. A failed save gives
    // empty bytes.
    if (!ScaFileProcessor::saveFileData(page, file))
        return QByteArray();
    // The bytes are read back at once, since the next call writes over the same file.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rec is deduced from the reader and from the list, so pairing a reader with the list of another
// kind does not compile. The element is passed by non-const reference because the readers take a
// plain pointer to it.
template <class Rec>
void readDomItem(Rec *(*reader)(QDomElement *), QDomElement &item, QList<Rec *> &into)
{
    into.append(reader(&item));
}

// The page's items read one by one from the DOM with the per-kind readers;
// the page's own settings taken from the streamed page (compared as trees).
PagePtr domPage(const QDomDocument &document, const ScaFileData &streamed)
{
    using namespace PageFileFormat;
    PagePtr page(new ScaFileData);
    // With the page settings copied over, a difference in the written bytes can come only from the
    // items.
    page->sceneData = streamed.sceneData;
    page->layers = streamed.layers;
    page->layerIds = streamed.layerIds;
    // Without an ItemList this is a null element, the loop below does not run, and the page stays
    // without items.
    const QDomElement list = document.documentElement().firstChildElement(QStringLiteral("ItemList"));
    for (QDomElement item = list.firstChildElement(QStringLiteral("Item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("Item"))) {
        const QDomElement typeElement = item.firstChildElement(QStringLiteral("ItemType"));
        // An item without an ItemType counts as a process object. A type that matches no branch
        // adds nothing to the page.
        const QString type = typeElement.isNull() ? QLatin1String(kTypeObject) : typeElement.text();
        if (type == QLatin1String(kTypeObject)) {
            readDomItem(ScaFileProcessor::scadaObjectFromXML, item, page->scadaObjects);
            // The reader sees one element and not the page, so the page-wide list of tags has to
            // be filled here.
            page->tagIdsInUse.append(page->scadaObjects.last()->tagID_label);
        } else if (type == QLatin1String(kTypeText))
            readDomItem(ScaFileProcessor::textItemFromXML, item, page->textItems);
        else if (type == QLatin1String(kTypeSchedule))
            readDomItem(ScaFileProcessor::schItemFromXML, item, page->scheduleItems);
        else if (type == QLatin1String(kTypeChart))
            readDomItem(ScaFileProcessor::rtchartItemFromXML, item, page->chartItems);
        else if (type == QLatin1String(kTypeDbQuery))
            readDomItem(ScaFileProcessor::dbqTextItemFromXML, item, page->dbqTextItems);
        else if (type == QLatin1String(kTypeTable))
            readDomItem(ScaFileProcessor::tableItemFromXML, item, page->tableItems);
        else if (type == QLatin1String(kTypeGauge))
            readDomItem(ScaFileProcessor::gaugeItemFromXML, item, page->gaugeItems);
        else if (type == QLatin1String(kTypeImage))
            readDomItem(ScaFileProcessor::imageItemFromXML, item, page->imageItems);
        else if (type == QLatin1String(kTypeWebFrame))
            readDomItem(ScaFileProcessor::webFrameItemFromXML, item, page->webFrameItems);
    }
    return page;
}

// The whole differential check of one file: the streamed tree against the
// DOM element by element, the tree the item readers build from a DOM element
// against the same DOM, and the page data of both reads.
void checkAgainstDom(const QByteArray &bytes)
{
    // The trees are compared before the pages, because a tree difference names the element, while
    // differing page bytes only say that something is wrong. The macros here return from this
    // helper and not from the test that called it, so a caller with more work to do must ask
    // whether the test has failed.
    const QDomDocument document = domOf(bytes);
    QVERIFY(!document.isNull());
    PageXmlTree streamed;
    QCOMPARE(streamed.read(bytes), PageXmlTree::Result::Read);
    QCOMPARE(difference(streamed.documentElement(), document.documentElement()), QString());
    PageXmlTree fromDom;
    // The item readers are handed DOM elements and turn them into the same kind of tree, so this
    // second way of filling it has to agree with the DOM as well.
    QCOMPARE(fromDom.read(document.documentElement()), PageXmlTree::Result::Read);
    QCOMPARE(difference(fromDom.documentElement(), document.documentElement()), QString());

    const PagePtr page = readPage(bytes);
    QVERIFY(page);
    const PagePtr reference = domPage(document, *page);
    QCOMPARE(written(page.get()), written(reference.get()));
}

// Wraps the given markup in the smallest page with one text item. The bytes go in unchanged, so
// the caller does the escaping and may pass child elements or CDATA.
QByteArray textPage(const QByteArray &itemText)
{
    return "<ScadaFile><ItemList><Item><ItemType>TextItem</ItemType><ItemText>" + itemText +
           "</ItemText><Width>1</Width><Height>1</Height></Item></ItemList></ScadaFile>";
}

} // namespace

// The streaming page reader reads what a conforming XML reader reads: the
// DOM, read without namespace processing as the pages always were.
class TstPageXmlTree : public QObject
{
    Q_OBJECT
private slots:
    void readsWhatTheDomReads_data();
    void readsWhatTheDomReads();
    void demoPagesReadAsTheDomReadsThem();
    void textAfterAChildStaysTheParents();
};

void TstPageXmlTree::readsWhatTheDomReads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const auto row = [](const char *name, const QByteArray &bytes) {
        QTest::newRow(name) << bytes;
    };
    row("text after a closed child", "<ScadaFile><A><B>x</B>y</A><C>z</C></ScadaFile>");
    row("mixed text around children", "<ScadaFile>a<B>b<C>c</C>d</B>e<D/>f</ScadaFile>");
    // The 7 and the 8 stand beside the Tag elements and belong to TagIDs, so they must not end up
    // in a tag number.
    row("mixed tag list", "<ScadaFile><ItemList><Item><ItemType>ScheduleItem</ItemType><TagIDs><Tag>5</Tag>7"
                          "<Tag>9</Tag> 8</TagIDs></Item></ItemList></ScadaFile>");
    row("text item", textPage("a<b>x</b>y &amp; <![CDATA[ z ]]>"));
    // A reader that processes namespaces reports undeclared prefixes as errors; here they must
    // read as plain names.
    row("prefixed names, undeclared", "<s:ScadaFile><s:A p:x=\"1\">t</s:A><B q:y=\"2\"/></s:ScadaFile>");
    row("prefixed names, declared",
        "<ScadaFile xmlns=\"urn:a\" xmlns:s=\"urn:s\"><s:A s:x=\"1\">t</s:A><B>u</B></ScadaFile>");
    row("character data",
        "<ScadaFile><A><![CDATA[<b>&amp;</b>]]>x<![CDATA[ ]]></A><B><![CDATA[]]></B></ScadaFile>");
    // Named, decimal and hexadecimal references are mixed in one text: &#65; is A and &#x42; is B.
    row("entities",
        "<ScadaFile><A>a &amp; b &lt;&#65;&#x42; &quot;&apos;&gt;</A><B x=\"&lt;&amp;\"/></ScadaFile>");
    row("entity beside white space", "<ScadaFile><A> &amp; </A><B>&#32;</B><C> <D/> </C></ScadaFile>");
    // The entity is declared in the document itself, so A reads "xvaly" once it is expanded.
    row("declared entity", "<!DOCTYPE ScadaFile [<!ENTITY e \"val\">]><ScadaFile><A>x&e;y</A></ScadaFile>");
    // Comments cut a text into pieces, which must still read as one text of the same element.
    row("comments", "<ScadaFile><A>a<!-- c -->b<!--d--> </A><!-- top --><B> <!-- x --> </B></ScadaFile>");
    row("processing instructions",
        "<?xml version=\"1.0\"?><?pi top?><ScadaFile><A>a<?pi x?>b</A></ScadaFile>");
    // (Line ends are left out: this DOM keeps a written carriage return and
    // line feed as they are, where XML reads both as one line feed.)
    row("white space",
        "<ScadaFile>\n  <A>  </A>\n  <B> x </B>\n<C>1\n2</C>\t<D>&#160;</D><E>&#32;x</E></ScadaFile>");
    // &#10; in an attribute stays a line feed, whereas a line break typed there would be turned
    // into a space. Runs of spaces inside the value are kept.
    row("attributes", "<ScadaFile><A a=\"1\" b='2' c=\"line&#10;feed\" d=\" sp  aced \"/></ScadaFile>");
    // Stray text follows several fields. If it were added to the field before it, the width would
    // read 1005 instead of 100 and the type TextItemTextItem, which is no known kind.
    row("page with mixed content",
        "<ScadaFile><ItemList><Item>ignored<ItemType>TextItem</ItemType>TextItem<ItemText>Level <b>${3}</b> "
        "m</ItemText>z<Width>100</Width>5<Height>20</Height></Item><Item><TagIDs tagID_label=\"5\"/>"
        "<componentUid indexOrder=\"1;2\">uid<x/>-tail</componentUid></Item></ItemList>"
        "<PageProperties><pageName>P<i>age</i> one</pageName>x<layerOrder>1,L,1;</layerOrder>"
        "</PageProperties></ScadaFile>");
    // Names are kept once each and found by where they came last: items whose
    // elements come in other orders, and more names than are searched.
    QByteArray names = "<ScadaFile><I><A>1</A><B>2</B><C>3</C></I><I><C>4</C><A>5</A><B/><B>6</B></I>"
                       "<I><B>7</B><B>8</B><A>9</A></I>";
    // The first round counts up and the second down, so the distance to a name's last use varies:
    // N299 comes again at once, N0 only after 598 other elements.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 300; ++i) {
            const int n = round == 0 ? i : 299 - i;
            names += "<N" + QByteArray::number(n) + ">" + QByteArray::number(round) + "</N" +
                     QByteArray::number(n) + ">";
        }
    }
    // A was last seen before the 600 numbered elements, so its name must still be matched after
    // all of them.
    row("names out of order, and many", names + "<A>end</A></ScadaFile>");
    // Items are read one after another into one tree, which keeps the names
    // it has met: items whose fields and attributes come in other orders, with
    // more names between them than are searched.
    QByteArray unknown;
    // Each of the 200 names also carries an attribute, so the attribute a returns many times with
    // different element names between.
    for (int i = 0; i < 200; ++i)
        unknown += "<U" + QByteArray::number(i) + " a=\"" + QByteArray::number(i) + "\">u</U" +
                   QByteArray::number(i) + ">";
    // The second item has no ItemType and is read as a process object with the unknown elements in
    // front of its fields. The third puts its type after its fields and gives Width twice, 40 and
    // 99, so both readers must settle on the same one. The last meets U150 again, long after its
    // first use.
    row("items of one reused tree",
        "<ScadaFile><ItemList><Item><ItemType>TextItem</ItemType><ItemText>a</ItemText><Width>10</Width>"
        "<Height>20</Height><Properties Name=\"t1\" LayerId=\"2\"/></Item><Item>" +
            unknown +
            "<TagIDs tagID_label=\"4\" tagID_image=\"3\"/><Properties LayerId=\"5\" Uid=\"9\" "
            "Name=\"o\"/><Geometry H=\"7\" X=\"1.5\"/></Item><Item><Height>30</Height><Width>40</Width>"
            "<ItemText>b</ItemText><Properties GroupId=\"1\" Name=\"t2\"/><ItemType>TextItem</ItemType>"
            "<Width>99</Width></Item><Item><U150 a=\"x\"/><Geometry W=\"3\"/></Item></ItemList></ScadaFile>");
}

void TstPageXmlTree::readsWhatTheDomReads()
{
    QFETCH(QByteArray, bytes);
    checkAgainstDom(bytes);
}

void TstPageXmlTree::demoPagesReadAsTheDomReadsThem()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    int files = 0;
    // Two projects are built, each in its own folder: the demo as it comes, and a plant whose size
    // is set below to keep the run short.
    for (const bool large : {false, true}) {
        DemoProjectBuilder builder(dir.filePath(large ? QStringLiteral("large") : QStringLiteral("demo")));
        builder.setPasswordIterations(1);
        if (large) {
            LargePlant::Size size;
            size.tags = 2000;
            size.channels = 2;
            size.alarms = 50;
            size.pages = 3;
            size.liveValues = 40;
            size.processObjects = 10;
            size.trendPens = 4;
            builder.setLargePlant(size);
        }
        QString error;
        QVERIFY2(builder.build(&error), qPrintable(error));
        for (const QString &folder : {builder.projectDir(), builder.requestOnlyDir()}) {
            QDirIterator it(folder, {QStringLiteral("*.sca")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                checkAgainstDom(file.readAll());
                // A failed check inside checkAgainstDom ends just that helper. Without this test
                // the loop would go on to the next file, and the report would not say which file
                // was at fault.
                if (QTest::currentTestFailed())
                    QFAIL(qPrintable(file.fileName()));
                ++files;
            }
        }
    }
    // A search that finds no files would compare nothing and still pass, so a minimum number is
    // required.
    QVERIFY(files > 10);
}

// The faults the differential rows show, as the page sees them.
void TstPageXmlTree::textAfterAChildStaysTheParents()
{
    PageXmlTree tree;
    QCOMPARE(tree.read("<A><B>x</B>y</A>"), PageXmlTree::Result::Read);
    QCOMPARE(tree.documentElement().firstChildElement().text(), QStringLiteral("x"));
    // The parent's text joins the child's and its own in document order: x, then y.
    QCOMPARE(tree.documentElement().text(), QStringLiteral("xy"));

    const PagePtr page = readPage("<ScadaFile><ItemList><Item><ItemType>ScheduleItem</ItemType><TagIDs>"
                                  "<Tag>5</Tag>7<Tag>9</Tag></TagIDs></Item></ItemList></ScadaFile>");
    QVERIFY(page);
    QCOMPARE(page->scheduleItems.size(), 1);
    // The 7 belongs to TagIDs and not to a Tag, so it is left out; added to the tag before it, the
    // first number would be 57.
    QCOMPARE(page->scheduleItems.first()->tagIds, (QList<int>{5, 9}));

    // Prefixed names read as written, declared or not.
    QCOMPARE(tree.read("<s:A xmlns:t=\"urn:t\" p:x=\"1\"><t:B/></s:A>"), PageXmlTree::Result::Read);
    // The same tree object is read a second time, and its root must now be that of the new
    // document.
    QCOMPARE(tree.documentElement().tagName(), QStringLiteral("s:A"));
    QCOMPARE(tree.documentElement().attribute(QStringLiteral("p:x")), QStringLiteral("1"));
    // A namespace declaration is kept like any other attribute and can be asked for by its full
    // name.
    QCOMPARE(tree.documentElement().attribute(QStringLiteral("xmlns:t")), QStringLiteral("urn:t"));
    QCOMPARE(tree.documentElement().firstChildElement().tagName(), QStringLiteral("t:B"));
}

QTEST_MAIN(TstPageXmlTree)
#include "tst_pagexmltree.moc"
