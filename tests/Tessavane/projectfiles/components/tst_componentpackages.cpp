/*
 * Checks how XML component packages are read, written and turned into thumbnails. Packages go
 * through ComponentFileProcessor from memory or from a temporary folder, and the resulting
 * ScadaComponentData is compared with what went in. Pictures are read along with the document or
 * fetched from fpath() on the first call of images(), and several tests turn on which has
 * happened. The thumbnail tests add a cache file beside the package and remove or damage one of
 * the two to find out which was read.
 */
#include "componenttestdata.h"

#include "projectfiles/components/componentfileprocessor.h"
#include "projectfiles/components/scadacomponentdata.h"

#include <QPixmap>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace componenttest;

namespace {

// The sizes are compared first, as a failing QCOMPARE returns and so keeps at(i) inside both
// lists. It returns from this helper only: the test is marked as failed, but the calling slot runs
// on.
void compareImages(const QList<ImageData *> &images, const QList<Picture> &pictures)
{
    QCOMPARE(images.size(), pictures.size());
    for (int i = 0; i < images.size(); ++i) {
        QVERIFY(images.at(i)->data);
        QCOMPARE(*images.at(i)->data, pictures.at(i).bytes);
        QCOMPARE(images.at(i)->suffix, pictures.at(i).suffix);
        QCOMPARE(images.at(i)->index, pictures.at(i).index);
    }
}

} // namespace

class TestComponentPackages : public QObject
{
    Q_OBJECT
private slots:
    void readsPackageWithImages();
    void lazyImagesComeFromFpath();
    void missingPartsTakeDefaults();
    void malformedInputGivesNull();
    void lenientImageAttributes();
    void writeThenReadKeepsEverything();
    void newUidIsTimeAndName();
    void writeFailureIsReported();
    void replacedImagesStayValid();
    void thumbnailIsCachedBesidePackage_data();
    void thumbnailIsCachedBesidePackage();
    void thumbnailOfPackageWithoutImages();
    void cutThumbnailCacheIsMadeAgain();
    void packageFileNames_data();
    void packageFileNames();
};

void TestComponentPackages::readsPackageWithImages()
{
    // The root is called AnyRoot to show that the reader does not insist on a root name. The
    // second argument, true, asks for the pictures at once.
    QScopedPointer<ScadaComponentData> component(
        ComponentFileProcessor::loadFileData(package("Pump", "17_Pump", threePictures(), "AnyRoot"), true));
    QVERIFY(component);
    QCOMPARE(component->name(), QString("Pump"));
    QCOMPARE(component->category(), QString("Pumps"));
    QCOMPARE(component->uid(), QString("17_Pump"));
    QCOMPARE(component->defaultSize(), QSize(40, 30));
    QVERIFY(component->imagesLoaded());
    QVERIFY(component->fpath().isEmpty());
    compareImages(component->images(), threePictures());
}

void TestComponentPackages::lazyImagesComeFromFpath()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/pump.comx";
    QVERIFY(writeFile(path, package("Pump", "u1", threePictures())));

    QFile file(path);
    // This overload takes an unopened QFile, records its path and leaves the pictures for the
    // first images() call, made below as an argument of compareImages.
    QScopedPointer<ScadaComponentData> component(ComponentFileProcessor::loadFileData(file));
    QVERIFY(component);
    QCOMPARE(component->fpath(), path);
    QVERIFY(!component->imagesLoaded());
    compareImages(component->images(), threePictures());
    QVERIFY(component->imagesLoaded());

    // Read once: removing the package does not empty the list.
    QFile::remove(path);
    QCOMPARE(component->images().size(), 3);

    // A failed lazy load is not retried.
    QScopedPointer<ScadaComponentData> orphan(ComponentFileProcessor::loadFileData(package("P", "u"), false));
    // With false the pictures stay unread, so images() goes to this path, where nothing exists
    // yet. That call counts as the one attempt: the valid package written afterwards has three
    // pictures, yet the second call still gives none.
    orphan->setFpath(dir.path() + "/missing.comx");
    QVERIFY(orphan->images().isEmpty());
    QVERIFY(writeFile(dir.path() + "/missing.comx", package("P", "u", threePictures())));
    QVERIFY(orphan->images().isEmpty());

    QFile missing(dir.path() + "/none.comx");
    QVERIFY(!ComponentFileProcessor::loadFileData(missing));
}

void TestComponentPackages::missingPartsTakeDefaults()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path() + "/full.comx", package("Full", "f", threePictures())));
    QScopedPointer<ScadaComponentData> component(ComponentFileProcessor::loadFileData("<Component/>", true));
    QVERIFY(component);
    QVERIFY(component->name().isEmpty());
    QVERIFY(component->uid().isEmpty());
    QCOMPARE(component->defaultSize(), QSize(0, 0));
    QVERIFY(component->imagesLoaded());
    // Loaded (as an empty list): images() reads no file.
    component->setFpath(dir.path() + "/full.comx");
    QVERIFY(component->images().isEmpty());

    ScadaComponentData fresh;
    QCOMPARE(fresh.defaultSize(), QSize(-1, -1));
    QVERIFY(!fresh.imagesLoaded());
    QVERIFY(fresh.thumbNail().isNull());
    fresh.setThumbNail(QPixmap(4, 2));
    QCOMPARE(fresh.thumbNail().size(), QSize(4, 2));
}

void TestComponentPackages::malformedInputGivesNull()
{
    // A package from the server nesting deep enough to overflow the stack in the DOM.
    const QByteArray deep = "<Component>" + QByteArray("<a>").repeated(200000) +
                            QByteArray("</a>").repeated(200000) + "</Component>";
    // No bytes at all, an unclosed Name, text without markup, a package cut after 40 bytes, and
    // the deep nesting. Each must give null, not a component filled up to the error.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("<Component><Name>x</Component>"),
                                    QByteArray("not xml"), package("P", "u").left(40), deep})
        QVERIFY2(!ComponentFileProcessor::loadFileData(bytes, true), bytes.constData());

    ScadaComponentData component;
    QVERIFY(!component.loadImagesData("/no/such/package.comx"));
}

void TestComponentPackages::lenientImageAttributes()
{
    // The first picture lacks a Suffix, which gives an empty one, and its Index is no number,
    // which gives 0. Characters outside base64 are skipped, so aGVs and bG8 give hel and lo. The
    // Other element and the whole second ImageList add nothing, which leaves two pictures.
    const QByteArray xml = "<C><ImageList>"
                           "<ImageData Index=\"x\">aGVs\n bG8*</ImageData>"
                           "<Other>ignored</Other>"
                           "<ImageData Suffix=\"bmp\" Index=\"3\"></ImageData>"
                           "</ImageList><ImageList><ImageData/></ImageList></C>";
    QScopedPointer<ScadaComponentData> component(ComponentFileProcessor::loadFileData(xml, true));
    QVERIFY(component);
    compareImages(component->images(), {{"hello", QString(), 0}, {QByteArray(), "bmp", 3}});
}

void TestComponentPackages::writeThenReadKeepsEverything()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path() + "/source.comx", package("Valve", "v_1", threePictures())));
    QFile source(dir.path() + "/source.comx");
    QScopedPointer<ScadaComponentData> original(ComponentFileProcessor::loadFileData(source));
    // Set on the object alone, so 120 x 80 in the copy proves that the writer takes its values
    // from the object and not from the source file.
    original->setDefaultSize(QSize(120, 80));

    // The writer loads the images it has not read yet.
    QVERIFY(ComponentFileProcessor::saveFileData(original.data(), dir.path() + "/copy.comx", false));
    QFile copyFile(dir.path() + "/copy.comx");
    QVERIFY(copyFile.open(QIODevice::ReadOnly));
    const QByteArray written = copyFile.readAll();
    QVERIFY(written.contains("<Component>"));
    QVERIFY(written.contains("<![CDATA["));

    QScopedPointer<ScadaComponentData> copy(ComponentFileProcessor::loadFileData(written, true));
    QCOMPARE(copy->name(), QString("Valve"));
    QCOMPARE(copy->category(), QString("Pumps"));
    QCOMPARE(copy->uid(), QString("v_1"));
    QCOMPARE(copy->defaultSize(), QSize(120, 80));
    compareImages(copy->images(), threePictures());
}

void TestComponentPackages::newUidIsTimeAndName()
{
    QTemporaryDir dir;
    QScopedPointer<ScadaComponentData> component(
        ComponentFileProcessor::loadFileData(package("Pump", "old"), true));
    // With true the file gets a new uid while the object keeps its old one. A millisecond count
    // since 1970 has 13 digits today, hence the pattern below.
    QVERIFY(ComponentFileProcessor::saveFileData(component.data(), dir.path() + "/p.comx", true));
    QFile file(dir.path() + "/p.comx");
    QScopedPointer<ScadaComponentData> reread(ComponentFileProcessor::loadFileData(file));
    QVERIFY(QRegularExpression("^\\d{13,}_Pump$").match(reread->uid()).hasMatch());
    QCOMPARE(component->uid(), QString("old"));
}

void TestComponentPackages::writeFailureIsReported()
{
    QTemporaryDir dir;
    ScadaComponentData component;
    // This has to come before the call that logs, and the test fails if the message does not
    // arrive. One registration covers one message. The first path lies in a folder that does not
    // exist, the second is itself a folder.
    QTest::ignoreMessage(QtDebugMsg, "dosya acilamadi");
    QVERIFY(!ComponentFileProcessor::saveFileData(&component, dir.path() + "/missing/folder/p.comx", false));
    QTest::ignoreMessage(QtDebugMsg, "dosya acilamadi");
    QVERIFY(!ComponentFileProcessor::saveFileData(&component, dir.path(), false));
}

void TestComponentPackages::replacedImagesStayValid()
{
    QScopedPointer<ScadaComponentData> component(
        ComponentFileProcessor::loadFileData(package("P", "u", threePictures()), true));
    // Copies the list but not the records, so both lists hold the same pointers and the old
    // records must outlive setImages().
    const QList<ImageData *> shared = component->images(); // as a page object holds them
    component->setImages({new ImageData{new QByteArray("new"), "png", 0}});
    compareImages(shared, threePictures());
    QCOMPARE(*component->images().first()->data, QByteArray("new"));

    // Old and new records are the same here, so releasing the old ones first would leave dangling
    // pointers.
    component->setImages(component->images()); // the same records again
    QCOMPARE(*component->images().first()->data, QByteArray("new"));
}

void TestComponentPackages::thumbnailIsCachedBesidePackage_data()
{
    // Both columns are paths below the temporary folder. A doubled suffix goes as a whole, so
    // a.comx.comx gives a.thm and not a.comx.thm, while a folder called lib.comx keeps its name.
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("cache");
    QTest::newRow("plain") << "pump.comx"
                           << "pump.thm";
    QTest::newRow("suffix twice") << "a.comx.comx"
                                  << "a.thm";
    QTest::newRow("folder named like a package") << "lib.comx/pump.comx"
                                                 << "lib.comx/pump.thm";
}

void TestComponentPackages::thumbnailIsCachedBesidePackage()
{
    // Declares a local variable that hides the helper function package(), which is why the call
    // below is qualified with componenttest.
    QFETCH(QString, package);
    QFETCH(QString, cache);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("lib.comx");
    const QString packagePath = dir.path() + "/" + package;
    QVERIFY(writeFile(packagePath, componenttest::package("P", "u", threePictures())));

    ScadaComponentData component;
    QFile file(packagePath);
    const QPixmap thumb = component.getThumbForFile(file);
    QCOMPARE(thumb.size(), QSize(32, 16)); // 64 x 32 fitted into 32 x 32
    // The thumbnail is only handed back: the component itself gets neither pictures nor a
    // thumbnail from the call.
    QVERIFY(!component.imagesLoaded());
    QVERIFY(component.thumbNail().isNull());
    QVERIFY(QFileInfo::exists(dir.path() + "/" + cache));

    // The second call reads the cache only.
    QVERIFY(QFile::remove(packagePath));
    // A fresh component rules out a picture kept in the first one, and with the package gone only
    // the cache is left to read.
    ScadaComponentData other;
    QCOMPARE(other.getThumbForFile(file).toImage(), thumb.toImage());
}

void TestComponentPackages::thumbnailOfPackageWithoutImages()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path() + "/bare.comx", package("P", "u")));
    ScadaComponentData component;
    QFile file(dir.path() + "/bare.comx");
    QVERIFY(component.getThumbForFile(file).isNull());
    QCOMPARE(QFileInfo(dir.path() + "/bare.thm").size(), 0);
}

// A cache file cut short (a full disk, an older client stopped half way) is made again
// from the package, not taken as "no picture" for good.
void TestComponentPackages::cutThumbnailCacheIsMadeAgain()
{
    QTemporaryDir dir;
    const QString packagePath = dir.path() + "/pump.comx";
    QVERIFY(writeFile(packagePath, componenttest::package("P", "u", threePictures())));
    QFile file(packagePath);
    const QPixmap whole = ScadaComponentData().getThumbForFile(file);
    QVERIFY(!whole.isNull());
    QFile cache(dir.path() + "/pump.thm");
    // ReadWrite keeps the contents, whereas WriteOnly alone would empty the file on opening.
    QVERIFY(cache.open(QIODevice::ReadWrite));
    QVERIFY(cache.resize(cache.size() / 2));
    cache.close();

    ScadaComponentData again;
    QCOMPARE(again.getThumbForFile(file).toImage(), whole.toImage());
    ScadaComponentData fromCache;
    // Removed only after the call above has read it. A match now shows that the cache file itself
    // was made again, not just bypassed.
    QVERIFY(QFile::remove(packagePath));
    QCOMPARE(fromCache.getThumbForFile(file).toImage(), whole.toImage());
}

void TestComponentPackages::packageFileNames_data()
{
    // An accepted name is a plain file name, not a path, with something before the suffix. Two
    // dots in a row are refused anywhere, so a..b.comx fails although it would stay in its folder.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "pump.comx" << true;
    QTest::newRow("upper case suffix") << "Pump.COMX" << true;
    QTest::newRow("spaces") << "big pump 2.comx" << true;
    QTest::newRow("other suffix") << "pump.xml" << false;
    QTest::newRow("suffix only") << ".comx" << false;
    QTest::newRow("hidden") << ".pump.comx" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent") << "../pump.comx" << false;
    QTest::newRow("dots inside") << "a..b.comx" << false;
    QTest::newRow("sub-folder") << "sub/pump.comx" << false;
    QTest::newRow("backslash") << "sub\\pump.comx" << false;
    QTest::newRow("absolute") << "/etc/pump.comx" << false;
}

void TestComponentPackages::packageFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(ComponentFileProcessor::isPackageFileName(name), accepted);
}

// QPixmap needs the GUI application that QTEST_MAIN sets up. The moc file is included because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestComponentPackages)
#include "tst_componentpackages.moc"
