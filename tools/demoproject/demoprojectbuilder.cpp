/*
 * Generates a demo plant on disk under one output folder: the project itself, a folder of files
 * kept out of it, a component library with its packed archive, and the simulation and user files
 * for a server. build() runs everything: it empties the folders, writes the parts that are made
 * once, then makes one pass per project variant. The steps share the output path, the large-plant
 * settings and the flag for the pass in progress, which decides the pages and definitions they
 * use. Each step returns false and fills the caller's error string on failure, which ends the
 * build.
 */
#include "demoprojectbuilder.h"

#include "demodefinitions.h"
#include "demoimages.h"
#include "demopages.h"

#include "pages/settingsfile/pagerecord.h"
#include "projectfiles/components/componentfileprocessor.h"
#include "projectfiles/components/scadacomponentdata.h"
#include "projectfiles/foldercompressor.h"
#include "projectfiles/scafiledata.h"
#include "projectfiles/scafileprocessor.h"
#include "projectfiles/tagdatabase/filedatatree.h"
#include "projectfiles/tagdatabase/tgchfileprocessor.h"
#include "tools/simserver/userstore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSettings>

#include <memory>

const char *const DemoProjectBuilder::ProjectName = "DemoPlant";

namespace {

// QSaveFile writes to a temporary file and puts it in place only at commit(), so a failed write
// leaves an earlier file at this path as it was. A failed mkpath is not tested here, because
// open() then fails and reports it.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

struct ComponentEntry
{
    const char *file;
    const char *name;
    const char *category;
    const char *uid;
    int width;
    int height;
    // Called once per build; the position of a picture in the returned list becomes its image
    // index in the component.
    QList<QByteArray> (*images)();
    bool inProject; // else only in the server's library
};

// The uids come from DemoPages so that the components carry the same ids as the page objects that
// refer to them.
const ComponentEntry kComponents[] = {
    {"pump.comx", "Pump", "Motors", DemoPages::PumpUid, 96, 96, DemoImages::pumpStates, true},
    {"valve.comx", "Valve", "Valves", DemoPages::ValveUid, 96, 96, DemoImages::valveStates, true},
    {"lamp.comx", "Lamp", "Signals", DemoPages::LampUid, 64, 64, DemoImages::lampStates, true},
    {"tank.comx", "Tank", "Vessels", DemoPages::TankUid, 96, 128, DemoImages::tankStates, false},
};

} // namespace

// The path is made absolute once, so the folders derived from it do not depend on the current
// directory, which writePages changes for a while.
DemoProjectBuilder::DemoProjectBuilder(const QString &outputDir)
    : mOut(QDir(outputDir).absolutePath())
    , mIterations(simserver::UserStore::DefaultIterations)
{}

QString DemoProjectBuilder::projectName() const
{
    return QLatin1String(mLarge ? LargePlant::ProjectName : ProjectName);
}

QString DemoProjectBuilder::projectDir() const
{
    return mOut + QLatin1Char('/') + projectName();
}

// A sibling of the project folder, not a child: /tmp/out gives /tmp/out/DemoPlant and
// /tmp/out/DemoPlantVariant, so emptying one leaves the other alone.
QString DemoProjectBuilder::variantProjectDir() const
{
    return projectDir() + QStringLiteral("Variant");
}

// Builds a new list on each call. The pages hold raw owning pointers, so the caller must pass the
// list to DemoPages::release when done. The large plant takes precedence over the variant flag.
QList<DemoPages::Page> DemoProjectBuilder::plantPages() const
{
    if (mLarge) {
        return LargePlant::pages(*mLarge);
    }
    return mWritingVariant ? DemoPages::variantPages() : DemoPages::pages();
}

QString DemoProjectBuilder::requestOnlyDir() const
{
    return mOut + QStringLiteral("/requested");
}

QString DemoProjectBuilder::libraryDir() const
{
    return mOut + QStringLiteral("/library");
}

QString DemoProjectBuilder::simulationFile() const
{
    return mOut + QStringLiteral("/simulation.json");
}

QString DemoProjectBuilder::usersFile() const
{
    return mOut + QStringLiteral("/users.json");
}

// The error string must be empty on entry, because writeSettings judges success by whether it
// still is.
bool DemoProjectBuilder::build(QString *error)
{
    // Start from empty folders so that nothing of an earlier run lingers in the archive.
    QDir(variantProjectDir()).removeRecursively();
    // The variant folder is removed but not remade here; the writers create the folders they need,
    // so a large plant, which has no variant, leaves no empty one behind.
    for (const QString &dir : {projectDir(), requestOnlyDir(), libraryDir()}) {
        QDir(dir).removeRecursively();
        if (!QDir().mkpath(dir)) {
            *error = QStringLiteral("cannot make %1").arg(dir);
            return false;
        }
    }
    if (!writeComponents(error) || !writeServerFiles(error)) {
        return false;
    }
    // The request-only folder is the same in both passes, so the variant pass writes its
    // request-only images over those of the first.
    for (const bool variant : {false, true}) {
        if (variant && mLarge) {
            break;
        }
        mWritingVariant = variant;
        const bool ok =
            writeImages(error) && writeDefinitions(error) && writePages(error) && writeSettings(error);
        // Reset before the result is tested, so a failed variant pass does not leave the builder
        // answering for the variant.
        mWritingVariant = false;
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Saves each component to the library, then copies that file into the projects that use it. In the
// normal plant the pump ends up in the library, the project and the variant, while the tank stays
// in the library only.
bool DemoProjectBuilder::writeComponents(QString *error)
{
    for (const ComponentEntry &entry : kComponents) {
        ScadaComponentData component;
        component.setName(QString::fromLatin1(entry.name));
        component.setCategory(QString::fromLatin1(entry.category));
        component.setUid(QString::fromLatin1(entry.uid));
        component.setDefaultSize(QSize(entry.width, entry.height));
        QList<ImageData *> images;
        const QList<QByteArray> pictures = entry.images();
        for (int i = 0; i < pictures.size(); ++i) {
            // ImageData holds a pointer to its bytes, hence the heap copy of each picture.
            images.append(new ImageData{new QByteArray(pictures[i]), QStringLiteral("png"), i});
        }
        component.setImages(images); // the component owns them from here

        const QString library = libraryDir() + QLatin1Char('/') + QLatin1String(entry.file);
        if (!ComponentFileProcessor::saveFileData(&component, library, false)) {
            *error = QStringLiteral("cannot write component %1").arg(library);
            return false;
        }
        for (const QString &project : {projectDir(), variantProjectDir()}) {
            // Skips the variant for a large plant, matching the early end of the loop in build().
            if (!entry.inProject || (mLarge && project != projectDir())) {
                continue;
            }
            const QString inProject = project + QStringLiteral("/components/") + QLatin1String(entry.file);
            QDir().mkpath(QFileInfo(inProject).absolutePath());
            // QFile::copy does not overwrite, so this relies on build() having emptied both
            // project folders first.
            if (!QFile::copy(library, inProject)) {
                *error = QStringLiteral("cannot copy component to %1").arg(inProject);
                return false;
            }
        }
    }
    // Packed after the loop so that the archive holds every component, and placed beside the
    // library folder so that it does not become part of its own input.
    FolderCompressor compressor;
    if (!compressor.compressFolder(libraryDir(), mOut + QStringLiteral("/components.compro"))) {
        *error = QStringLiteral("cannot write components.compro");
        return false;
    }
    return true;
}

// The && chain stops at the first failed write, so the error names that file. The split between
// the two folders follows the one writePages makes for request-only pages.
bool DemoProjectBuilder::writeImages(QString *error)
{
    const QString project = targetDir() + QStringLiteral("/images/");
    const QString requested = requestOnlyDir() + QStringLiteral("/images/");
    return writeFile(project + QStringLiteral("logo.png"), DemoImages::logo(), error) &&
           writeFile(project + QStringLiteral("bg_overview.png"), DemoImages::overviewBackground(), error) &&
           writeFile(project + QStringLiteral("icon_overview.png"), DemoImages::overviewIcon(), error) &&
           writeFile(requested + QStringLiteral("icon_late.png"), DemoImages::lateIcon(), error) &&
           writeFile(requested + QStringLiteral("bg_late.png"), DemoImages::lateBackground(), error) &&
           writeFile(requested + QStringLiteral("photo.png"), DemoImages::photo(), error) &&
           // Map markers: one icon comes with the project, the other on request.
           writeFile(project + QStringLiteral("__Tanks.png"), DemoImages::mapIcon(QColor("#1e88e5")),
                     error) &&
           writeFile(requested + QStringLiteral("__Pumps.png"), DemoImages::mapIcon(QColor("#43a047")),
                     error);
}

bool DemoProjectBuilder::writeDefinitions(QString *error)
{
    std::unique_ptr<FileDataTree> tree(mLarge            ? LargePlant::definitions(*mLarge)
                                       : mWritingVariant ? DemoDefinitions::variantDefinitions()
                                                         : DemoDefinitions::definitions());
    // The settings file names this relative path under EtiketFile, so the two must change
    // together.
    const QString path = targetDir() + QStringLiteral("/defs/ctdefs.xml");
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!TgchFileProcessor::writeToFile(tree.get(), path)) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

// Each page is saved by the normal page writer, read back, passed through DemoPages::rewrite and
// written again. Pages that are not in the legacy form take this route too, since their plain-text
// table cells also need converting.
bool DemoProjectBuilder::writePages(QString *error)
{
    QList<DemoPages::Page> pages = plantPages();
    // Failures leave the loop with break instead of returning, so the pages are still released
    // below.
    bool ok = true;
    for (const DemoPages::Page &page : pages) {
        const QString root = page.requestOnly ? requestOnlyDir() : targetDir();
        const QString path = root + QLatin1Char('/') + page.relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Written from the project root, so the page's "fileName" is its relative path
        // and does not depend on where the project was generated.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(root);
        const bool saved = ScaFileProcessor::saveFileData(page.data, page.relativePath);
        // The current directory belongs to the whole process, so it is restored before the result
        // is looked at, on success and failure alike.
        QDir::setCurrent(previous);
        if (!saved) {
            *error = QStringLiteral("cannot write page %1").arg(path);
            ok = false;
            break;
        }
        QFile written(path);
        QByteArray bytes;
        if (written.open(QIODevice::ReadOnly)) {
            bytes = written.readAll();
            // Closed before writeFile replaces the file, since Windows refuses to replace one that
            // is open. If the page could not be read, the byte array stays empty and the next test
            // reports it.
            written.close();
        }
        if (bytes.isEmpty() || !writeFile(path, DemoPages::rewrite(bytes, page.legacyForm), error)) {
            *error = QStringLiteral("cannot rewrite %1").arg(path);
            ok = false;
            break;
        }
    }
    DemoPages::release(pages);
    return ok;
}

bool DemoProjectBuilder::writeSettings(QString *error)
{
    // The byte-array and list encodings must be exactly Qt's own.
    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");
    const QString path = targetDir() + QStringLiteral("/TolvarinScada.ini");
    // QSettings keeps the keys already in a file, so old array entries beyond the new page count
    // would otherwise survive.
    QFile::remove(path);
    QList<DemoPages::Page> pages = plantPages();
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Proje"));
        // The large plant computes its order, but the other two are typed by hand and differ only
        // in the 8 that the variant leaves out. A change to either page list has to be matched
        // here.
        ini.setValue(QStringLiteral("PAGE_ORDER"), mLarge            ? LargePlant::pageOrder(*mLarge)
                                                   : mWritingVariant ? QStringLiteral("1-2-5-7-6")
                                                                     : QStringLiteral("1-2-8-5-7-6"));
        ini.setValue(QStringLiteral("MAP_APIKEY"), QString());
        ini.setValue(QStringLiteral("BG_COLOR"), QStringLiteral("#1e2a36"));
        ini.endGroup();
        ini.beginGroup(QStringLiteral("EkranSize"));
        ini.setValue(QStringLiteral("SizeH"), 800);
        ini.setValue(QStringLiteral("SizeW"), 1280);
        ini.setValue(QStringLiteral("FullScreen"), 0);
        ini.setValue(QStringLiteral("Debug"), 0);
        ini.endGroup();
        ini.beginGroup(QStringLiteral("EtiketDosyasi"));
        ini.setValue(QStringLiteral("EtiketFile"), QStringLiteral("defs/ctdefs.xml"));
        ini.endGroup();
        ini.beginWriteArray(QStringLiteral("EkranDosyasi"), pages.size());
        for (int i = 0; i < pages.size(); ++i) {
            // QSettings counts array entries from 1 in the file, so index 0 is stored as
            // EkranDosyasi\1\ScaData.
            ini.setArrayIndex(i);
            ini.setValue(QStringLiteral("ScaData"), PageHeader::serialize(pages[i].data->sceneData));
            // QSettings can store a QList<int> only because its stream operators were registered
            // at the top of this method.
            ini.setValue(QStringLiteral("TagIdsInUse"), QVariant::fromValue(pages[i].tagIdsInUse));
            ini.setValue(QStringLiteral("LinkedPageIds"), QVariant::fromValue(pages[i].linkedPageIds));
        }
        ini.endArray();
        // Forces the write now, so that status() reflects the file on disk; left to the
        // destructor, a failure would go unnoticed.
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            *error = QStringLiteral("cannot write %1").arg(path);
        }
    }
    DemoPages::release(pages);
    // A failed sync does not return early, so the pages are released first and the error text
    // carries the result to this line.
    return error->isEmpty();
}

// Written once per build and placed beside the project folders, so the project and its variant
// share one simulation and one set of users.
bool DemoProjectBuilder::writeServerFiles(QString *error)
{
    const QJsonObject simulation = mLarge ? LargePlant::simulation(*mLarge) : DemoDefinitions::simulation();
    // Compact: the large plant's simulation is several megabytes indented.
    if (!writeFile(
            simulationFile(),
            QJsonDocument(simulation).toJson(mLarge ? QJsonDocument::Compact : QJsonDocument::Indented),
            error)) {
        return false;
    }
    return simserver::UserStore::demoUsers(mIterations).save(usersFile(), error);
}
