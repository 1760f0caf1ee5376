// The generated demo project, read back with the project's own readers.
#include "demodefinitions.h"
#include "demopages.h"
#include "demoprojectbuilder.h"
#include "largeplant.h"

#include "projectfiles/components/componentfileprocessor.h"
#include "projectfiles/components/scadacomponentdata.h"
#include "projectfiles/scafiledata.h"
#include "projectfiles/scafileprocessor.h"
#include "projectfiles/tagdatabase/filedatatree.h"
#include "projectfiles/tagdatabase/tgchfileprocessor.h"
#include "reportanswer.h"
#include "signalfunction.h"

#include <QDataStream>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// One page entry of the settings file. The fields from name to scale stand in the order they are
// streamed in the ScaData value; tags and linked come from separate keys of the same array
// element.
struct PageRecord
{
    QString name;
    QString relativePath;
    qint32 id = 0;
    QString icon;
    bool geoView = false;
    qint32 type = 0;
    qint64 rights = 0;
    qint64 rights2 = 0;
    qint32 scale = 0;
    QList<int> tags;
    QList<int> linked;
};

// Contrast ratio of two colours as accessibility guidelines define it (1 to 21).
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each channel is turned from its gamma-coded value into linear light,
    // then weighted by how strongly the eye responds to it. The weights add up to 1, so white
    // gives 1 and black gives 0.
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black against
    // white gives (1 + 0.05) / (0 + 0.05) = 21, and two equal colours give 1.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// Averages the red, green and blue of the pixels separately and cuts the fractions off. One colour
// thus stands for the whole picture when label contrast is measured against it.
QColor meanColour(const QImage &image)
{
    double r = 0, g = 0, b = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
    }
    // An image without pixels divides by 1 instead of 0 and comes out black.
    const double n = qMax(1, rgb.width() * rgb.height());
    return QColor(int(r / n), int(g / n), int(b / n));
}

// A file that cannot be opened reads as empty bytes, the same as an empty file, so callers notice
// it by what the parser makes of the content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The slots run in the order they are declared, and that order matters: initTestCase() builds the
// project, and settingsFileRecords() fills mPages, which everyPageReadsBack(),
// referencedFilesExist() and mapDataAndChartLegends() walk through. Keep settingsFileRecords()
// ahead of them.
class tst_DemoProject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void settingsFileRecords();
    void everyPageReadsBack();
    void overviewUsesEveryItemKind();
    void legacyPageInTheOlderForms();
    void definitions();
    void loggedHistoryMoves();
    void components();
    void referencedFilesExist();
    void largePlantOfGivenSize();
    void mapDataAndChartLegends();
    void labelsReadableOnTheirPage();

private:
    std::unique_ptr<ScaFileData> page(const QString &relativePath);
    QString find(const QString &relativePath) const;

    // Declared before the builder, so the folder is removed after the builder is gone.
    QTemporaryDir mDir;
    std::unique_ptr<DemoProjectBuilder> mBuilder;
    // The page records in settings-file order, appended by settingsFileRecords().
    QList<PageRecord> mPages;
};

void tst_DemoProject::initTestCase()
{
    mBuilder = std::make_unique<DemoProjectBuilder>(mDir.path());
    // A low iteration count keeps the password hashing cheap, since the project is built twice
    // here.
    mBuilder->setPasswordIterations(10);
    QString error;
    QVERIFY2(mBuilder->build(&error), qPrintable(error));
    // A second run writes the same project (stale files would end up in the archive).
    QVERIFY2(mBuilder->build(&error), qPrintable(error));
}

// Resolves a project-relative path, looking in the project folder first and then among the files
// kept for request only. The result is empty when neither has the file, which the tests use as the
// sign of a missing one.
QString tst_DemoProject::find(const QString &relativePath) const
{
    for (const QString &root : {mBuilder->projectDir(), mBuilder->requestOnlyDir()}) {
        const QString path = root + QLatin1Char('/') + relativePath;
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return QString();
}

// Loads a page from whichever of the two folders holds it and hands ownership to the caller. The
// tests call deleteAllItemRecords() on the result once they have finished with its items.
std::unique_ptr<ScaFileData> tst_DemoProject::page(const QString &relativePath)
{
    return std::unique_ptr<ScaFileData>(ScaFileProcessor::loadFileData(readFile(find(relativePath))));
}

void tst_DemoProject::settingsFileRecords()
{
    // QSettings stores a QList<int> as a serialized variant. Without the stream operators
    // registered under this name, the two id lists read further down could not be decoded.
    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");
    QSettings ini(mBuilder->projectDir() + QStringLiteral("/TolvarinScada.ini"), QSettings::IniFormat);
    // Six of the eight pages are listed: 3, the dialog, and 4, the linked page, are left out of
    // the order.
    QCOMPARE(ini.value(QStringLiteral("Proje/PAGE_ORDER")).toString(), QStringLiteral("1-2-8-5-7-6"));
    QCOMPARE(ini.value(QStringLiteral("Proje/BG_COLOR")).toString(), QStringLiteral("#1e2a36"));
    QCOMPARE(ini.value(QStringLiteral("EkranSize/SizeH")).toInt(), 800);
    QCOMPARE(ini.value(QStringLiteral("EkranSize/SizeW")).toInt(), 1280);
    QCOMPARE(ini.value(QStringLiteral("EtiketDosyasi/EtiketFile")).toString(),
             QStringLiteral("defs/ctdefs.xml"));

    const int count = ini.beginReadArray(QStringLiteral("EkranDosyasi"));
    QCOMPARE(count, 8);
    for (int i = 0; i < count; ++i) {
        ini.setArrayIndex(i);
        QDataStream in(ini.value(QStringLiteral("ScaData")).toByteArray());
        // The bytes do not say which stream version wrote them, so the reader has to set it before
        // the first field is read.
        in.setVersion(QDataStream::Qt_5_4);
        PageRecord r;
        in >> r.name >> r.relativePath >> r.id >> r.icon >> r.geoView >> r.type >> r.rights >> r.rights2 >>
            r.scale;
        // A record that is too short shows up here as a read past the end; one that is too long is
        // caught by the next check.
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(in.atEnd()); // nine fields and no others
        r.tags = ini.value(QStringLiteral("TagIdsInUse")).value<QList<int>>();
        r.linked = ini.value(QStringLiteral("LinkedPageIds")).value<QList<int>>();
        mPages.append(r);
    }
    ini.endArray();

    // Keyed by id so that the checks do not depend on the order in the file. QMap returns its keys
    // sorted, and eight records giving the eight keys 1 to 8 also proves that no id is used twice.
    QMap<int, PageRecord> byId;
    for (const PageRecord &r : mPages) {
        byId.insert(r.id, r);
    }
    QCOMPARE(byId.keys(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(byId[1].name, QStringLiteral("Plant/Overview"));
    QCOMPARE(byId[1].icon, QStringLiteral("images/icon_overview.png"));
    QCOMPARE(byId[1].linked, QList<int>{4});
    // Tags named only in text placeholders count too; 64000 is past the last slot.
    QVERIFY(byId[1].tags.contains(2) && byId[1].tags.contains(63999) && byId[1].tags.contains(42));
    QVERIFY(!byId[1].tags.contains(64000));
    QCOMPARE(byId[5].tags, QList<int>{40});
    // Page 7 is the one that arrives on request, yet its record and tags are in the settings file
    // from the start.
    QCOMPARE(byId[7].tags, QList<int>{4});
    QCOMPARE(byId[3].type, 1); // dialog
    QCOMPARE(byId[4].type, 2); // linked
    QCOMPARE(byId[5].rights, qint64(0x4));
    QVERIFY(byId[6].geoView);
    QCOMPARE(byId[7].icon, QStringLiteral("images/icon_late.png"));
    QCOMPARE(byId[1].scale, 1);
}

void tst_DemoProject::everyPageReadsBack()
{
    // Without this, an empty list would let the loop pass without checking a page.
    QVERIFY(!mPages.isEmpty());
    for (const PageRecord &r : mPages) {
        std::unique_ptr<ScaFileData> p = page(r.relativePath);
        QVERIFY2(p, qPrintable(r.relativePath));
        // The page file repeats its id, path, type and rights, and both copies have to agree with
        // the settings record.
        QCOMPARE(p->sceneData.pageID, r.id);
        QCOMPARE(p->sceneData.relativePath, r.relativePath);
        QCOMPARE(p->sceneData.pageType, r.type);
        QCOMPARE(p->sceneData.pageAccessRights, r.rights);
        p->deleteAllItemRecords();
    }
    // The page that arrives on request is not in the project folder.
    QVERIFY(!QFileInfo::exists(mBuilder->projectDir() + QStringLiteral("/pages/late.sca")));
}

void tst_DemoProject::overviewUsesEveryItemKind()
{
    // The web frame names no link: a client shows its default web address there.
    const QString savedLink = defaultWebLink();
    setDefaultWebLink(QStringLiteral("https://intranet.example/"));
    std::unique_ptr<ScaFileData> p = page(QStringLiteral("pages/overview.sca"));
    // Put back before the first check, because a failing QVERIFY returns from the function at once
    // and would leave the changed default to later tests.
    setDefaultWebLink(savedLink);
    QVERIFY(p);
    QVERIFY(p->scadaObjects.size() >= 9);
    QCOMPARE(p->textItems.size(), 1);
    QCOMPARE(p->scheduleItems.size(), 1);
    QCOMPARE(p->scheduleItems[0]->tagIds, (QList<int>{20, 21}));
    QCOMPARE(p->chartItems.size(), 1);
    QCOMPARE(p->dbqTextItems.size(), 1);
    QCOMPARE(p->dbqTextItems[0]->reportType, 21);
    QCOMPARE(p->tableItems.size(), 1);
    QCOMPARE(p->gaugeItems.size(), 1);
    QCOMPARE(p->imageItems.size(), 2);
    QCOMPARE(p->webFrameItems.size(), 1);
    QCOMPARE(p->webFrameItems[0]->Weblink, QStringLiteral("https://intranet.example/"));

    // Collected into a set, as what matters is that these four actions occur somewhere on the page
    // and not which object has them.
    QSet<int> actions;
    for (const ScadaObjectLoadData_t *o : p->scadaObjects) {
        actions.insert(o->eventAction);
    }
    QVERIFY(actions.contains(2) && actions.contains(3) && actions.contains(6) && actions.contains(7));
    const ScadaObjectLoadData_t *pump = p->scadaObjects[0];
    QCOMPARE(pump->Tooltip, QStringLiteral("Level ${2,%.1f} m"));
    QCOMPARE(pump->indexOrder, (QList<int>{0, 1}));
    // The placeholder and the arithmetic around it are still text after loading; the reader does
    // not evaluate them.
    QVERIFY(p->textItems[0]->ItemText.contains(QLatin1String("#{${2}*2}")));

    // Layers: two listed, a third made by the reader for the items on layer 3.
    QStringList names;
    for (const LayerData &l : p->layers) {
        names << l.name;
        if (l.id == 2) {
            QCOMPARE(l.minZoom, 50);
            QCOMPARE(l.maxZoom, 400);
        }
    }
    QVERIFY2(names.contains(QStringLiteral("New Layer_3")), qPrintable(names.join(',')));
    QCOMPARE(p->sceneData.scrollingTexts.size(), 2);

    // One cell in the plain-text form; the formulas stay as written.
    const TableItemLoadData_t *table = p->tableItems[0];
    QCOMPARE(table->rows.last()[1].text, QStringLiteral("Level ${2,%.1f} m"));
    QCOMPARE(table->rows[1][2].text, QStringLiteral("=B2*2"));
    p->deleteAllItemRecords();
}

void tst_DemoProject::legacyPageInTheOlderForms()
{
    const QByteArray xml = readFile(find(QStringLiteral("pages/legacy.sca")));
    // The raw text is checked before it is parsed: if the generator began to write the newer
    // elements, the page would still load and the older forms would go untested.
    QVERIFY(!xml.contains("<TagData"));
    QVERIFY(!xml.contains("<TableWidth>"));
    std::unique_ptr<ScaFileData> p = page(QStringLiteral("pages/legacy.sca"));
    QVERIFY(p);
    QCOMPARE(p->chartItems.size(), 1);
    QCOMPARE(p->chartItems[0]->lines.size(), 2);
    QCOMPARE(p->chartItems[0]->lines[1].tagId, 4);
    QCOMPARE(p->tableItems.size(), 1);
    QCOMPARE(p->tableItems[0]->TableWidth, 600); // the sum of the absolute widths
    // The widths become shares of the total: 300, 150 and 150 out of 600 give 0.5, 0.25 and 0.25.
    QCOMPARE(p->tableItems[0]->columnWidths, (QList<double>{0.5, 0.25, 0.25}));
    QCOMPARE(p->textItems.size(), 1);
    QVERIFY(p->textItems[0]->rootData->W > 0); // measured by the reader
    p->deleteAllItemRecords();
}

void tst_DemoProject::definitions()
{
    std::unique_ptr<FileDataTree> tree(
        TgchFileProcessor::loadFileData(mBuilder->projectDir() + QStringLiteral("/defs/ctdefs.xml")));
    QVERIFY(tree);
    QStringList channels;
    for (const pKanalDef_t *c : tree->channels) {
        channels << c->Name;
    }
    QCOMPARE(channels, (QStringList{"None", "PLC1", "RTU2", "Calc", "Gateway"}));
    // A set of the type codes, so the count below tells how many different types the demo tags
    // cover, however many tags share one.
    QSet<int> codes;
    QMap<int, const pEtiketDef_t *> tags;
    for (const pEtiketDef_t *t : tree->tags) {
        codes.insert(t->VariableType);
        tags.insert(t->Id, t);
    }
    QCOMPARE(codes.size(), 17);
    QCOMPARE(tags.value(40)->ReadRight1, qint64(0x8));
    QVERIFY(tags.contains(41) && tags.contains(42) && tags.contains(63999));
    // Unusual channel ids, -1 and 99, have to come through the reader unchanged.
    QCOMPARE(tags.value(50)->Kanal_Id, -1);
    QCOMPARE(tags.value(51)->Kanal_Id, 99);
    QCOMPARE(tree->alarms.size(), 3);
    QCOMPARE(tree->alarms[0]->alarm_name, QStringLiteral("Tank1 High"));
    QCOMPARE(tree->alarms[0]->limitVal, 80.0);
    QCOMPARE(tree->alarms[0]->subscribers, (QList<int>{1, 2}));
    // An alarm without a class reads back as an empty string and is still kept in the list.
    QCOMPARE(tree->alarms[2]->alarm_class, QString());
}

// The server logs every tag once a minute: a signal whose period divides the minute is
// logged at one phase only, and its history reads as a flat line (the level always 50,
// so its alarm never in the alarm history) while the live value moves.
void tst_DemoProject::loggedHistoryMoves()
{
    // Taken straight from the generator's definitions, not from a written file.
    const QJsonObject tags = DemoDefinitions::simulation().value(QStringLiteral("tags")).toObject();
    QStringList flat;
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        simserver::SignalFunction signal;
        QString error;
        QVERIFY2(simserver::SignalFunction::fromJson(it.value().toObject(), &signal, &error),
                 qPrintable(error));
        // A constant is meant to be flat.
        if (signal.kind == simserver::SignalFunction::Constant)
            continue;
        QSet<qint64> logged;                    // to a thousandth: a sine's zeros differ in their last bits
        const qint64 start = 1'700'000'040'000; // a whole minute
        // Ten consecutive log times. With a step of one minute, a signal of period 20 s is met at
        // the same phase each time and leaves a single value in the set, while one of 90 s is met
        // at 0, 60 and 30 s into its period and leaves several.
        for (int step = 0; step < 10; ++step)
            logged.insert(
                qRound64(signal.valueAt(start + step * simserver::ReportAnswer::TagLogStepMs) * 1000));
        if (logged.size() < 2)
            flat << it.key();
    }
    // Checked after the loop, so that a single run names all the flat tags together.
    QVERIFY2(flat.isEmpty(),
             qPrintable(QStringLiteral("logged as a flat line: ") + flat.join(QLatin1Char(' '))));
}

void tst_DemoProject::largePlantOfGivenSize()
{
    // Small figures keep the run short. The counts differ from one another, so a mixed-up pair of
    // settings would show in the checks below.
    LargePlant::Size size;
    size.tags = 3000;
    size.channels = 5;
    size.alarms = 400;
    size.pages = 6;
    size.liveValues = 300;
    size.processObjects = 30;
    size.trendPens = 32;
    QTemporaryDir dir;
    QString error;
    QVERIFY2(LargePlant::write(dir.path(), size, &error, 10), qPrintable(error));
    // The project goes into a subfolder of the target, while simulation.json, read further down,
    // lies beside it.
    const QString project = dir.filePath(QStringLiteral("LargePlant"));

    std::unique_ptr<FileDataTree> tree(
        TgchFileProcessor::loadFileData(project + QStringLiteral("/defs/ctdefs.xml")));
    QVERIFY(tree);
    QCOMPARE(tree->tags.size(), size.tags);
    QCOMPARE(tree->alarms.size(), size.alarms);
    QSet<int> tagIds;
    QSet<int> channelIds;
    for (const pEtiketDef_t *t : tree->tags) {
        tagIds.insert(t->Id);
        channelIds.insert(t->Kanal_Id);
    }
    QCOMPARE(tagIds.size(), size.tags); // no id twice
    // These are the ids that tags refer to, not the channels defined, hence a lower bound and not
    // an exact count.
    QVERIFY(channelIds.size() >= size.channels);
    QSet<int> alarmIds;
    for (const pAlarmItem_t *a : tree->alarms) {
        // An alarm on an undefined tag fails here, with the alarm's name as the message.
        QVERIFY2(tagIds.contains(a->tagID), qPrintable(a->alarm_name));
        alarmIds.insert(a->Id);
    }
    QCOMPARE(alarmIds.size(), size.alarms);

    // The demo's pages (every item kind) and the generated ones, all in the settings file.
    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");
    QSettings ini(project + QStringLiteral("/TolvarinScada.ini"), QSettings::IniFormat);
    // The eight demo pages plus the six generated ones make 14 entries.
    QCOMPARE(ini.beginReadArray(QStringLiteral("EkranDosyasi")), 8 + size.pages);
    ini.endArray();
    // The demo contributes six pages to the order, not eight, so 12 are expected here.
    QCOMPARE(ini.value(QStringLiteral("Proje/PAGE_ORDER")).toString().split('-').size(), 6 + size.pages);

    // Reads from this test's own project; page() would search the folders of the demo built in
    // initTestCase().
    auto read = [&project](const char *file) {
        return std::unique_ptr<ScaFileData>(ScaFileProcessor::loadFileData(
            readFile(project + QStringLiteral("/pages/") + QLatin1String(file))));
    };
    const std::unique_ptr<ScaFileData> live = read("live_values.sca");
    QVERIFY(live);
    QCOMPARE(live->textItems.size(), size.liveValues);
    QCOMPARE(live->scadaObjects.size(), size.processObjects);
    const std::unique_ptr<ScaFileData> trend = read("trend.sca");
    QVERIFY(trend);
    QCOMPARE(trend->chartItems.size(), 1);
    QCOMPARE(trend->chartItems.first()->lines.size(), size.trendPens);
    QSet<QString> colours;
    for (const ChartLineData &line : trend->chartItems.first()->lines) {
        QVERIFY(tagIds.contains(line.tagId));
        colours.insert(line.lineColor);
    }
    QCOMPARE(colours.size(), size.trendPens); // every pen told apart
    const std::unique_ptr<ScaFileData> unit = read("unit_001.sca");
    QVERIFY(unit);
    QVERIFY(!unit->textItems.isEmpty() && !unit->scadaObjects.isEmpty());

    // Every tag a generated page shows is defined and simulated.
    QFile simulationFile(dir.filePath(QStringLiteral("simulation.json")));
    QVERIFY(simulationFile.open(QIODevice::ReadOnly));
    const QJsonObject simulated =
        QJsonDocument::fromJson(simulationFile.readAll()).object().value(QStringLiteral("tags")).toObject();
    // Plain pointers, as an initializer list cannot hold the unique_ptr objects without copying
    // them. Ownership stays with the three variables above.
    for (const ScaFileData *page : {live.get(), trend.get(), unit.get()}) {
        for (int id : DemoPages::tagsUsedBy(*page)) {
            QVERIFY2(tagIds.contains(id), qPrintable(QString::number(id)));
            // JSON object keys are strings, so the numeric tag id is converted for the lookup.
            QVERIFY2(simulated.contains(QString::number(id)), qPrintable(QString::number(id)));
        }
    }
    // Done last, because tagsUsedBy() above still reads the item records.
    for (ScaFileData *page : {live.get(), trend.get(), unit.get()}) {
        page->deleteAllItemRecords();
    }
}

void tst_DemoProject::components()
{
    const QStringList inProject =
        QDir(mBuilder->projectDir() + QStringLiteral("/components")).entryList(QDir::Files);
    // entryList() sorts by name, so the expected lists have to be alphabetical. The tank is in the
    // library but is not among the project's components.
    QCOMPARE(inProject, (QStringList{"lamp.comx", "pump.comx", "valve.comx"}));
    const QStringList library = QDir(mBuilder->libraryDir()).entryList(QDir::Files);
    QCOMPARE(library, (QStringList{"lamp.comx", "pump.comx", "tank.comx", "valve.comx"}));
    for (const QString &name : library) {
        std::unique_ptr<ScadaComponentData> c(ComponentFileProcessor::loadFileData(
            readFile(mBuilder->libraryDir() + QLatin1Char('/') + name), true));
        QVERIFY(c);
        QVERIFY2(c->images().size() >= 2, qPrintable(name));
        for (ImageData *image : c->images()) {
            // Data that does not decode as PNG gives a null image, whose width is 0.
            QVERIFY(QImage::fromData(*image->data, "PNG").width() > 0);
        }
    }
    std::unique_ptr<ScadaComponentData> tank(ComponentFileProcessor::loadFileData(
        readFile(mBuilder->libraryDir() + QStringLiteral("/tank.comx")), false));
    QCOMPARE(tank->uid(), QStringLiteral("1700000000003_Tank"));
}

void tst_DemoProject::referencedFilesExist()
{
    for (const PageRecord &r : mPages) {
        std::unique_ptr<ScaFileData> p = page(r.relativePath);
        QVERIFY(p);
        QStringList files;
        // Both names may be empty, which means the page has no such picture; the loop below skips
        // those.
        files << p->sceneData.pageBgImage << p->sceneData.pageIcon;
        for (const ImageItemLoadData_t *i : p->imageItems) {
            files << i->ImageFile;
        }
        for (const QString &f : files) {
            if (!f.isEmpty()) {
                // find() also looks in the request-only folder, so a picture delivered with the
                // late page counts as present.
                QVERIFY2(!find(f).isEmpty(), qPrintable(f));
            }
        }
        p->deleteAllItemRecords();
    }
}

void tst_DemoProject::mapDataAndChartLegends()
{
    // The map page's data is the FeatureCollection the map page reads.
    std::unique_ptr<ScaFileData> map = page(QStringLiteral("pages/map.sca"));
    QVERIFY(map);
    QVERIFY(map->sceneData.geoView);
    const QJsonDocument doc = QJsonDocument::fromJson(map->sceneData.geoData.toUtf8());
    QVERIFY(doc.isObject());
    QCOMPARE(doc.object().value("type").toString(), QStringLiteral("FeatureCollection"));
    QSet<int> pageIds;
    for (const PageRecord &r : qAsConst(mPages))
        pageIds.insert(r.id);
    int points = 0;
    int others = 0;
    for (const QJsonValue &value : doc.object().value("features").toArray()) {
        const QJsonObject feature = value.toObject();
        if (feature.value("geometry").toObject().value("type").toString() != QLatin1String("Point")) {
            // Features of another geometry are counted but not held to the marker properties
            // checked below.
            ++others;
            continue;
        }
        ++points;
        const QJsonObject p = feature.value("properties").toObject();
        QVERIFY(!p.value("title").toString().isEmpty());
        QVERIFY(p.value("showalarms").toBool());
        // The link holds a page id as text. Text that is not a number converts to 0, which is no
        // page's id here, so it fails as well.
        QVERIFY2(pageIds.contains(p.value("link").toString().toInt()),
                 qPrintable(p.value("link").toString()));
        // The info text has to contain a tag placeholder, so that it can show a live value.
        QVERIFY(p.value("infocontent").toString().contains(QStringLiteral("${")));
        // The icon is named relative to the images folder, hence the prefix.
        QVERIFY2(!find("images/" + p.value("icon").toString()).isEmpty(),
                 qPrintable(p.value("icon").toString()));
    }
    QCOMPARE(points, 2);
    QCOMPARE(others, 1);
    map->deleteAllItemRecords();

    // Every chart puts its legend on one side, where Qt Charts lays it out.
    for (const PageRecord &r : qAsConst(mPages)) {
        std::unique_ptr<ScaFileData> p = page(r.relativePath);
        for (const RealTimeChartItemLoadData_t *chart : p->chartItems)
            QCOMPARE(chart->LegendAlignment, int(Qt::AlignRight));
        p->deleteAllItemRecords();
    }
}

void tst_DemoProject::labelsReadableOnTheirPage()
{
    // Every object label against what lies behind it: the page picture, or
    // the project's page colour. A label without a colour is drawn black.
    QSettings ini(mBuilder->projectDir() + QStringLiteral("/TolvarinScada.ini"), QSettings::IniFormat);
    const QColor pageColour(ini.value(QStringLiteral("Proje/BG_COLOR")).toString());
    QVERIFY(pageColour.isValid());
    LargePlant::Size size;
    size.tags = 600;
    size.alarms = 10;
    size.pages = 3;
    size.liveValues = 40;
    size.processObjects = 10;
    // These pages are built in memory and not written to disk. Their background pictures are
    // looked up in the demo project by find(), and release() at the end gives the pages back.
    QList<DemoPages::Page> pages = LargePlant::pages(size);
    // Finds the text colour in a style sheet. The name must follow the start or a semicolon, so
    // background-color is not taken for it: "background-color: #fff; color: #202020" yields
    // "#202020".
    const QRegularExpression colourRule(QStringLiteral("(?:^|;)\\s*color\\s*:\\s*([^;]+)"));
    int labels = 0;
    for (const DemoPages::Page &p : qAsConst(pages)) {
        const SceneLoadData_t &scene = p.data->sceneData;
        QColor behind = pageColour;
        if (!scene.pageBgImage.isEmpty())
            behind = meanColour(QImage(find(scene.pageBgImage)));
        for (const ScadaObjectLoadData_t *o : qAsConst(p.data->scadaObjects)) {
            // Objects without a label tag or without label text have nothing to measure.
            if (o->tagID_label < 0 || o->labelText.isEmpty())
                continue;
            const QRegularExpressionMatch m = colourRule.match(o->labelStyleSheet);
            const QColor text = m.hasMatch() ? QColor(m.captured(1).trimmed()) : QColor(Qt::black);
            // 4.5 is the minimum contrast that the WCAG accessibility guidelines set at level AA
            // for text of normal size.
            QVERIFY2(contrast(text, behind) >= 4.5,
                     qPrintable(QStringLiteral("%1 on %2: %3 on %4")
                                    .arg(o->rootData->Name, scene.pageName, text.name(), behind.name())));
            ++labels;
        }
    }
    DemoPages::release(pages);
    // Guards against a pass in which nearly every object was skipped and hardly a label was
    // measured.
    QVERIFY(labels > 3);
}

// A full application object is needed, not the guiless one, because loading the legacy page
// measures text and fonts require a GUI application.
QTEST_MAIN(tst_DemoProject)
#include "tst_demoproject.moc"
