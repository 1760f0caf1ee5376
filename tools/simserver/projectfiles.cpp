/*
 * Turns requested names into paths of existing files and cuts file contents into parts. A name
 * passes a check of its text first, then each root is tried with links resolved, so both the
 * spelling and the real location must fit. An empty string is the answer for every kind of
 * refusal.
 */
#include "projectfiles.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace simserver {

ProjectFiles::ProjectFiles(const QString &projectDir, const QString &requestOnlyDir,
                           const QString &libraryDir)
    : mProjectDir(projectDir)
    , mRequestOnlyDir(requestOnlyDir)
    , mLibraryDir(libraryDir)
{}

bool ProjectFiles::isSafeRelativeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)) || name.contains(QLatin1Char(':'))) {
        return false;
    }
    // Empty parts are kept by split, so "a//b" and "a/" are refused along with "." and "..".
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

QString ProjectFiles::confined(const QString &root, const QString &relativeName)
{
    if (root.isEmpty()) {
        return QString();
    }
    // The root is resolved as well, so that both sides of the prefix comparison are free of links.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty()) {
        return QString();
    }
    const QFileInfo info(canonicalRoot + QLatin1Char('/') + relativeName);
    const QString canonical = info.canonicalFilePath(); // resolves links; empty when missing
    // The slash belongs to the prefix: without it /srv/plant2/a would pass as lying inside
    // /srv/plant.
    if (canonical.isEmpty() || !info.isFile() || !canonical.startsWith(canonicalRoot + QLatin1Char('/'))) {
        return QString();
    }
    return canonical;
}

QString ProjectFiles::resolve(const QString &relativeName) const
{
    if (!isSafeRelativeName(relativeName)) {
        return QString();
    }
    const QString inProject = confined(mProjectDir, relativeName);
    return inProject.isEmpty() ? confined(mRequestOnlyDir, relativeName) : inProject;
}

QString ProjectFiles::findComponent(const QString &uid) const
{
    // An empty uid would match the first package that has no Uid element, whose text is empty too.
    if (uid.isEmpty() || mLibraryDir.isEmpty()) {
        return QString();
    }
    const QDir dir(mLibraryDir);
    // Sorted by name, so the same package wins each time if two share a Uid. The files are opened
    // and parsed anew on each call; unreadable or malformed ones are passed over.
    const QStringList packages = dir.entryList({QStringLiteral("*.comx")}, QDir::Files, QDir::Name);
    for (const QString &name : packages) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        QDomDocument doc;
        if (!doc.setContent(&file)) {
            continue;
        }
        if (doc.documentElement().firstChildElement(QStringLiteral("Uid")).text() == uid) {
            return file.fileName();
        }
    }
    return QString();
}

QList<QByteArray> ProjectFiles::split(const QByteArray &bytes, int partSize)
{
    QList<QByteArray> parts;
    // A part size of 0 would never advance the offset. At 262144 bytes a part, 614400 bytes become
    // two full parts and one of 90112.
    const int size = qMax(1, partSize);
    for (int offset = 0; offset < bytes.size(); offset += size) {
        parts.append(bytes.mid(offset, size));
    }
    return parts;
}

} // namespace simserver
