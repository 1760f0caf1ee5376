/*
 * Tests ComponentLoader, which holds components from a built-in archive given at construction and
 * from a project folder set by setLoadPath. Packages can also arrive singly through
 * loadNewComponent: with a file name alone the package is read within the call, while with bytes
 * it is decoded on a pool thread and reported by packageLoaded, so those tests must run the event
 * loop before they look at the result. The tests fix which copy wins when uids or files repeat,
 * and how long replaced components stay alive.
 */
#include "componenttestdata.h"

#include "projectfiles/components/componentfileprocessor.h"
#include "projectfiles/components/componentloader.h"
#include "projectfiles/components/scadacomponentdata.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

using namespace componenttest;

namespace {

// "components.compro": one archive record per package, paths unused.
QByteArray comproOf(const QList<QByteArray> &packages)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    int n = 0;
    // The running number only keeps the record paths apart. Each payload is one whole package
    // compressed with qCompress, and archive order follows the list.
    for (const QByteArray &package : packages)
        stream << QStringLiteral("/lib/%1.comx").arg(n++) << qCompress(package);
    return bytes;
}

QStringList uids(const QList<ScadaComponentData *> &components)
{
    QStringList result;
    for (const ScadaComponentData *component : components)
        result << component->uid();
    // Sorted so that tests can compare which components are present without depending on the order
    // the folder was read in.
    std::sort(result.begin(), result.end());
    return result;
}

// A package of some megabytes: pictures of noise do not compress.
QByteArray largePackage(const QString &name, const QString &uid)
{
    QList<Picture> pictures;
    // The seed runs on from one picture to the next, so the 24 pictures differ, yet each run
    // yields the same ones. Unsigned arithmetic wraps, which the generator relies on.
    quint32 seed = 12345;
    for (int i = 0; i < 24; ++i) {
        // One picture is 256 * 256 * 4 = 262144 bytes of pixels, so 24 of them hold 6 MiB before
        // base64. That gives a decode long enough for other calls to arrive while it runs.
        QImage image(256, 256, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = (seed = seed * 1664525u + 1013904223u);
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pictures.append({png, QStringLiteral("png"), i});
    }
    return package(name, uid, pictures);
}

QList<int> spyInts(const QSignalSpy &spy, int argument = 0)
{
    // Takes one argument from each recorded emission, in the order the signals were sent.
    QList<int> values;
    for (const QList<QVariant> &call : spy)
        values << call.at(argument).toInt();
    return values;
}

} // namespace

class TestComponentLoader : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void builtInComponentsFromArchive();
    void withoutArchiveOnlyFolderComponents();
    void progressSignals_data();
    void progressSignals();
    void reloadingReplacesFolderComponents();
    void brokenPackageIsSkipped();
    void builtInComponentWinsSameUid();
    void newPackagesFromServer();
    void packageSentAgain();
    void packageDecodedOnAWorker();
    void newerPackageSupersedesOlder();
    void decodesDroppedWithTheFolder();
    void loadErrorImage();

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->path() + "/" + name; }
};

// Qt Test calls this before each test function and each data row. The old directory is deleted
// with its files, so no test sees packages left by another.
void TestComponentLoader::init()
{
    m_dir.reset(new QTemporaryDir);
}

void TestComponentLoader::builtInComponentsFromArchive()
{
    // The middle package does not parse. It must be skipped without ending the load, so the two
    // around it are expected in archive order.
    QVERIFY(writeFile(path("components.compro"),
                      comproOf({package("Tank", "b1", threePictures()), "<broken", package("Fan", "b2")})));
    ComponentLoader store(path("components.compro"));
    const QList<ScadaComponentData *> builtIn = store.componentsData();
    QCOMPARE(builtIn.size(), 2);
    QCOMPARE(builtIn.at(0)->uid(), QString("b1"));
    QCOMPARE(builtIn.at(1)->uid(), QString("b2"));
    QVERIFY(builtIn.at(0)->imagesLoaded());
    QCOMPARE(builtIn.at(0)->images().size(), 3);
    // A component from the archive belongs to no file in the project folder, so its path is empty.
    QVERIFY(builtIn.at(0)->fpath().isEmpty());
    QVERIFY(store.checkComponent("b2"));
    QVERIFY(!store.checkComponent("b3"));
}

void TestComponentLoader::withoutArchiveOnlyFolderComponents()
{
    QDir().mkpath(path("project/components"));
    QVERIFY(writeFile(path("project/components/a.comx"), package("A", "f1")));
    // A missing archive is not an error. The store starts empty and still accepts a folder.
    ComponentLoader store(path("no.compro"));
    QVERIFY(store.componentsData().isEmpty());
    store.setLoadPath(path("project/components"));
    QCOMPARE(uids(store.componentsData()), QStringList({"f1"}));
    QCOMPARE(store.folderPath(), path("project/components"));
}

void TestComponentLoader::progressSignals_data()
{
    QTest::addColumn<int>("packages");
    QTest::addColumn<QList<int>>("progress");
    // Progress is sent for every fifth package, counted from 0: twelve packages give 0, 5 and 10,
    // and a single one gives just 0. With none there is no progress, but the range 0 to 0 is still
    // announced once.
    QTest::newRow("twelve") << 12 << QList<int>({0, 5, 10});
    QTest::newRow("one") << 1 << QList<int>({0});
    QTest::newRow("none") << 0 << QList<int>();
}

void TestComponentLoader::progressSignals()
{
    QFETCH(int, packages);
    QFETCH(QList<int>, progress);
    // The folder does not exist yet: setLoadPath makes it.
    const QString folder = path("new/components");
    ComponentLoader store(path("no.compro"));
    if (packages > 0) {
        QDir().mkpath(folder);
        for (int i = 0; i < packages; ++i)
            QVERIFY(writeFile(folder + QStringLiteral("/p%1.comx").arg(i), package("P", QString::number(i))));
    }
    QVERIFY(writeFile(path("not-a-package.txt"), "x"));

    // The spies must exist before setLoadPath, since the expected signals are sent during that
    // call.
    QSignalSpy range(&store, &ComponentLoader::loadingRange);
    QSignalSpy current(&store, &ComponentLoader::loadingComponents);
    store.setLoadPath(folder);
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(range.size(), 1);
    QCOMPARE(range.first(), QList<QVariant>({0, packages}));
    QCOMPARE(spyInts(current), progress);
    QCOMPARE(store.componentsData().size(), packages);
}

void TestComponentLoader::reloadingReplacesFolderComponents()
{
    const QString folder = path("components");
    QDir().mkpath(folder);
    QVERIFY(writeFile(folder + "/a.comx", package("A", "a")));
    QVERIFY(writeFile(folder + "/b.comx", package("B", "b")));
    QVERIFY(writeFile(path("builtin.compro"), comproOf({package("Built", "x")})));
    ComponentLoader store(path("builtin.compro"));
    store.setLoadPath(folder);
    // Loading the same folder again must not list its packages twice, and the built-in component
    // has to survive both this and the change of folder below.
    store.setLoadPath(folder);
    QCOMPARE(uids(store.componentsData()), QStringList({"a", "b", "x"}));

    QDir().mkpath(path("other"));
    store.setLoadPath(path("other"));
    QCOMPARE(uids(store.componentsData()), QStringList({"x"}));
}

void TestComponentLoader::brokenPackageIsSkipped()
{
    const QString folder = path("components");
    // A folder whose name ends like a package must not be taken for one. Along with the broken and
    // the hidden file, it should leave a single component.
    QDir().mkpath(folder + "/dir.comx");
    QVERIFY(writeFile(folder + "/good.comx", package("G", "good", threePictures())));
    QVERIFY(writeFile(folder + "/broken.comx", "<Component><Name>"));
    QVERIFY(writeFile(folder + "/.hidden.comx", package("H", "hidden")));
    ComponentLoader store(path("no.compro"));
    store.setLoadPath(folder);
    QCOMPARE(uids(store.componentsData()), QStringList({"good"}));
    QCOMPARE(store.componentsData().first()->fpath(), folder + "/good.comx");
    QCOMPARE(store.componentsData().first()->images().size(), 3);
}

void TestComponentLoader::builtInComponentWinsSameUid()
{
    QVERIFY(writeFile(path("builtin.compro"), comproOf({package("Built", "same", threePictures())})));
    QDir().mkpath(path("components"));
    QVERIFY(writeFile(path("components/project.comx"), package("Project", "same", {{"p", "png", 0}})));
    ComponentLoader store(path("builtin.compro"));
    store.setLoadPath(path("components"));

    const QList<ScadaComponentData *> all = store.componentsData();
    // Both components stay listed, the built-in one first. Only the look-up by uid has to choose,
    // and it returns the built-in images.
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0)->name(), QString("Built"));
    QCOMPARE(all.at(1)->name(), QString("Project"));
    QCOMPARE(store.imagesFor("same"), all.at(0)->images());
}

void TestComponentLoader::newPackagesFromServer()
{
    QDir().mkpath(path("project/components"));
    QDir().mkpath(path("project/components/sub"));
    ComponentLoader store(path("no.compro"));
    store.setLoadPath(path("project/components"));

    // A missing file is refused but not remembered as bad: the same name succeeds once the file is
    // there.
    QVERIFY(!store.loadNewComponent("late.comx")); // not there yet
    QVERIFY(store.componentsData().isEmpty());
    QVERIFY(writeFile(path("project/components/late.comx"), package("Late", "late")));
    QVERIFY(store.loadNewComponent("late.comx"));
    QCOMPARE(uids(store.componentsData()), QStringList({"late"}));

    // Names from the server must name a package in the folder itself, even
    // when the file they point at exists and parses.
    QVERIFY(writeFile(path("project/escaped.comx"), package("E", "escaped")));
    QVERIFY(writeFile(path("project/components/sub/nested.comx"), package("N", "nested")));
    QVERIFY(writeFile(path("project/components/late.xml"), package("X", "xml")));
    // Covers a parent folder, a subfolder with either separator, a wrong suffix and an absolute
    // path. These files exist and hold valid packages, so only the name can be the reason for
    // refusing them.
    for (const QString &name : QStringList{"../escaped.comx", "sub/nested.comx", "sub\\nested.comx",
                                           "late.xml", QString(path("project/escaped.comx"))})
        QVERIFY2(!store.loadNewComponent(name), qPrintable(name));
    QCOMPARE(uids(store.componentsData()), QStringList({"late"}));
}

// A server repeating its answers sends one package many times: the store keeps one copy,
// and a changed copy of the file replaces the older in the look-ups while the older's
// images stay valid for the pages that show them.
void TestComponentLoader::packageSentAgain()
{
    QDir().mkpath(path("project/components"));
    ComponentLoader store(path("no.compro"));
    store.setLoadPath(path("project/components"));

    QVERIFY(writeFile(path("project/components/pump.comx"), package("Pump", "pump")));
    QVERIFY(store.loadNewComponent("pump.comx"));
    ScadaComponentData *first = store.componentsData().value(0);
    for (int i = 0; i < 3; ++i)
        QVERIFY(store.loadNewComponent("pump.comx"));
    // Compares pointers, not contents: the repeats must leave the very same object in place,
    // because pages may hold on to it.
    QCOMPARE(store.componentsData(), QList<ScadaComponentData *>{first});

    QVERIFY(writeFile(path("project/components/pump.comx"), package("Pump mk2", "pump")));
    QVERIFY(store.loadNewComponent("pump.comx"));
    QCOMPARE(store.componentsData().size(), 1);
    QCOMPARE(store.componentsData().at(0)->name(), QStringLiteral("Pump mk2"));
    // The store no longer lists this component but still owns it, so pointers handed out earlier
    // remain usable until the next setLoadPath.
    QCOMPARE(first->name(), QStringLiteral("Pump")); // still alive for its pages

    // A broken copy leaves the last good one in place.
    QVERIFY(writeFile(path("project/components/pump.comx"), "no package"));
    QVERIFY(!store.loadNewComponent("pump.comx"));
    QCOMPARE(store.componentsData().at(0)->name(), QStringLiteral("Pump mk2"));

    // From here on the pointer in first must not be used. The list ends up empty because the only
    // file in the folder is now broken.
    store.setLoadPath(path("project/components")); // frees the replaced copies
    QVERIFY(store.componentsData().isEmpty());
}

// A package from the server is decoded off the caller's thread: the caller's event
// loop goes on, and what is added is what the one-step decode gives.
void TestComponentLoader::packageDecodedOnAWorker()
{
    QDir().mkpath(path("project/components"));
    ComponentLoader store(path("no.compro"));
    store.setLoadPath(path("project/components"));
    const QByteArray bytes = largePackage("Big", "big");
    QVERIFY(writeFile(path("project/components/big.comx"), bytes)); // saved before it is handed over
    QSignalSpy loaded(&store, &ComponentLoader::packageLoaded);

    bool probeRan = false; // queued ahead of anything the worker posts
    QMetaObject::invokeMethod(
        &store, [&] { probeRan = true; }, Qt::QueuedConnection);
    // True means only that the package was accepted for decoding. Whether it could be loaded comes
    // later, as the second argument of packageLoaded.
    QVERIFY(store.loadNewComponent("big.comx", bytes));
    QVERIFY(store.componentsData().isEmpty()); // nothing is added inside the call
    QVERIFY(store.isDecoding());
    // Polling runs the event loop, which the result needs to get back to this thread. The probe
    // was queued earlier, so it must have run by then.
    QTRY_COMPARE(loaded.size(), 1);
    QVERIFY(probeRan);
    QCOMPARE(loaded.first(), (QVariantList{"big.comx", true}));
    QVERIFY(!store.isDecoding());

    // The reference is decoded directly on this thread from the same bytes and belongs to the
    // test, so the comparison below covers the whole worker path.
    const std::unique_ptr<ScadaComponentData> atOnce(ComponentFileProcessor::loadFileData(bytes, true));
    QCOMPARE(store.componentsData().size(), 1);
    ScadaComponentData *component = store.componentsData().first();
    // A QObject belongs to the thread that made it. The component has to be handed to the store's
    // thread, or its events would be tied to a pool thread.
    QCOMPARE(component->thread(), store.thread());
    QCOMPARE(component->fpath(), path("project/components/big.comx"));
    QCOMPARE(component->name(), atOnce->name());
    QCOMPARE(component->category(), atOnce->category());
    QCOMPARE(component->uid(), atOnce->uid());
    QCOMPARE(component->defaultSize(), atOnce->defaultSize());
    const QList<ImageData *> images = component->images();
    const QList<ImageData *> expected = atOnce->images();
    QCOMPARE(images.size(), 24);
    QCOMPARE(images.size(), expected.size());
    for (int i = 0; i < images.size(); ++i) {
        // The two components own separate image objects, so the data behind the pointers is
        // compared.
        QCOMPARE(*images.at(i)->data, *expected.at(i)->data);
        QCOMPARE(images.at(i)->suffix, expected.at(i)->suffix);
        QCOMPARE(images.at(i)->index, expected.at(i)->index);
    }

    // The same bytes again are neither decoded nor added again.
    QVERIFY(store.loadNewComponent("big.comx", bytes));
    // The repeat adds nothing but is still reported, so a caller waiting for the signal is not
    // left hanging.
    QTRY_COMPARE(loaded.size(), 2);
    QCOMPARE(loaded.last(), (QVariantList{"big.comx", true}));
    QCOMPARE(store.componentsData(), QList<ScadaComponentData *>{component});

    // A bad name is refused within the call, before a decode starts, so no signal has to be
    // awaited.
    QVERIFY(!store.loadNewComponent("../big.comx", bytes));
    QVERIFY(!store.isDecoding());
}

// Copies of one package file that arrive while an older one is decoded: the newest
// is added, none of the older ones, and each file is told of once. A broken copy
// keeps the last good one.
void TestComponentLoader::newerPackageSupersedesOlder()
{
    QDir().mkpath(path("project/components"));
    ComponentLoader store(path("no.compro"));
    store.setLoadPath(path("project/components"));
    QSignalSpy loaded(&store, &ComponentLoader::packageLoaded);
    QStringList added; // the names of pump.comx as they were added
    // Runs during the signal, so it records which version the store holds at the moment a file is
    // reported. On a failed load it records the version that was kept.
    connect(&store, &ComponentLoader::packageLoaded, this, [&](const QString &file) {
        for (ScadaComponentData *c : store.componentsData()) {
            if (file == "pump.comx" && c->uid() == "pump")
                added << c->name();
        }
    });

    QVERIFY(store.loadNewComponent("pump.comx", package("Pump", "pump")));
    // The first copy is loaded alone, so that first points to a component that a later copy will
    // replace.
    QTRY_COMPARE(loaded.size(), 1);
    ScadaComponentData *first = store.componentsData().value(0);

    // No event passes between the calls: every later copy arrives while the first is decoded.
    QVERIFY(store.loadNewComponent("pump.comx", largePackage("Pump mk2", "pump")));
    QVERIFY(store.loadNewComponent("pump.comx", package("Pump mk3", "pump")));
    QVERIFY(store.loadNewComponent("other.comx", package("Other", "other")));
    QVERIFY(store.loadNewComponent("pump.comx", package("Pump mk4", "pump", threePictures())));
    QTRY_VERIFY(!store.isDecoding());
    // One signal for the first pump.comx, one for other.comx and one for the newest pump.comx make
    // three. The overtaken mk2 and mk3 are neither added nor reported, and a second file is not
    // held back by them.
    QCOMPARE(loaded.size(), 3);
    QCOMPARE(added, (QStringList{"Pump", "Pump mk4"}));
    QCOMPARE(uids(store.componentsData()), (QStringList{"other", "pump"}));
    QCOMPARE(store.imagesFor("pump").size(), 3);
    QCOMPARE(first->name(), QStringLiteral("Pump")); // still alive for the pages that show it

    // A good copy overtaken by a broken one: the last good one stays, and why is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("pump.comx is not a valid package"));
    QVERIFY(store.loadNewComponent("pump.comx", package("Pump mk5", "pump")));
    QVERIFY(store.loadNewComponent("pump.comx", "<Component><Name>cut"));
    QTRY_VERIFY(!store.isDecoding());
    QCOMPARE(loaded.last(), (QVariantList{"pump.comx", false}));
    // The failed load is reported too, so the lambda has added a name again. It is still mk4,
    // which shows that mk5 was dropped once a newer copy had arrived, even though that copy turned
    // out to be broken.
    QCOMPARE(added.last(), QStringLiteral("Pump mk4"));
    QCOMPARE(store.imagesFor("pump").size(), 3);
}

// Decodes of the folder before, and of a store that goes, reach nobody.
void TestComponentLoader::decodesDroppedWithTheFolder()
{
    QDir().mkpath(path("project/components"));
    QDir().mkpath(path("next/components"));
    {
        ComponentLoader store(path("no.compro"));
        store.setLoadPath(path("project/components"));
        QSignalSpy loaded(&store, &ComponentLoader::packageLoaded);
        QVERIFY(store.loadNewComponent("late.comx", largePackage("Late", "late")));
        // Changing the folder while the decode is pending must drop it at once: isDecoding is
        // false without waiting for the worker.
        store.setLoadPath(path("next/components"));
        QVERIFY(!store.isDecoding());
        // Lets the worker finish and then delivers whatever it may have posted. Only after both
        // steps does an empty spy prove that the old result was dropped and not merely late.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(loaded.size(), 0);
        QVERIFY(store.componentsData().isEmpty());

        // The store is destroyed at the end of this block with the decode possibly still running,
        // so the worker must not depend on the store being alive.
        QVERIFY(store.loadNewComponent("gone.comx", largePackage("Gone", "gone")));
    }
    QThreadPool::globalInstance()->waitForDone(); // its component goes with the result
}

void TestComponentLoader::loadErrorImage()
{
    ComponentLoader store(path("no.compro"));
    const ImageData *error = store.loadErrorImage();
    QVERIFY(error);
    QCOMPARE(error->suffix, QString("png"));
    QCOMPARE(error->index, 0);
    // Taken from the resource that other code may name directly.
    QFile resource(":/images/loading1.png");
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QCOMPARE(*error->data, resource.readAll());
    const QImage picture = QImage::fromData(*error->data, "PNG");
    QCOMPARE(picture.size(), QSize(64, 64));
    // A red ground behind the arrows.
    const QColor corner = picture.pixelColor(6, 32);
    QVERIFY(corner.red() > 150 && corner.green() < 80 && corner.blue() < 80);

    // An unknown uid gives a list with the shared error image instead of an empty one, so a caller
    // always has something to show. The comparison is by pointer.
    QCOMPARE(store.imagesFor("unknown"), QList<ImageData *>({store.loadErrorImage()}));
    QCOMPARE(QImage::fromData(ComponentLoader::drawLoadErrorPicture()).size(), QSize(64, 64));
    QCOMPARE(ComponentLoader::instance(), ComponentLoader::instance());
}

QTEST_MAIN(TestComponentLoader)
#include "tst_componentloader.moc"
