/*
 * Checks the in-memory page data and the path check that page files rely on. The first tests fill
 * a ScaFileData with records and look at what erase, clear, deleteAllItemRecords and getBlock do
 * to its lists, and at the values fresh records start with. The next group sends a TableCellData
 * through its JSON text and back, and then feeds it text that is not a proper cell description.
 * The last group builds temporary folders and asks ProjectPath::resolveInside for paths in them,
 * where an empty result means refusal. The data-driven tests take their rows from the slot of the
 * same name ending in _data.
 */
#include "projectfiles/projectpath.h"
#include "projectfiles/scafiledata.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class tst_PageModel : public QObject
{
    Q_OBJECT

private slots:
    void newPageIsEmpty();
    void eraseDeletesOnlyProcessObjects();
    void getBlock();
    void recordConstructors();

    void defaultCellJson();
    void cellJsonRoundTrip();
    // QTest runs the _data slot first and then calls cellFromText once for each row; the pairing
    // goes by name, so both must be renamed together.
    void cellFromText_data();
    void cellFromText();

    void resolveInside_data();
    void resolveInside();
    void resolveInsideRefusesLinksOut();
};

// The page is const, so the test reads the values as the constructor left them. A QSize of -1 by
// -1 is Qt's invalid size and means that no geometry has been set yet.
void tst_PageModel::newPageIsEmpty()
{
    const ScaFileData page;
    QVERIFY(page.scadaObjects.isEmpty() && page.textItems.isEmpty() && page.scheduleItems.isEmpty());
    QVERIFY(page.chartItems.isEmpty() && page.dbqTextItems.isEmpty() && page.tableItems.isEmpty());
    QVERIFY(page.gaugeItems.isEmpty() && page.imageItems.isEmpty() && page.webFrameItems.isEmpty());
    QVERIFY(page.tagIdsInUse.isEmpty() && page.linkedPageIds.isEmpty() && page.layerIds.isEmpty());
    QVERIFY(page.layers.isEmpty());
    QVERIFY(!page.ownAlarm && !page.linkedAlarm);
    QCOMPARE(page.sceneData.pageGeometry, QSize(-1, -1));
    QCOMPARE(page.sceneData.pageID, 0);
}

void tst_PageModel::eraseDeletesOnlyProcessObjects()
{
    ScaFileData page;
    // An empty page must be accepted too, since erase may run before a single record was added.
    page.erase(); // nothing to do
    QVERIFY(page.scadaObjects.isEmpty());

    // Geometry records and images outlive the erased records: items and the
    // component store still hold them (ASan reports any use after free).
    RootScadaData objectRoot;
    // Both objects are on the stack, so erase may neither delete nor use up what the record points
    // to. The records themselves come from new, because erase and deleteAllItemRecords free them.
    ImageData image;
    auto *object = new ScadaObjectLoadData_t;
    object->rootData = &objectRoot;
    object->images.append(&image);
    auto *text = new TextItemLoadData_t;
    text->rootData = new RootScadaData;
    page.scadaObjects.append(object);
    page.textItems.append(text);

    page.erase();
    QVERIFY(page.scadaObjects.isEmpty());
    // The text record is still listed after erase, which empties the list of process objects and
    // leaves this one to deleteAllItemRecords.
    QCOMPARE(page.textItems.size(), 1);
    // These writes come after erase on purpose: they touch the memory that the deleted record
    // pointed to.
    objectRoot.X = 3;
    image.index = 2;
    page.deleteAllItemRecords();
    QVERIFY(page.textItems.isEmpty());
}

// The search goes by Uid and the first record in list order wins: b and c both have 7, and &b
// comes back. An unknown Uid such as 8 gives a null pointer, so callers have to test the result.
void tst_PageModel::getBlock()
{
    ScaFileData page;
    ScadaObjectLoadData_t a, b, c;
    a.Uid = 5;
    b.Uid = 7;
    c.Uid = 7;
    page.scadaObjects = {&a, &b, &c};
    QCOMPARE(page.getBlock(7), &b);
    QCOMPARE(page.getBlock(5), &a);
    QCOMPARE(page.getBlock(8), nullptr);
    page.clear(); // the records are on the stack: clear must not delete them
    QVERIFY(page.scadaObjects.isEmpty());
}

void tst_PageModel::recordConstructors()
{
    const ScadaObjectLoadData_t object;
    QCOMPARE(object.labelText, QStringLiteral("%.3f"));
    QCOMPARE(object.labelStyleSheet, QStringLiteral("font: 22px \"Arial\";"));
    QVERIFY(object.showChildAlarms);
    QCOMPARE(object.tagID_eventTarget, -1);
    // -1 marks a tag field that has no tag; 0 would not do as the empty value here, because the
    // checks expect exactly -1.
    QCOMPARE(object.tagID_cusProp7, -1);
    QCOMPARE(object.highLimit, 0.0f);
    QVERIFY(!object.rootData);

    const GaugeItemLoadData_t gauge;
    QCOMPARE(gauge.Background1, QColor(QStringLiteral("#787878")));
    QCOMPARE(gauge.Background2, QColor(QStringLiteral("#040404")));
    QCOMPARE(gauge.LedColor, QColor(QStringLiteral("#FFFFFF")));
    QCOMPARE(gauge.LedGlowColor, QColor(QStringLiteral("#0000FF")));
    // The foreground starts as an invalid QColor, unlike the four colours above, so code that
    // paints with it must allow for no colour being set.
    QVERIFY(!gauge.Foreground.isValid());
    QCOMPARE(gauge.TagId, -1);
    QCOMPARE(gauge.MaxValue, 0.0);

    // The default link is shared state outside the record. It is read while web is being
    // constructed, so it must be set before that line. It is put back before the comparison,
    // because a failing QCOMPARE leaves the function at once and later tests would then see the
    // changed link.
    const QString saved = defaultWebLink();
    setDefaultWebLink(QStringLiteral("https://plant.example/"));
    const WebFrameItemLoadData_t web;
    setDefaultWebLink(saved);
    QCOMPARE(web.Weblink, QStringLiteral("https://plant.example/"));
}

// Numbers are stored as JSON strings: toString on a real JSON number gives an empty string, and
// the span checks would fail. The alignment 129 is 1 + 128, Qt::AlignLeft with Qt::AlignVCenter.
void tst_PageModel::defaultCellJson()
{
    const TableCellData cell;
    const QJsonObject json = QJsonDocument::fromJson(cell.toJsonString().toUtf8()).object();
    QCOMPARE(json.value("cellRowSpan").toString(), QStringLiteral("1"));
    QCOMPARE(json.value("cellColumnSpan").toString(), QStringLiteral("1"));
    QCOMPARE(json.value("cellTextAlignment").toString(), QStringLiteral("129"));
    QCOMPARE(json.value("cellTextColor").toString(), QStringLiteral("#1f272e"));
    QCOMPARE(json.value("cellText").toString(), QString());
    // The expected text comes from QFont itself, as the format of QFont::toString differs between
    // Qt versions.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    QCOMPARE(json.value("cellFont").toString(), font.toString());
    // Indented, four spaces, keys in ascending order.
    QVERIFY(cell.toJsonString().startsWith(QStringLiteral("{\n    \"cellColumnSpan\": \"1\",\n")));
}

void tst_PageModel::cellJsonRoundTrip()
{
    TableCellData cell;
    // Quotes, a line feed and letters outside ASCII need escaping or UTF-8 on the way, so a slip
    // in either shows up here.
    cell.text = QStringLiteral("Ünïcode \"quoted\"\n€");
    cell.font.setBold(true);
    cell.font.setItalic(true);
    cell.font.setPixelSize(31);
    cell.textColor = QColor(10, 200, 30);
    cell.rowSpan = 3;
    cell.columnSpan = 2;
    cell.alignment = Qt::AlignRight | Qt::AlignBottom;

    TableCellData back;
    QVERIFY(back.fromJsonString(cell.toJsonString()));
    QCOMPARE(back.text, cell.text);
    QCOMPARE(back.font, cell.font);
    QCOMPARE(back.textColor, cell.textColor);
    QCOMPARE(back.rowSpan, 3);
    QCOMPARE(back.columnSpan, 2);
    QCOMPARE(back.alignment, cell.alignment);

    const TableCellData fresh;
    TableCellData freshBack;
    // The family is changed first, so that the comparison proves the font was read and not merely
    // left at its default.
    freshBack.font.setFamily(QStringLiteral("Courier"));
    QVERIFY(freshBack.fromJsonString(fresh.toJsonString()));
    QCOMPARE(freshBack.font, fresh.font);
    QCOMPARE(freshBack.textColor, fresh.textColor);
}

// The rows fall into two groups. Input that is no JSON object, an array included, returns false
// and becomes the cell's text, while the other fields keep their defaults (span 1, alignment 129).
// An object returns true and sets the fields, and a value that is missing or not a string counts
// as empty: the span 4 written as a number gives 0, and so does "2.5".
void tst_PageModel::cellFromText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("colourValid");
    QTest::addColumn<int>("rowSpan");
    // The type streamed into a row must match its column exactly, hence the u on 129u and 36u. 36
    // is 4 + 32, Qt::AlignHCenter with Qt::AlignTop.
    QTest::addColumn<unsigned>("alignment");

    QTest::newRow("plain word") << "hello" << false << "hello" << true << 1 << 129u;
    QTest::newRow("json array") << "[1, 2]" << false << "[1, 2]" << true << 1 << 129u;
    QTest::newRow("empty text") << "" << false << "" << true << 1 << 129u;
    QTest::newRow("empty object") << "{}" << true << "" << false << 0 << 0u;
    QTest::newRow("span as a number")
        << R"({"cellRowSpan": 4, "cellText": "x"})" << true << "x" << false << 0 << 0u;
    QTest::newRow("span not whole") << R"({"cellRowSpan": "2.5"})" << true << "" << false << 0 << 0u;
    QTest::newRow("values as strings")
        << R"({"cellRowSpan": "4", "cellTextAlignment": "36", "cellTextColor": "blue", "cellText": 5})"
        << true << "" << true << 4 << 36u;
}

void tst_PageModel::cellFromText()
{
    QFETCH(QString, input);
    QFETCH(bool, result);
    QFETCH(QString, text);
    QFETCH(bool, colourValid);
    QFETCH(int, rowSpan);
    QFETCH(unsigned, alignment);

    TableCellData cell;
    cell.font.setFamily(QStringLiteral("Courier"));
    const QFont before = cell.font;
    // An object without cellFont makes QFont::fromString warn. QTest fails a test whose announced
    // message never arrives, so the rows that return false must not announce it.
    if (result && !input.contains(QLatin1String("cellFont")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QFont::fromString")));
    QCOMPARE(cell.fromJsonString(input), result);
    QCOMPARE(cell.text, text);
    QCOMPARE(cell.textColor.isValid(), colourValid);
    QCOMPARE(cell.rowSpan, rowSpan);
    QCOMPARE(cell.alignment, alignment);
    // Without a usable font description the font stays as it was.
    QCOMPARE(cell.font, before);
}

// Any ".." part is refused, even in images/../x.png, which would end inside the folder.
// Backslashes count as separators on every platform; on Unix, images\..\..\x.png would otherwise
// be one odd file name. Drive letters and resource paths are refused wherever the test runs.
void tst_PageModel::resolveInside_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("expected"); // relative to the folder; empty = refused

    QTest::newRow("plain file") << "bg.png"
                                << "bg.png";
    QTest::newRow("sub folder") << "images/pump.png"
                                << "images/pump.png";
    QTest::newRow("dot parts cleaned") << "./images//pump.png"
                                       << "images/pump.png";
    QTest::newRow("backslashes") << "images\\pump.png"
                                 << "images/pump.png";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "";
    QTest::newRow("parent") << "../outside.png"
                            << "";
    QTest::newRow("parent inside") << "images/../../x.png"
                                   << "";
    QTest::newRow("parent, backslashes") << "images\\..\\..\\x.png"
                                         << "";
    QTest::newRow("harmless parent") << "images/../x.png"
                                     << "";
    QTest::newRow("drive letter") << "C:\\Windows\\x.png"
                                  << "";
    QTest::newRow("drive relative") << "c:x.png"
                                    << "";
    QTest::newRow("resource") << ":/images/loading1.png"
                              << "";
    QTest::newRow("unc path") << "\\\\server\\share\\x.png"
                              << "";
    QTest::newRow("folder itself") << "."
                                   << "";
    // The text is joined from pieces because a plain C string would end at the zero character and
    // the row would test just a.png.
    QTest::newRow("nul byte") << QStringLiteral("a.png") + QChar(0) + QStringLiteral("x") << "";
}

void tst_PageModel::resolveInside()
{
    QFETCH(QString, relative);
    QFETCH(QString, expected);
    QTemporaryDir project;
    QVERIFY(project.isValid());
    QVERIFY(QDir(project.path()).mkpath(QStringLiteral("images")));
    // The folder is cleaned before use so that the expected path can be put together from it:
    // images\pump.png must give folder + "/images/pump.png". The file itself is never created, so
    // a path to a file still to be written resolves too.
    const QString folder = QDir::cleanPath(project.path());
    const QString resolved = ProjectPath::resolveInside(folder, relative);
    QCOMPARE(resolved, expected.isEmpty() ? QString() : folder + QLatin1Char('/') + expected);
}

void tst_PageModel::resolveInsideRefusesLinksOut()
{
    QTemporaryDir outside;
    QTemporaryDir project;
    QVERIFY(outside.isValid() && project.isValid());
    QFile secret(outside.filePath(QStringLiteral("secret.png")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.close();
    // Two ways out of the folder are laid: a link to a whole directory and a link to a single
    // file.
    QVERIFY(QFile::link(outside.path(), project.filePath(QStringLiteral("linkdir"))));
    QVERIFY(QFile::link(secret.fileName(), project.filePath(QStringLiteral("link.png"))));
    QVERIFY(QDir(project.path()).mkpath(QStringLiteral("images")));
    // This link points to a folder inside the project. The last check expects a path that still
    // says alias, so the link target decides whether the path is accepted but does not replace the
    // name.
    QVERIFY(
        QFile::link(project.filePath(QStringLiteral("images")), project.filePath(QStringLiteral("alias"))));

    QCOMPARE(ProjectPath::resolveInside(project.path(), QStringLiteral("linkdir/secret.png")), QString());
    // The file does not exist, so a check of the full path alone would find nothing to follow; the
    // existing parent, linkdir, has to be resolved instead.
    QCOMPARE(ProjectPath::resolveInside(project.path(), QStringLiteral("linkdir/not-yet.png")), QString());
    QCOMPARE(ProjectPath::resolveInside(project.path(), QStringLiteral("link.png")), QString());
    // A dangling link would be followed when the file is written.
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("gone")), project.filePath(QStringLiteral("gone"))));
    QCOMPARE(ProjectPath::resolveInside(project.path(), QStringLiteral("gone")), QString());
    QCOMPARE(ProjectPath::resolveInside(project.path(), QStringLiteral("gone/new.png")), QString());
    // A link that stays inside the folder is fine.
    QCOMPARE(ProjectPath::resolveInside(project.path(), QStringLiteral("alias/x.png")),
             QDir::cleanPath(project.path()) + QStringLiteral("/alias/x.png"));
}

// The test needs the application object this macro creates, since QFont belongs to Qt GUI. The moc
// file is included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_PageModel)
#include "tst_pagemodel.moc"
