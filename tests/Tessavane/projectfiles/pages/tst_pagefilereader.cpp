/*
 * Reads page files from XML held in memory and compares the resulting records with fixed
 * expectations: which documents give no page, what a missing, empty or malformed value turns into,
 * and where numbers out of range end up. Whole pages go through readPage, and with it through the
 * choice of a reader by item type; single items go through readItem straight to the reader of
 * their kind. Both helpers return owning pointers, so a failed check that leaves a slot early
 * still frees the records. A missing element and an empty one often give different values, and the
 * tests keep the two apart.
 */
#include "pagetestsupport.h"

#include <QFontMetrics>
#include <QGuiApplication>

// Qt Test runs the private slots in the order of their declaration. A slot with a partner of the
// same name plus _data runs once per row of that partner, so the two names have to be changed
// together.
class tst_PageFileReader : public QObject
{
    Q_OBJECT

private slots:
    void brokenDocuments_data();
    void brokenDocuments();
    void hostileDocumentsAreRefused_data();
    void hostileDocumentsAreRefused();
    void rootOnlyGivesDefaultPage();
    void listAndPropertiesTaken_data();
    void listAndPropertiesTaken();
    void elementTexts_data();
    void elementTexts();
    void pageProperties();
    void fileNameArgument_data();
    void fileNameArgument();
    void itemTypeDispatch_data();
    void itemTypeDispatch();
    void sharedGeometry();

    void processObjectDefaults();
    void processObjectEmptyElements();
    void processObjectIndexOrder_data();
    void processObjectIndexOrder();
    void textItemDefaults();
    void textItemPixelSizeAndColours();
    void textItemFieldsInAnyOrder();
    void textItemMeasuredSize_data();
    void textItemMeasuredSize();
    void scheduleTags();
    void chartDefaults();
    void chartLinesBothForms();
    void chartFlagsAndEmptyElements();
    void dbQueryTextDefaults();
    void gaugeDefaults();
    void imageAndWebFrameDefaults();

    void tableWidths_data();
    void tableWidths();
    void tableCellsInheritLookWithinRow();

    void layers_data();
    void layers();
    void scrollTexts();
    void numbersGetTheirRange_data();
    void numbersGetTheirRange();
};

// Documents that must give no page at all. These rows do not say which message is logged, unlike
// those of hostileDocumentsAreRefused.
void tst_PageFileReader::brokenDocuments_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not xml") << QByteArray("this is no page");
    // Ends inside an open item whose type is already known; a half-read item must not end up in a
    // page.
    QTest::newRow("cut short") << QByteArray("<ScadaFile><ItemList><Item><ItemType>TextItem</ItemType>");
    QTest::newRow("mismatched tags") << QByteArray("<ScadaFile><ItemList></PageProperties></ScadaFile>");
    // Both elements are complete, but XML allows a single root.
    QTest::newRow("two roots") << QByteArray("<a/><b/>");
    // Items already read are dropped with the page.
    QTest::newRow("broken after the items")
        << QByteArray("<ScadaFile><ItemList><Item/><Item><ItemType>TextItem</ItemType></Item></ItemList>"
                      "<PageProperties></ScadaFile>");
    // The length is passed because the data starts with a zero byte: taken as a C string it would
    // be empty and only repeat the first row.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe<\x01", 5);
    // Each entity from b to g names the one before it 16 times, so the single reference to g
    // stands for 16^6 = 16,777,216 copies of the text of a. The document is short and its tags
    // match; only its expansion is huge.
    QTest::newRow("entity bomb") << QByteArray(
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
        "]><ScadaFile><PageProperties><pageName>&g;</pageName></PageProperties></ScadaFile>");
}

void tst_PageFileReader::brokenDocuments()
{
    QFETCH(QByteArray, bytes);
    // A refused document comes back from loadFileData as a null pointer, which makes the PagePtr
    // false.
    QVERIFY(!readPage(bytes));
}

void tst_PageFileReader::hostileDocumentsAreRefused_data()
{
    // The log column is a pattern for the expected warning, so a row fixes the reason for the
    // refusal and not just the missing page.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("log");

    // Well-formed, but over the size limit: refused before parsing.
    QByteArray huge = "<ScadaFile><!--";
    // The filler alone is as long as the limit; the 15 bytes before it and the 15 after it put the
    // document 30 bytes over.
    huge.append(QByteArray(ScaFileProcessor::MaxPageFileSize, 'x'));
    huge.append("--></ScadaFile>");
    QTest::newRow("too large") << huge << QStringLiteral("Page file not read.*limit");

    // Deep nesting would exhaust the stack of the DOM parser.
    const int levels = 200000;
    // Start and end tags are balanced here, which leaves the depth as the only reason to refuse
    // the document.
    QTest::newRow("nested too deep") << QByteArray("<a>").repeated(levels) +
                                            QByteArray("</a>").repeated(levels)
                                     << QStringLiteral("Page file not read.*nested");
    // The depth is reached inside the second item, after a complete first one, so a check of the
    // outer levels alone would miss it.
    QTest::newRow("nested too deep inside an item")
        << "<ScadaFile><ItemList><Item/><Item>" + QByteArray("<a>").repeated(levels)
        << QStringLiteral("Page file not read.*nested");
    // This one is not well-formed either, yet the warning must speak of the nesting: the depth has
    // to be noticed before the missing end tags are.
    QTest::newRow("nested too deep, unclosed")
        << QByteArray("<a>").repeated(levels) << QStringLiteral("Page file not read.*nested");
    // Entity e0 is one element and each later one wraps its predecessor in another, so e1 is 2
    // levels deep and e399 is 400. The body itself writes only the root and one reference, which
    // means the depth shows only once entities are followed.
    QByteArray chain = "<!DOCTYPE r [<!ENTITY e0 \"<a/>\">";
    for (int i = 1; i < 400; ++i)
        chain += QStringLiteral("<!ENTITY e%1 \"<a>&e%2;</a>\">").arg(i).arg(i - 1).toLatin1();
    chain += "]><r>&e399;</r>";
    QTest::newRow("nested through entities") << chain << QStringLiteral("Page file not read.*nested");
}

void tst_PageFileReader::hostileDocumentsAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, log);
    // The message has to be announced before the read that logs it. Qt Test fails the test if an
    // announced message never comes, so this line checks the warning as well as keeping it out of
    // the output.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(log));
    QVERIFY(!readPage(bytes));
}

// Each row gives the raw content of an ItemText element and the string the record must hold.
void tst_PageFileReader::elementTexts_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("Level ${3}") << QStringLiteral("Level ${3}");
    // Text made up of white space only is dropped. QCOMPARE treats a null and an empty QString as
    // equal, so the row does not tell which of the two comes out.
    QTest::newRow("white space alone is layout") << QByteArray("  \n ") << QString();
    // The same kind of blanks survive when they are written as a data section.
    QTest::newRow("white space in a data section") << QByteArray("<![CDATA[  ]]>") << QStringLiteral("  ");
    // The comment vanishes but the blanks on both sides of it stay, hence two spaces after the
    // ampersand. The character reference 65 is the letter A.
    QTest::newRow("entities and comments")
        << QByteArray("a &amp; <!-- note --> b &lt;&#65;") << QStringLiteral("a &  b <A");
    // The pieces are x, in, ner and y. The blank between the inner elements stands alone as text
    // and is dropped like the layout above.
    QTest::newRow("texts of inner elements in order")
        << QByteArray("x<b>in<i>ner</i></b> <c/>y") << QStringLiteral("xinnery");
    // XML turns both a carriage return with line feed and a lone carriage return into one line
    // feed before the content is seen.
    QTest::newRow("line ends read as line feeds") << QByteArray("1\r\n2\r3") << QStringLiteral("1\n2\n3");
    // A character reference is not touched by that rule, so the carriage return reaches the
    // record.
    QTest::newRow("a written carriage return stays") << QByteArray("1&#13;2") << QStringLiteral("1\r2");
}

// An element's text is the text of everything inside it, as written.
void tst_PageFileReader::elementTexts()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    // Width and Height are given so that the item does not need its size measured from a font,
    // which is the subject of textItemMeasuredSize.
    const QByteArray bytes = "<ScadaFile><ItemList><Item><ItemType>TextItem</ItemType><ItemText>" + content +
                             "</ItemText><Width>1</Width><Height>1</Height></Item></ItemList></ScadaFile>";
    const PagePtr page = readPage(bytes);
    QVERIFY(page);
    // QCOMPARE leaves the slot when it fails, so first() below is never called on an empty list.
    QCOMPARE(page->textItems.size(), 1);
    QCOMPARE(page->textItems.first()->ItemText, expected);
}

void tst_PageFileReader::rootOnlyGivesDefaultPage()
{
    // The name of the root does not matter, and a page without list or properties is still a page,
    // filled with defaults.
    const PagePtr page = readPage("<AnyRoot/>");
    QVERIFY(page);
    QVERIFY(page->scadaObjects.isEmpty() && page->textItems.isEmpty() && page->tableItems.isEmpty());
    QVERIFY(page->layers.isEmpty() && page->layerIds.isEmpty());
    // Empty because there is no item: a single process object without any tag already puts a -1
    // here, as processObjectDefaults shows.
    QVERIFY(page->tagIdsInUse.isEmpty());
    const SceneLoadData_t &scene = page->sceneData;
    QVERIFY(scene.scrollingTexts.isEmpty());
    // A missing pageID gives -1, whereas an empty pageID element gives 0; see pageProperties.
    QCOMPARE(scene.pageID, -1);
    QCOMPARE(scene.pageGeometry, QSize(250, 150));
    QCOMPARE(scene.geoCenterPos, QStringLiteral("51.5,0,10"));
    QVERIFY(scene.pageName.isEmpty());
    QVERIFY(!scene.customPageSize);
}

// Small documents that place lists, items and properties where they count and where they do not.
// The expected layers show which items were taken, since an item without a LayerId lies on layer 0
// and makes the reader add New Layer_0.
void tst_PageFileReader::listAndPropertiesTaken_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("objects");
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QStringList>("layers");
    // The layer order is met before the item that uses layer 7, and must still give that layer its
    // name. Layers can therefore be settled only when both parts have been read.
    QTest::newRow("properties before the items")
        << QByteArray("<S><PageProperties><pageName>P</pageName><layerOrder>7,Seven</layerOrder>"
                      "</PageProperties><ItemList><Item><Properties LayerId=\"7\"/></Item></ItemList></S>")
        << 1 << QStringLiteral("P") << QStringList{QStringLiteral("Seven")};
    // One object is expected, not three: the lists are not joined.
    QTest::newRow("a second list is not read")
        << QByteArray("<S><ItemList><Item/></ItemList><ItemList><Item/><Item/></ItemList></S>") << 1
        << QString() << QStringList{QStringLiteral("New Layer_0")};
    // The first list counts even when it is empty; the reader does not go on to look for one with
    // items.
    QTest::newRow("an empty first list")
        << QByteArray("<S><ItemList/><ItemList><Item/></ItemList></S>") << 0 << QString() << QStringList();
    // Three of the four items do not count: one sits in a group, one inside another item and one
    // beside the list. Only direct children of the list are items.
    QTest::newRow("items deeper down are not items")
        << QByteArray("<S><ItemList><Group><Item/></Group><Item><Item/></Item></ItemList><Item/></S>") << 1
        << QString() << QStringList{QStringLiteral("New Layer_0")};
    // The list inside Remote comes first in the file, but it is not a child of the root, so the
    // empty one is taken.
    QTest::newRow("a list deeper down is not the list")
        << QByteArray("<S><Remote><ItemList><Item/><Item/></ItemList></Remote><ItemList/></S>") << 0
        << QString() << QStringList();
    // A root that happens to be called ItemList is still only the root. Its ItemList child
    // supplies the one object, and the item directly below the root does not add a second.
    QTest::newRow("a root of any name")
        << QByteArray("<ItemList><Item/><ItemList><Item/></ItemList></ItemList>") << 1 << QString()
        << QStringList{QStringLiteral("New Layer_0")};
    // Neither a second block beside the first nor one further down may replace the name A.
    QTest::newRow("the first properties only")
        << QByteArray("<S><PageProperties><pageName>A</pageName></PageProperties><PageProperties>"
                      "<pageName>B</pageName></PageProperties><Remote><PageProperties><pageName>C"
                      "</pageName></PageProperties></Remote></S>")
        << 0 << QStringLiteral("A") << QStringList();
    // The block inside the item leaves pageName empty, while the item itself is read as usual.
    QTest::newRow("properties deeper down are not the page's")
        << QByteArray("<S><ItemList><Item><PageProperties><pageName>C</pageName></PageProperties></Item>"
                      "</ItemList></S>")
        << 1 << QString() << QStringList{QStringLiteral("New Layer_0")};
}

// The items of the first "ItemList" child of the root and the first
// "PageProperties" child, wherever they stand in the file.
void tst_PageFileReader::listAndPropertiesTaken()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, objects);
    QFETCH(QString, pageName);
    QFETCH(QStringList, layers);
    const PagePtr page = readPage(bytes);
    QVERIFY(page);
    QCOMPARE(page->scadaObjects.size(), objects);
    QCOMPARE(page->sceneData.pageName, pageName);
    QStringList names;
    // A range-for over the non-const list would detach the shared data; qAsConst prevents that.
    for (const LayerData &layer : qAsConst(page->layers))
        names.append(layer.name);
    QCOMPARE(names, layers);
}

void tst_PageFileReader::pageProperties()
{
    // The input mixes complete, empty and partial elements with an unknown one, Remote, which must
    // not disturb the rest.
    const PagePtr page =
        readPage(pageXml(QString(), QStringLiteral("<pageName>Boiler &amp; pumps</pageName>"
                                                   "<pageID/>"
                                                   "<geoCenterPos></geoCenterPos>"
                                                   "<pageGeometry W=\"800\"/>"
                                                   "<customPageSize>1</customPageSize>"
                                                   "<geoView>true</geoView>"
                                                   "<pageAccessRights>-9000000000</pageAccessRights>"
                                                   "<pageAccessRights2>12</pageAccessRights2>"
                                                   "<scaleToWindow>2</scaleToWindow>"
                                                   "<pageBgImage>bg.png</pageBgImage>"
                                                   "<Remote>ignored</Remote>")));
    QVERIFY(page);
    const SceneLoadData_t &scene = page->sceneData;
    // An empty element replaces the default: pageID becomes 0 rather than -1 and geoCenterPos
    // loses its coordinates. A missing attribute keeps it, so the page is 800 x 150. The text true
    // is no number and reads as false, and -9000000000 needs more than 32 bits. checkAll stops at
    // the first wrong row, but its QFAIL returns only from checkAll, not from the calling slot.
    checkAll({
        {"pageName", scene.pageName, QStringLiteral("Boiler & pumps")},
        {"pageID present but empty", scene.pageID, 0},
        {"geoCenterPos present but empty", scene.geoCenterPos, QString()},
        {"pageGeometry", scene.pageGeometry, QSize(800, 150)},
        {"customPageSize", scene.customPageSize, true},
        {"geoView is a number", scene.geoView, false},
        {"pageAccessRights", scene.pageAccessRights, Q_INT64_C(-9000000000)},
        {"pageAccessRights2", scene.pageAccessRights2, Q_INT64_C(12)},
        {"scaleToWindow", scene.scaleToWindow, 2},
        {"pageBgImage", scene.pageBgImage, QStringLiteral("bg.png")},
    });
}

void tst_PageFileReader::fileNameArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    // readPage passes a null name by default, so callers that give none see the name stored in the
    // file.
    QTest::newRow("null keeps the file's") << QString() << QStringLiteral("own.sca");
    // An empty name is a given name. The reader has to tell null from empty here; testing with
    // isEmpty alone would wrongly keep own.sca.
    QTest::newRow("empty replaces it") << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("name replaces it") << QStringLiteral("given.sca") << QStringLiteral("given.sca");
}

void tst_PageFileReader::fileNameArgument()
{
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    const PagePtr page =
        readPage(pageXml(QString(), QStringLiteral("<fileName>own.sca</fileName>")), argument);
    QVERIFY(page);
    QCOMPARE(page->sceneData.fileName, expected);
}

// An ItemType decides which reader gets the item. The two counts show whether it became a process
// object, a text or nothing.
void tst_PageFileReader::itemTypeDispatch_data()
{
    QTest::addColumn<QString>("typeElement");
    QTest::addColumn<int>("objects");
    QTest::addColumn<int>("texts");
    // Without a type an item is a process object, which is why a bare Item element is enough in
    // many tests here.
    QTest::newRow("no ItemType") << QString() << 1 << 0;
    QTest::newRow("ScadaObject") << QStringLiteral("<ItemType>ScadaObject</ItemType>") << 1 << 0;
    QTest::newRow("TextItem") << QStringLiteral("<ItemType>TextItem</ItemType>") << 0 << 1;
    // The type is compared exactly: neither another case nor a leading blank, as in the next row,
    // is forgiven.
    QTest::newRow("other case") << QStringLiteral("<ItemType>textitem</ItemType>") << 0 << 0;
    QTest::newRow("white space") << QStringLiteral("<ItemType> TextItem</ItemType>") << 0 << 0;
    // An unknown type drops that item only. The page itself is still read, as the QVERIFY in the
    // test requires.
    QTest::newRow("unknown") << QStringLiteral("<ItemType>Pump</ItemType>") << 0 << 0;
    QTest::newRow("only the first counts")
        << QStringLiteral("<ItemType>TextItem</ItemType><ItemType>ScadaObject</ItemType>") << 0 << 1;
}

void tst_PageFileReader::itemTypeDispatch()
{
    QFETCH(QString, typeElement);
    QFETCH(int, objects);
    QFETCH(int, texts);
    // The size is written into the item for the rows that make a text; otherwise the text reader
    // would measure one.
    const PagePtr page = readPage(
        pageXml(QStringLiteral("<Item>%1<Width>5</Width><Height>5</Height></Item>").arg(typeElement)));
    QVERIFY(page);
    QCOMPARE(page->scadaObjects.size(), objects);
    QCOMPARE(page->textItems.size(), texts);
    // A skipped item leaves no trace, not even its layer.
    QCOMPARE(page->layers.size(), objects + texts);
}

void tst_PageFileReader::sharedGeometry()
{
    // readItem deduces the record type from the reader it is given, and the pointer it returns
    // frees rootData along with the record.
    const auto image =
        readItem(ScaFileProcessor::imageItemFromXML,
                 QStringLiteral("<Item><Geometry X=\"12.9\" Y=\"-3.7\" W=\"10.5\" H=\"20\" Rot=\"2\""
                                " ZVAL=\"-4\" GZVAL=\"6\" HFlip=\"1\" VFlip=\"0\"/>"
                                "<Properties Name=\"pic\" GroupId=\"18446744073709551615\""
                                " LayerId=\"4294967301\"/></Item>"));
    QVERIFY(image);
    const RootScadaData &g = *image->rootData;
    // X and Y are read as fractions and cut toward zero, so -3.7 gives -3 and not -4. W is read as
    // a whole number, and 10.5 is none, so it gives 0. GroupId is 2^64 - 1 and LayerId is 2^32 +
    // 5; both would be damaged by a detour through 32 bits or a signed type.
    checkAll({
        {"X cut toward zero", g.X, 12},
        {"Y cut toward zero", g.Y, -3},
        {"W with a fraction", g.W, 0},
        {"H", g.H, 20},
        {"Rot", g.Rot, 2},
        {"ZVAL", g.ZVAL, -4},
        {"GZVAL", g.GZVAL, 6},
        {"HFlip", g.HFlip, true},
        {"VFlip", g.VFlip, false},
        {"Name", g.Name, QStringLiteral("pic")},
        {"GroupId", g.GroupId, Q_UINT64_C(18446744073709551615)},
        {"LayerId", g.LayerId, Q_UINT64_C(4294967301)},
        {"kind", int(g.scadaItemType), 8},
    });
}

void tst_PageFileReader::processObjectDefaults()
{
    const PagePtr page = readPage(pageXml(QStringLiteral("<Item/>")));
    QVERIFY(page);
    QCOMPARE(page->scadaObjects.size(), 1);
    const ScadaObjectLoadData_t &o = *page->scadaObjects.first();
    // The tag fields are gathered in an array so that one loop can check that an unset tag is -1.
    // Zero would not do as a marker, because it is what unreadable numbers turn into.
    const int tagIds[] = {o.tagID_image,     o.tagID_label,      o.tagID_posx,     o.tagID_posy,
                          o.tagID_width,     o.tagID_height,     o.tagID_rotAng,   o.tagID_txtColor,
                          o.tagID_maskColor, o.tagID_maskOpac,   o.tagID_cusProp1, o.tagID_cusProp2,
                          o.tagID_cusProp3,  o.tagID_cusProp4,   o.tagID_cusProp5, o.tagID_cusProp6,
                          o.tagID_cusProp7,  o.tagID_eventTarget};
    for (int id : tagIds)
        QCOMPARE(id, -1);
    // Note the defaults that are not zero or empty: highLimit is 100 and showChildAlarms is true.
    // An element that is present but empty changes both, as the next test shows.
    checkAll({
        {"kind", int(o.rootData->scadaItemType), 1},
        {"Uid", o.Uid, 0},
        {"Type", o.Type, 0},
        {"MacroText", o.MacroText, QString()},
        {"Tooltip", o.Tooltip, QString()},
        {"weblinkActive", o.weblinkActive, false},
        {"weblink", o.weblink, QString()},
        {"limitsActive", o.limitsActive, false},
        {"lowLimit", o.lowLimit, 0.0f},
        {"highLimit", o.highLimit, 100.0f},
        {"lofx", o.lofx, 0},
        {"lofy", o.lofy, 0},
        {"labelStyleSheet replaced", o.labelStyleSheet, QString()},
        {"labelText replaced", o.labelText, QString()},
        {"eventType", o.eventType, 0},
        {"eventAction", o.eventAction, 0},
        {"userConst1", o.userConst1, 0},
        {"userConst2", o.userConst2, 0},
        {"showChildAlarms", o.showChildAlarms, true},
        {"componentUid", o.componentUid, QString()},
    });
    // The default is a list with one 0, not an empty list; processObjectIndexOrder covers how the
    // two differ.
    QCOMPARE(o.indexOrder, QList<int>{0});
    // Unset tags are not filtered out of this list, but however many fields hold -1, it appears
    // once.
    QCOMPARE(page->tagIdsInUse, QList<int>{-1});
}

void tst_PageFileReader::processObjectEmptyElements()
{
    // An empty element is not a missing one: highLimit drops from 100 to 0 and showChildAlarms
    // from true to false. The empty TagIDs in front is the first of its name, so the label tag 5
    // in the second is not used. The data section must arrive with its percent sign and angle
    // brackets intact.
    const auto o = readItem(ScaFileProcessor::scadaObjectFromXML,
                            QStringLiteral("<Item><TagIDs/><showChildAlarms/><highLimit/><lowLimit/>"
                                           "<labelText><![CDATA[%d <b>]]></labelText>"
                                           "<Properties Uid=\"77\" Type=\"3\"/>"
                                           "<TagIDs tagID_label=\"5\"/></Item>"));
    QVERIFY(o);
    checkAll({
        {"second TagIDs ignored", o->tagID_label, -1},
        {"showChildAlarms empty", o->showChildAlarms, false},
        {"highLimit empty", o->highLimit, 0.0f},
        {"lowLimit empty", o->lowLimit, 0.0f},
        {"labelText cdata", o->labelText, QStringLiteral("%d <b>")},
        {"Uid", o->Uid, 77},
        {"Type", o->Type, 3},
    });
}

// The list comes from the indexOrder attribute of componentUid, with its parts separated by
// semicolons.
void tst_PageFileReader::processObjectIndexOrder_data()
{
    QTest::addColumn<QString>("componentUid");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("no element") << QString() << QList<int>{0};
    // The text of the element has no influence; without the attribute the default of a single 0
    // stays.
    QTest::newRow("no attribute") << QStringLiteral("<componentUid>pump</componentUid>") << QList<int>{0};
    // An attribute that is there but empty gives no entries, unlike a missing one.
    QTest::newRow("empty") << QStringLiteral("<componentUid indexOrder=\"\"/>") << QList<int>{};
    // An empty part keeps its place as 0, so later numbers do not move up.
    QTest::newRow("with empty part") << QStringLiteral("<componentUid indexOrder=\"3;;1\"/>")
                                     << QList<int>{3, 0, 1};
    // A part that is not a number becomes 0, and the parts after it are still read.
    QTest::newRow("not numbers") << QStringLiteral("<componentUid indexOrder=\"a;2\"/>") << QList<int>{0, 2};
}

void tst_PageFileReader::processObjectIndexOrder()
{
    QFETCH(QString, componentUid);
    QFETCH(QList<int>, expected);
    const auto o =
        readItem(ScaFileProcessor::scadaObjectFromXML, QStringLiteral("<Item>%1</Item>").arg(componentUid));
    QVERIFY(o);
    QCOMPARE(o->indexOrder, expected);
}

void tst_PageFileReader::textItemDefaults()
{
    // Unlike an image, a text takes its size and stacking from elements of its own. The Geometry
    // element is there to be ignored: W stays 1, not 50, and ZVAL stays 0, not 9.
    const auto t = readItem(ScaFileProcessor::textItemFromXML,
                            QStringLiteral("<Item><ItemText>x</ItemText><Width>1</Width><Height>2</Height>"
                                           "<Geometry ZVAL=\"9\" W=\"50\"/></Item>"));
    QVERIFY(t);
    const RootScadaData &g = *t->rootData;
    checkAll({
        {"kind", int(g.scadaItemType), 2},
        {"ItemText", t->ItemText, QStringLiteral("x")},
        {"TextColor", t->TextColor, QStringLiteral("#000000")},
        {"BgColor", t->BgColor, QStringLiteral("#FFFFFF")},
        {"DrawPaper", t->DrawPaper, false},
        {"Alignment", t->Alignment, 0},
        {"SvgElement", t->SvgElement, QString()},
        {"TextPixelSize", t->TextPixelSize, 0},
        {"Family", t->Family, QStringLiteral("Arial")},
        {"IsBold", t->IsBold, false},
        {"IsItalic", t->IsItalic, false},
        {"IsUnderlined", t->IsUnderlined, false},
        {"W", g.W, 1},
        {"H", g.H, 2},
        {"ZVAL not from Geometry", g.ZVAL, 0},
        {"GZVAL", g.GZVAL, 0},
        {"X", g.X, 0},
        {"Rot", g.Rot, 0},
        {"HFlip", g.HFlip, false},
        {"LayerId", g.LayerId, Q_UINT64_C(0)},
    });
}

// The fields are found wherever they stand, and of two of a name the first
// counts, also after the fields around it were read.
void tst_PageFileReader::textItemFieldsInAnyOrder()
{
    const QStringList fields = {
        "<ItemText>T ${3}</ItemText>", "<TextColor>red</TextColor>", "<TextPixelSize>20</TextPixelSize>",
        "<Alignment>4</Alignment>",    "<Family>Serif</Family>",     "<IsBold>1</IsBold>",
        "<Width>30</Width>",           "<Height>10</Height>",        "<Rot>1</Rot>",
        "<ItemPosX>5</ItemPosX>",      "<ItemPosY>7</ItemPosY>"};
    // Reads the item as part of a whole page, so the type element stands in front of the fields in
    // every order tried.
    const auto read = [](const QStringList &elements) {
        return readPage("<ScadaFile><ItemList><Item><ItemType>TextItem</ItemType>" +
                        elements.join(QString()).toUtf8() + "</Item></ItemList></ScadaFile>");
    };
    QStringList reversed = fields;
    std::reverse(reversed.begin(), reversed.end());
    QStringList twice = fields;
    // The 9 now stands ahead of the 5 already in the list and must win, while the blue added at
    // the end comes after red and must lose.
    twice.insert(1, QStringLiteral("<ItemPosX>9</ItemPosX>")); // before the one asked for last
    twice.append(QStringLiteral("<TextColor>blue</TextColor>"));
    // Each order is paired with the X it must give; the other fields have to come out the same in
    // all three.
    const QList<std::pair<QStringList, int>> orders = {{fields, 5}, {reversed, 5}, {twice, 9}};
    for (const auto &[order, x] : orders) {
        const PagePtr page = read(order);
        QVERIFY(page);
        QCOMPARE(page->textItems.size(), 1);
        const TextItemLoadData_t *t = page->textItems.first();
        QCOMPARE(t->ItemText, QStringLiteral("T ${3}"));
        QCOMPARE(t->TextColor, QStringLiteral("red"));
        QCOMPARE(t->TextPixelSize, 20);
        QCOMPARE(t->Alignment, 4);
        QCOMPARE(t->Family, QStringLiteral("Serif"));
        QVERIFY(t->IsBold);
        QCOMPARE(t->rootData->W, 30);
        QCOMPARE(t->rootData->H, 10);
        QCOMPARE(t->rootData->Rot, 1);
        QCOMPARE(t->rootData->X, x);
        QCOMPARE(t->rootData->Y, 7);
    }
}

// TextPixelSize has an older companion, TextSize, which counts only when the pixel size is 0 or
// below. The same test covers how empty colours and families are treated, and the elements that
// place a text.
void tst_PageFileReader::textItemPixelSizeAndColours()
{
    struct Case
    {
        const char *name;
        QString xml;
        int pixelSize;
        QString textColor;
        QString family;
    };
    // An empty TextColor goes back to black, but an empty Family is kept as it is. A colour is
    // stored as the text given, so red stays red and is not turned into a number form.
    const QList<Case> cases = {
        {"fallback on -1", "<TextPixelSize>-1</TextPixelSize><TextSize>14</TextSize>", 14, "#000000",
         "Arial"},
        {"fallback on 0", "<TextPixelSize>0</TextPixelSize><TextSize>9</TextSize>", 9, "#000000", "Arial"},
        {"pixel size wins", "<TextPixelSize>20</TextPixelSize><TextSize>14</TextSize>", 20, "#000000",
         "Arial"},
        {"neither", "", 0, "#000000", "Arial"},
        {"empty colour", "<TextColor/>", 0, "#000000", "Arial"},
        {"empty family kept", "<Family/>", 0, "#000000", ""},
        {"colour as given", "<TextColor>red</TextColor>", 0, "red", "Arial"},
    };
    for (const Case &c : cases) {
        const auto t =
            readItem(ScaFileProcessor::textItemFromXML,
                     QStringLiteral("<Item><Width>1</Width><Height>1</Height>%1</Item>").arg(c.xml));
        QVERIFY2(t, c.name);
        // The cases run in a plain loop rather than as data rows, so the name is passed along to
        // show which one failed.
        QVERIFY2(t->TextPixelSize == c.pixelSize, c.name);
        QVERIFY2(t->TextColor == c.textColor, c.name);
        QVERIFY2(t->Family == c.family, c.name);
    }
    // Texts are placed by ItemPosX and ItemPosY, cut toward zero like X and Y of a Geometry, and
    // stacked by ZVal and GZVal, whose spelling differs from the attributes ZVAL and GZVAL.
    const auto t =
        readItem(ScaFileProcessor::textItemFromXML,
                 QStringLiteral("<Item><ItemPosX>12.9</ItemPosX><ItemPosY>-3.7</ItemPosY><ZVal>4</ZVal>"
                                "<GZVal>5</GZVal><Width>1</Width><Height>1</Height>"
                                "<Properties Name=\"t\" LayerId=\"3\" GroupId=\"8\"/></Item>"));
    checkAll({
        {"X", t->rootData->X, 12},
        {"Y", t->rootData->Y, -3},
        {"ZVal", t->rootData->ZVAL, 4},
        {"GZVal", t->rootData->GZVAL, 5},
        {"Name", t->rootData->Name, QStringLiteral("t")},
        {"LayerId", t->rootData->LayerId, Q_UINT64_C(3)},
        {"GroupId", t->rootData->GroupId, Q_UINT64_C(8)},
    });
}

// Texts without a stored size, which the reader has to measure. Expected sizes are worked out in
// the test from the same font, because they depend on the fonts of the machine.
void tst_PageFileReader::textItemMeasuredSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::newRow("short") << QStringLiteral("Tank level") << 16 << false;
    QTest::newRow("bold") << QStringLiteral("Tank level") << 16 << true;
    // 200 wide letters at 20 pixels run far past the point where the width stops growing.
    QTest::newRow("long") << QString(200, QLatin1Char('W')) << 20 << false;
    // An empty text has no width, but still gets the height of its font.
    QTest::newRow("empty") << QString() << 12 << false;
    // A size of 0 is not passed to the font, which then keeps the default size of the platform.
    QTest::newRow("platform size") << QStringLiteral("abc") << 0 << false;
}

void tst_PageFileReader::textItemMeasuredSize()
{
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    // Neither Width nor Height is given, which is what makes the reader measure. The values are
    // filled in one after another, so a new row whose text contains a marker such as %2 would have
    // the pixel size written into it.
    const auto t = readItem(ScaFileProcessor::textItemFromXML,
                            QStringLiteral("<Item><ItemText><![CDATA[%1]]></ItemText><Family>Arial</Family>"
                                           "<TextPixelSize>%2</TextPixelSize><IsBold>%3</IsBold></Item>")
                                .arg(text)
                                .arg(pixelSize)
                                .arg(bold ? 1 : 0));
    QVERIFY(t);

    // This font must match the one the reader measures with. The style hint matters where Arial is
    // not installed, since it can influence which font stands in for it.
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::Decorative, QFont::PreferDefault);
    // QFont refuses a pixel size of 0 or less, so the default size is left alone in that case.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(text);
    // The width is twice the advance of the text, with the advance limited to 400: an advance of
    // 150 gives 300, and one of 401 gives 800.
    QCOMPARE(t->rootData->W, advance > 400 ? 800 : 2 * advance);
    // The height is four times ascent plus descent, whatever the length of the text.
    QCOMPARE(t->rootData->H, 4 * (metrics.ascent() + metrics.descent()));
    if (text.isEmpty())
        QCOMPARE(t->rootData->W, 0);
    // Makes sure the long row really reaches the limit; otherwise the comparison above could pass
    // without using it.
    if (text.size() == 200)
        QCOMPARE(t->rootData->W, 800);
}

void tst_PageFileReader::scheduleTags()
{
    // The tag x is no number and becomes 0 instead of being left out, so the list keeps three
    // entries. The second TagIDs block is ignored, and an item without any block gets an empty
    // list.
    const PagePtr page =
        readPage(pageXml(QStringLiteral("<Item><ItemType>ScheduleItem</ItemType>"
                                        "<TagIDs><Tag>4</Tag><Tag>x</Tag><Tag>-2</Tag></TagIDs>"
                                        "<TagIDs><Tag>99</Tag></TagIDs></Item>"
                                        "<Item><ItemType>ScheduleItem</ItemType></Item>")));
    QVERIFY(page);
    QCOMPARE(page->scheduleItems.size(), 2);
    QCOMPARE(page->scheduleItems.at(0)->tagIds, (QList<int>{4, 0, -2}));
    // A schedule has the same kind number as a process object, so the kind does not tell them
    // apart. They are kept in separate lists, and the tags of a schedule do not enter tagIdsInUse.
    QCOMPARE(int(page->scheduleItems.at(0)->rootData->scadaItemType), 1);
    QVERIFY(page->scheduleItems.at(1)->tagIds.isEmpty());
    QVERIFY(page->scadaObjects.isEmpty());
    QVERIFY(page->tagIdsInUse.isEmpty());
}

void tst_PageFileReader::chartDefaults()
{
    // The chart reader writes a debug message that must be announced before the call. In the chart
    // tests that expect it, the number equals the ChartOrientation of the item: 0 here, 3 in
    // chartFlagsAndEmptyElements.
    QTest::ignoreMessage(QtDebugMsg, "0");
    const auto c = readItem(ScaFileProcessor::rtchartItemFromXML, QStringLiteral("<Item/>"));
    QVERIFY(c);
    QVERIFY(c->lines.isEmpty());
    // Several switches are on by default, so a missing element must not be read like an empty one,
    // which would turn them off.
    checkAll({
        {"kind", int(c->rootData->scadaItemType), 5},
        {"BgColor", c->BgColor, QStringLiteral("#FFF")},
        {"TxtColor", c->TxtColor, QStringLiteral("#000")},
        {"PaColor", c->PaColor, QStringLiteral("#F9F3F7")},
        {"ShowLegend", c->ShowLegend, true},
        {"FollowLastVal", c->FollowLastVal, true},
        {"ShowDescription", c->ShowDescription, false},
        {"RescaleValAxis", c->RescaleValAxis, true},
        {"ShowLastSeconds", c->ShowLastSeconds, 300},
        {"UpperLimit", c->UpperLimit, 0},
        {"LowerLimit", c->LowerLimit, 0},
        {"ChartViewType", c->ChartViewType, 0},
        {"ChartType", c->ChartType, 0},
        {"ChartTitle", c->ChartTitle, QString()},
        {"IsAnimated", c->IsAnimated, true},
        {"LegendAlignment", c->LegendAlignment, 2},
        {"ChartOrientation", c->ChartOrientation, 0},
        {"LegendFontSize", c->LegendFontSize, 11},
        {"AxisFontSize", c->AxisFontSize, 11},
    });
}

// A line of a chart is stored either as a plain Tag element with only its number or as TagData
// with colour and style as well. This item mixes both.
void tst_PageFileReader::chartLinesBothForms()
{
    QTest::ignoreMessage(QtDebugMsg, "0");
    const auto c =
        readItem(ScaFileProcessor::rtchartItemFromXML,
                 QStringLiteral("<Item><TagIDs><Tag>9</Tag><TagData Tag=\"7\"/>"
                                "<TagData LineStyle=\"2\" LineColor=\"#00ff00\"/></TagIDs></Item>"));
    QVERIFY(c);
    QCOMPARE(c->lines.size(), 3);
    // The TagData lines come first and the plain tag last, although 9 is written first in the
    // file. Missing parts are filled in: tag -1, colour #FF0000 and style 0.
    const ChartLineData expected[] = {{7, QStringLiteral("#FF0000"), 0},
                                      {-1, QStringLiteral("#00ff00"), 2},
                                      {9, QStringLiteral("#FF0000"), 0}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(c->lines.at(i).tagId, expected[i].tagId);
        QCOMPARE(c->lines.at(i).lineColor, expected[i].lineColor);
        QCOMPARE(c->lines.at(i).lineStyle, expected[i].lineStyle);
    }
}

void tst_PageFileReader::chartFlagsAndEmptyElements()
{
    QTest::ignoreMessage(QtDebugMsg, "3");
    const auto c =
        readItem(ScaFileProcessor::rtchartItemFromXML,
                 QStringLiteral("<Item><ShowLastSeconds/><ShowLegend>true</ShowLegend>"
                                "<IsAnimated>2</IsAnimated><BgColor/><ChartOrientation>3</ChartOrientation>"
                                "</Item>"));
    QVERIFY(c);
    // Flags are numbers: the word true reads as 0 and switches the legend off, while 2, like other
    // non-zero values, counts as on. An empty BgColor stays empty here, unlike the TextColor of a
    // text, and an empty ShowLastSeconds is 0 rather than 300.
    checkAll({
        {"ShowLastSeconds empty", c->ShowLastSeconds, 0},
        {"ShowLegend 'true'", c->ShowLegend, false},
        {"IsAnimated 2", c->IsAnimated, true},
        {"BgColor empty", c->BgColor, QString()},
        {"ChartOrientation", c->ChartOrientation, 3},
    });
}

void tst_PageFileReader::dbQueryTextDefaults()
{
    const auto d = readItem(ScaFileProcessor::dbqTextItemFromXML, QStringLiteral("<Item/>"));
    QVERIFY(d);
    // The kind is 5, the same as for a chart, so these two cannot be told apart by it either. An
    // unset reportTag is -1, as for other tags.
    checkAll({
        {"kind", int(d->rootData->scadaItemType), 5},
        {"bgColor", d->bgColor, QStringLiteral("#000")},
        {"txtColor", d->txtColor, QStringLiteral("#FFF")},
        {"labelText", d->labelText, QStringLiteral("Val is ")},
        {"txtPixelSize", d->txtPixelSize, 14},
        {"reportUnit", d->reportUnit, 1},
        {"reportType", d->reportType, 0},
        {"reportTag", d->reportTag, -1},
        {"updateInterval", d->updateInterval, 100},
        {"timeFactor", d->timeFactor, 100},
        {"labelStyleSheet", d->labelStyleSheet, QStringLiteral("font: 12px \"Arial\";")},
        {"lofx", d->lofx, 0},
        {"lofy", d->lofy, 0},
    });
}

void tst_PageFileReader::gaugeDefaults()
{
    const auto g = readItem(ScaFileProcessor::gaugeItemFromXML,
                            QStringLiteral("<Item><Geometry W=\"100\"/><Properties Name=\"g\"/></Item>"));
    QVERIFY(g);
    // Colours are compared as QColor values, since the gauge stores parsed colours and not their
    // text. The Geometry and Properties given here must leave the defaults below alone.
    checkAll({
        {"kind", int(g->rootData->scadaItemType), 10},
        {"Foreground", g->Foreground, QColor(255, 255, 255)},
        {"LedGlowColor", g->LedGlowColor, QColor(0, 0, 255)},
        {"LedColor", g->LedColor, QColor(255, 255, 255)},
        {"Background1", g->Background1, QColor(0x78, 0x78, 0x78)},
        {"Background2", g->Background2, QColor(4, 4, 4)},
        {"GaugeStyle", g->GaugeStyle, 0},
        {"ThresholdEnabled", g->ThresholdEnabled, true},
        {"Threshold", g->Threshold, 70.0},
        {"MaxValue", g->MaxValue, 100.0},
        {"MinValue", g->MinValue, 0.0},
        {"NumericIndicatorEnabled", g->NumericIndicatorEnabled, true},
        {"Precision", g->Precision, 0},
        {"PrecisionNumeric", g->PrecisionNumeric, 1},
        {"Steps", g->Steps, 10},
        {"Units", g->Units, QStringLiteral("Celsius")},
        {"Label", g->Label, QStringLiteral("Temperature")},
        {"EndAngle", g->EndAngle, -45.0},
        {"StartAngle", g->StartAngle, 225.0},
        {"TagId", g->TagId, -1},
        {"Tooltip", g->Tooltip, QString()},
    });
    // A colour that cannot be parsed gives an invalid QColor and does not fall back to the default
    // white. Empty Units likewise stay empty instead of becoming Celsius.
    const auto bad = readItem(ScaFileProcessor::gaugeItemFromXML,
                              QStringLiteral("<Item><Foreground>not a colour</Foreground><Units/></Item>"));
    QVERIFY(!bad->Foreground.isValid());
    QCOMPARE(bad->Units, QString());
}

void tst_PageFileReader::imageAndWebFrameDefaults()
{
    const auto image = readItem(ScaFileProcessor::imageItemFromXML, QStringLiteral("<Item/>"));
    QCOMPARE(image->ImageFile, QStringLiteral("placeholder_image.png"));

    // The default link is shared by the whole program. It is put back before the first check on
    // it, because a failing QCOMPARE leaves the slot and would otherwise hand the changed link to
    // later tests.
    const QString saved = defaultWebLink();
    setDefaultWebLink(QStringLiteral("https://intranet.example/"));
    const auto web = readItem(ScaFileProcessor::webFrameItemFromXML, QStringLiteral("<Item/>"));
    // An empty Weblink is a choice of its own and must not be replaced by the default.
    const auto empty =
        readItem(ScaFileProcessor::webFrameItemFromXML, QStringLiteral("<Item><Weblink/></Item>"));
    setDefaultWebLink(saved);
    QCOMPARE(web->Weblink, QStringLiteral("https://intranet.example/"));
    QCOMPARE(int(web->rootData->scadaItemType), 9);
    QCOMPARE(empty->Weblink, QString());
}

// Column widths come in two forms. With a TableWidth they are taken as written; without one they
// are absolute, their total becomes the table width and each is stored as its share of it.
void tst_PageFileReader::tableWidths_data()
{
    QTest::addColumn<QString>("tableData");
    QTest::addColumn<int>("tableWidth");
    QTest::addColumn<int>("tableHeight");
    QTest::addColumn<QList<double>>("widths");

    const QString columns = QStringLiteral(
        "<ColumnGroup><Column width=\"120\"/><Column width=\"80.5\"/><Column width=\"100\"/></ColumnGroup>");
    // The total is 120 + 80 + 100 = 300, as fractions are dropped while adding, and the first
    // column gets 120 / 300 = 0.4. The TableHeight of 99 is not used in this form.
    QTest::newRow("legacy absolute widths")
        << columns + QStringLiteral("<TableHeight>99</TableHeight>") << 300 << 0
        << QList<double>{120.0 / 300, double(80.5f) / 300, 100.0 / 300};
    // The values are not checked for being real fractions: with a TableWidth, 120 stays 120.
    QTest::newRow("fractions of a table width")
        << QStringLiteral("<TableWidth>500</TableWidth><TableHeight>200</TableHeight>") + columns << 500
        << 200 << QList<double>{120, 80.5, 100};
    // An empty TableWidth counts as none, so the result equals that of the first row, height
    // included.
    QTest::newRow("empty table width is legacy")
        << QStringLiteral("<TableWidth/><TableHeight>200</TableHeight>") + columns << 300 << 0
        << QList<double>{120.0 / 300, double(80.5f) / 300, 100.0 / 300};
    // The default width is 0.3 in single precision. The comparison of doubles is fine enough to
    // tell it from 0.3 in double precision, hence the cast in the expected value.
    QTest::newRow("missing width attribute")
        << QStringLiteral("<TableWidth>10</TableWidth><ColumnGroup><Column/></ColumnGroup>") << 10 << 0
        << QList<double>{double(0.3f)};
    // Each of these widths is below one, so with fractions dropped the total is 0 and cannot serve
    // as a divisor. The four columns then share evenly, 1 / 4 = 0.25 each, whatever they asked
    // for.
    QTest::newRow("all legacy widths below one")
        << QStringLiteral("<ColumnGroup><Column width=\"0.5\"/><Column/><Column width=\"0.9\"/>"
                          "<Column width=\"x\"/></ColumnGroup>")
        << 0 << 0 << QList<double>{0.25, 0.25, 0.25, 0.25};
    QTest::newRow("nothing") << QString() << 0 << 0 << QList<double>{};
}

void tst_PageFileReader::tableWidths()
{
    QFETCH(QString, tableData);
    QFETCH(int, tableWidth);
    QFETCH(int, tableHeight);
    QFETCH(QList<double>, widths);
    const auto t = readItem(ScaFileProcessor::tableItemFromXML,
                            QStringLiteral("<Item><TableData>%1</TableData></Item>").arg(tableData));
    QVERIFY(t);
    QCOMPARE(int(t->rootData->scadaItemType), 7);
    QCOMPARE(t->TableWidth, tableWidth);
    QCOMPARE(t->TableHeight, tableHeight);
    // The sizes are compared first so that at(i) in the loop stays within both lists.
    QCOMPARE(t->columnWidths.size(), widths.size());
    for (int i = 0; i < widths.size(); ++i)
        QCOMPARE(t->columnWidths.at(i), widths.at(i));
    QVERIFY(t->rows.isEmpty());
}

void tst_PageFileReader::tableCellsInheritLookWithinRow()
{
    // Only the text and a few properties of the look are changed; the rest of the cell keeps its
    // defaults.
    TableCellData bold;
    bold.text = QStringLiteral("first");
    bold.font.setBold(true);
    bold.textColor = Qt::red;
    bold.alignment = Qt::AlignCenter;
    bold.rowSpan = 2;
    // A cell is stored either as JSON with its look or as bare text. The JSON is made by the cell
    // class itself, so the test does not depend on the names used in it.
    const QString json = bold.toJsonString();
    const auto t =
        readItem(ScaFileProcessor::tableItemFromXML,
                 QStringLiteral("<Item><TableData><StyleSheet>a{}</StyleSheet>"
                                "<Row><CellText><![CDATA[%1]]></CellText><CellText>abc</CellText></Row>"
                                "<Row/>"
                                "<Row><CellText>plain</CellText></Row></TableData></Item>")
                     .arg(json));
    QVERIFY(t);
    QCOMPARE(t->StyleSheet, QStringLiteral("a{}"));
    QCOMPARE(t->rows.size(), 3);
    QCOMPARE(t->rows.at(0).size(), 2);
    // The bare text abc takes the font, colour, alignment and row span of the cell before it; only
    // the text is its own.
    const TableCellData &second = t->rows.at(0).at(1);
    QCOMPARE(t->rows.at(0).at(0).text, QStringLiteral("first"));
    QCOMPARE(second.text, QStringLiteral("abc"));
    QVERIFY(second.font.bold());
    QCOMPARE(second.textColor, QColor(Qt::red));
    QCOMPARE(second.alignment, unsigned(Qt::AlignCenter));
    QCOMPARE(second.rowSpan, 2);
    // A row without cells is kept as an empty row, so the rows after it do not move up.
    QVERIFY(t->rows.at(1).isEmpty());
    // The look does not carry over into the next row.
    const TableCellData &plain = t->rows.at(2).at(0);
    // A newly made cell supplies the expected look, so the test need not spell out the default
    // font.
    const TableCellData fresh;
    QCOMPARE(plain.text, QStringLiteral("plain"));
    QCOMPARE(plain.font, fresh.font);
    QCOMPARE(plain.rowSpan, 1);
}

void tst_PageFileReader::layers_data()
{
    QTest::addColumn<QList<int>>("itemLayers");
    QTest::addColumn<QString>("layerOrder");
    QTest::addColumn<QStringList>("expected"); // "id,name,visible,min,max" per layer

    // Layer 1 is used twice but listed once, layer 2 is dropped because no item lies on it, and
    // layer 3 is used but not listed, so it is added behind the listed ones with a made-up name.
    // Without further fields a layer is visible and has -1 for both zoom limits.
    QTest::newRow("used, dropped and generated") << QList<int>{1, 3, 1} << QStringLiteral("1,A;2,B,0,50,200;")
                                                 << QStringList{"1,A,1,-1,-1", "3,New Layer_3,1,-1,-1"};
    // A listed layer without a name becomes New Layer, without the number that generated layers
    // carry.
    QTest::newRow("id alone") << QList<int>{5} << QStringLiteral("5") << QStringList{"5,New Layer,1,-1,-1"};
    QTest::newRow("no items, no layers") << QList<int>{} << QStringLiteral("1,A;2,B") << QStringList{};
    // Empty fields are removed before they are counted, so Main is the second field and 0 the
    // third, despite the doubled commas.
    QTest::newRow("empty entries and fields dropped")
        << QList<int>{7} << QStringLiteral(";;,,;7,,Main,,0,10,20;") << QStringList{"7,Main,0,10,20"};
    // Layers without an entry follow the order of their ids, not the order in which the items use
    // them.
    QTest::newRow("generated in ascending order")
        << QList<int>{9, 0, 4} << QString()
        << QStringList{"0,New Layer_0,1,-1,-1", "4,New Layer_4,1,-1,-1", "9,New Layer_9,1,-1,-1"};
    // Listed layers keep the order of the list, even though 2 stands before 1.
    QTest::newRow("listed order kept") << QList<int>{2, 1} << QStringLiteral("2,Top,1;1,Bottom,0")
                                       << QStringList{"2,Top,1,-1,-1", "1,Bottom,0,-1,-1"};
    // 4294967301 is 2^32 + 5, so its lower 32 bits match the item on layer 5. The layer still
    // keeps its full id, and no second layer 5 is generated.
    QTest::newRow("ids compared as 32 bits")
        << QList<int>{5} << QStringLiteral("4294967301,Wide") << QStringList{"4294967301,Wide,1,-1,-1"};
}

void tst_PageFileReader::layers()
{
    QFETCH(QList<int>, itemLayers);
    QFETCH(QString, layerOrder);
    QFETCH(QStringList, expected);
    QString items;
    for (int layer : itemLayers)
        items += QStringLiteral("<Item><ItemType>ImageItem</ItemType><Properties LayerId=\"%1\"/></Item>")
                     .arg(layer);
    const PagePtr page = readPage(
        pageXml(items, QStringLiteral("<layerOrder>%1</layerOrder>").arg(layerOrder.toHtmlEscaped())));
    QVERIFY(page);
    QStringList actual;
    // Each layer is flattened into one string, so a mismatch shows all its fields at once.
    for (const LayerData &l : page->layers)
        actual << QStringLiteral("%1,%2,%3,%4,%5")
                      .arg(l.id)
                      .arg(l.name)
                      .arg(int(l.visible))
                      .arg(l.minZoom)
                      .arg(l.maxZoom);
    QCOMPARE(actual, expected);
    QCOMPARE(page->layerIds.size(), page->layers.size());
    // layerIds runs parallel to layers and holds the lower 32 bits of each id as an int; for
    // 4294967301 that is 5.
    for (int i = 0; i < page->layers.size(); ++i)
        QCOMPARE(page->layerIds.at(i), int(quint32(page->layers.at(i).id)));
}

void tst_PageFileReader::scrollTexts()
{
    // The first tag has no attributes at all: its number becomes 0, not the -1 used for unset tags
    // elsewhere, and its text becomes Text. An empty ScrollText, as in the third, stays empty.
    const PagePtr page =
        readPage(pageXml(QString(), QStringLiteral("<ScrollTags><Tag/>"
                                                   "<Tag TagID=\"12\" ScrollText=\"%.1f bar\"/>"
                                                   "<Tag TagID=\"-1\" ScrollText=\"\"/></ScrollTags>")));
    QVERIFY(page);
    const QList<ScrollingText> &texts = page->sceneData.scrollingTexts;
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts.at(0).tagId, 0);
    QCOMPARE(texts.at(0).text, QStringLiteral("Text"));
    QCOMPARE(texts.at(1).tagId, 12);
    QCOMPARE(texts.at(1).text, QStringLiteral("%.1f bar"));
    QCOMPARE(texts.at(2).tagId, -1);
    QCOMPARE(texts.at(2).text, QString());
}

// One number of a page read from a whole page file, by name.
static double numberOf(const ScaFileData &page, const QString &name)
{
    // value(0) gives a null pointer for an empty list, so only the pointers for kinds present in
    // the page are set.
    const GaugeItemLoadData_t *g = page.gaugeItems.value(0);
    const TableItemLoadData_t *t = page.tableItems.value(0);
    const RealTimeChartItemLoadData_t *c = page.chartItems.value(0);
    const TextItemLoadData_t *x = page.textItems.value(0);
    const ScadaObjectLoadData_t *o = page.scadaObjects.value(0);
    // The test pages hold at most one item, so the order of these choices does not matter. With no
    // item root is null, and then only names that belong to the page may be asked for.
    const RootScadaData *root = g   ? g->rootData
                                : t ? t->rootData
                                : c ? c->rootData
                                : x ? x->rootData
                                : o ? o->rootData
                                    : nullptr;
    // The caller has to match name and item: asking for Precision needs a gauge in the page,
    // because the pointers are used unchecked from here on.
    if (name == QLatin1String("Precision"))
        return g->Precision;
    if (name == QLatin1String("PrecisionNumeric"))
        return g->PrecisionNumeric;
    if (name == QLatin1String("Steps"))
        return g->Steps;
    if (name == QLatin1String("MaxValue"))
        return g->MaxValue;
    if (name == QLatin1String("MinValue"))
        return g->MinValue;
    if (name == QLatin1String("StartAngle"))
        return g->StartAngle;
    if (name == QLatin1String("W"))
        return root->W;
    if (name == QLatin1String("H"))
        return root->H;
    if (name == QLatin1String("X"))
        return root->X;
    if (name == QLatin1String("Rot"))
        return root->Rot;
    if (name == QLatin1String("TableWidth"))
        return t->TableWidth;
    if (name == QLatin1String("TableHeight"))
        return t->TableHeight;
    // A missing row or cell gives a default cell here, so such a page would show up as a span of 1
    // and not as a crash.
    if (name == QLatin1String("rowSpan"))
        return t->rows.value(0).value(0).rowSpan;
    if (name == QLatin1String("ShowLastSeconds"))
        return c->ShowLastSeconds;
    if (name == QLatin1String("lineStyle"))
        return c->lines.value(0).lineStyle;
    if (name == QLatin1String("LegendFontSize"))
        return c->LegendFontSize;
    if (name == QLatin1String("AxisFontSize"))
        return c->AxisFontSize;
    if (name == QLatin1String("TextPixelSize"))
        return x->TextPixelSize;
    if (name == QLatin1String("lofx"))
        return o->lofx;
    if (name == QLatin1String("pageW"))
        return page.sceneData.pageGeometry.width();
    if (name == QLatin1String("pageH"))
        return page.sceneData.pageGeometry.height();
    if (name == QLatin1String("maxZoom"))
        return page.layers.value(0).maxZoom;
    // Ends the whole test program, so a misspelt name in a row cannot pass as a real 0. The return
    // only satisfies the compiler.
    qFatal("no such number");
    return 0;
}

// Each row puts an extreme number into a page and names the field to look at afterwards. The
// expected value is the nearest end of the allowed range, or the fallback where the input is not a
// number at all.
void tst_PageFileReader::numbersGetTheirRange_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("expected");
    const QString gauge = QStringLiteral("<Item><ItemType>GaugeItem</ItemType>%1</Item>");
    // Precision runs from 0 to 10, which this row and the next check at both ends;
    // PrecisionNumeric has the same upper end.
    QTest::newRow("precision 2^31-1") << gauge.arg("<Precision>2147483647</Precision>") << ""
                                      << "Precision" << 10.0;
    QTest::newRow("precision negative") << gauge.arg("<Precision>-3</Precision>") << ""
                                        << "Precision" << 0.0;
    QTest::newRow("numeric precision 1e8")
        << gauge.arg("<PrecisionNumeric>100000000</PrecisionNumeric>") << ""
        << "PrecisionNumeric" << 10.0;
    // The lowest number of steps is 1, so 0 is raised.
    QTest::newRow("steps 0") << gauge.arg("<Steps>0</Steps>") << ""
                             << "Steps" << 1.0;
    // NaN is neither above nor below a limit, so limiting alone would let it through. It is
    // replaced by the default maximum of 100.
    QTest::newRow("max NaN takes its fallback") << gauge.arg("<MaxValue>nan</MaxValue>") << ""
                                                << "MaxValue" << 100.0;
    // Infinity, in contrast, has a direction and ends at the limit on its side.
    QTest::newRow("min infinite") << gauge.arg("<MinValue>-inf</MinValue>") << ""
                                  << "MinValue" << -1e15;
    QTest::newRow("angle 1e308") << gauge.arg("<StartAngle>1e308</StartAngle>") << ""
                                 << "StartAngle" << 3600.0;
    QTest::newRow("width 2^31-1") << gauge.arg("<Geometry W=\"2147483647\"/>") << ""
                                  << "W" << 30000.0;
    QTest::newRow("height -2^31") << gauge.arg("<Geometry H=\"-2147483648\"/>") << ""
                                  << "H" << 0.0;
    QTest::newRow("x -2^31") << gauge.arg("<Geometry X=\"-2147483648\"/>") << ""
                             << "X" << -1e6;
    // The fallback of a coordinate is 0, in the middle of its range and not at one of its ends.
    QTest::newRow("x NaN") << gauge.arg("<Geometry X=\"nan\"/>") << ""
                           << "X" << 0.0;
    QTest::newRow("rotation 2^31-1") << gauge.arg("<Geometry Rot=\"2147483647\"/>") << ""
                                     << "Rot" << 3600.0;
    const QString table =
        QStringLiteral("<Item><ItemType>TableItem</ItemType><TableData>%1</TableData></Item>");
    QTest::newRow("table width 2^31-1") << table.arg("<TableWidth>2147483647</TableWidth>") << ""
                                        << "TableWidth" << 30000.0;
    // The TableWidth is needed: without it the height would be ignored and be 0 anyway, and the
    // row would prove nothing about the limit.
    QTest::newRow("table height -2^31")
        << table.arg("<TableWidth>10</TableWidth><TableHeight>-2147483648</TableHeight>") << ""
        << "TableHeight" << 0.0;
    // The total of the two widths is far beyond what an int can hold, so it has to be limited
    // before it is converted.
    QTest::newRow("legacy column widths 1e30")
        << table.arg("<ColumnGroup><Column width=\"1e30\"/><Column width=\"1e30\"/></ColumnGroup>") << ""
        << "TableWidth" << 30000.0;
    // The span is written as JSON in the cell, so this row covers the limit on that path; the text
    // form of the number is part of the format.
    QTest::newRow("cell span 2^31-1")
        << table.arg(
               "<TableWidth>10</TableWidth><Row><CellText>{\"cellRowSpan\":\"2147483647\"}</CellText></Row>")
        << ""
        << "rowSpan" << 10000.0;
    QTest::newRow("chart window 2^31-1")
        << "<Item><ItemType>RTChartItem</ItemType><ShowLastSeconds>2147483647</ShowLastSeconds></Item>"
        << ""
        << "ShowLastSeconds" << 31622400.0;
    QTest::newRow("chart window -2^31")
        << "<Item><ItemType>RTChartItem</ItemType><ShowLastSeconds>-2147483648</ShowLastSeconds></Item>"
        << ""
        << "ShowLastSeconds" << 0.0;
    // A chart draws into buffers of its own size: a page's sides, and an area
    // a wall of eight 4K screens holds, but no more.
    const QString chart = QStringLiteral("<Item><ItemType>RTChartItem</ItemType>%1</Item>");
    // 7680 x 4320 is 33,177,600 pixels, which a chart may have without being reduced.
    QTest::newRow("chart on an 8K screen") << chart.arg("<Geometry W=\"7680\" H=\"4320\"/>") << ""
                                           << "W" << 7680.0;
    // Eight screens of 3840 x 2160 make 66,355,200 pixels, the largest area in these rows that is
    // left as it is.
    QTest::newRow("chart across eight 4K screens") << chart.arg("<Geometry W=\"15360\" H=\"4320\"/>") << ""
                                                   << "H" << 4320.0;
    // A long side alone is no reason to reduce a chart: 30000 x 400 is only 12 million pixels.
    QTest::newRow("chart strip as wide as a page") << chart.arg("<Geometry W=\"30000\" H=\"400\"/>") << ""
                                                   << "W" << 30000.0;
    QTest::newRow("chart width 2^31-1") << chart.arg("<Geometry W=\"2147483647\" H=\"100\"/>") << ""
                                        << "W" << 30000.0;
    // Both sides are allowed by themselves, but together they make 900 million pixels. The chart
    // is brought down to 8192 x 8192 = 67,108,864, just above the eight screens; this row checks
    // the width and the next the height.
    QTest::newRow("chart as large as a page: width") << chart.arg("<Geometry W=\"30000\" H=\"30000\"/>") << ""
                                                     << "W" << 8192.0;
    QTest::newRow("chart as large as a page: height")
        << chart.arg("<Geometry W=\"30000\" H=\"30000\"/>") << ""
        << "H" << 8192.0;
    QTest::newRow("chart height -2^31") << chart.arg("<Geometry H=\"-2147483648\"/>") << ""
                                        << "H" << 0.0;
    QTest::newRow("chart legend font 2^31-1")
        << chart.arg("<LegendFontSize>2147483647</LegendFontSize>") << ""
        << "LegendFontSize" << 200.0;
    QTest::newRow("chart axis font 2^31-1") << chart.arg("<AxisFontSize>2147483647</AxisFontSize>") << ""
                                            << "AxisFontSize" << 200.0;
    // A font size has to stay positive, so the lower end is 1 and not 0.
    QTest::newRow("chart axis font -2^31") << chart.arg("<AxisFontSize>-2147483648</AxisFontSize>") << ""
                                           << "AxisFontSize" << 1.0;
    // The graph's line style is the stored style + 1, one of five.
    const QString line =
        QStringLiteral("<Item><ItemType>RTChartItem</ItemType><TagIDs><TagData Tag=\"5\" LineStyle=\"%1\"/>"
                       "</TagIDs></Item>");
    // The stored styles run from 0 to 4, which gives 1 to 5 after the addition.
    QTest::newRow("chart line style 2^31-1") << line.arg("2147483647") << ""
                                             << "lineStyle" << 4.0;
    QTest::newRow("chart line style -2^31") << line.arg("-2147483648") << ""
                                            << "lineStyle" << 0.0;
    // The huge number arrives through the fallback from TextPixelSize to TextSize, so the limit
    // must apply to the size finally chosen and not just to the first element.
    QTest::newRow("text size fallback 2^31-1") << "<Item><ItemType>TextItem</ItemType><TextPixelSize>0</"
                                                  "TextPixelSize><TextSize>2147483647</TextSize>"
                                                  "<Width>10</Width><Height>10</Height></Item>"
                                               << ""
                                               << "TextPixelSize" << 1000.0;
    // The item has no type and is therefore a process object, the kind numberOf asks for lofx.
    // Offsets may be negative, down to -30000.
    QTest::newRow("label offset") << "<Item><lofx>-2147483648</lofx></Item>"
                                  << ""
                                  << "lofx" << -30000.0;
    QTest::newRow("page width 2^31-1") << ""
                                       << "<pageGeometry W=\"2147483647\"/>"
                                       << "pageW" << 30000.0;
    // The page height stops at -1, unlike the height of an item, which stops at 0.
    QTest::newRow("page height -2^31") << ""
                                       << "<pageGeometry H=\"-2147483648\"/>"
                                       << "pageH" << -1.0;
    // The item on layer 1 is required, because a listed layer that no item uses is dropped and
    // there would be no zoom limit to read.
    QTest::newRow("layer zoom 2^31-1") << "<Item><Properties LayerId=\"1\"/></Item>"
                                       << "<layerOrder>1,a,1,5,2147483647</layerOrder>"
                                       << "maxZoom" << 100000.0;
}

void tst_PageFileReader::numbersGetTheirRange()
{
    QFETCH(QString, item);
    QFETCH(QString, page);
    QFETCH(QString, name);
    QFETCH(double, expected);
    // Both parts are filled in by one call, so a percent sign in the item is not taken for a
    // marker. Reading a whole document also sends the item through the choice by type.
    const QString document =
        QStringLiteral("<ScadaFile><ItemList>%1</ItemList><PageProperties>%2</PageProperties></ScadaFile>")
            .arg(item, page);
    const PagePtr read = readPage(document.toUtf8());
    QVERIFY(read);
    // Whole numbers of this size fit a double exactly, so one column type serves int and
    // floating-point fields alike.
    QCOMPARE(numberOf(*read, name), expected);
}

// The font metrics in textItemMeasuredSize need a GUI application object, which QTEST_MAIN creates
// before the slots run.
QTEST_MAIN(tst_PageFileReader)
#include "tst_pagefilereader.moc"
