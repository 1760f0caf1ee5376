#ifndef SIMSERVER_PROJECTFILES_H
#define SIMSERVER_PROJECTFILES_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace simserver {

// The files the simulator serves: the project folder (sent whole as the archive), a
// folder of files that are served only when asked for by name, and the component
// library. Every requested name is confined to those folders.
class ProjectFiles
{
public:
    static constexpr int DefaultPartSize = 256 * 1024;

    ProjectFiles(const QString &projectDir, const QString &requestOnlyDir, const QString &libraryDir);

    QString projectDir() const { return mProjectDir; }

    // The path of a requested project file, looked up in the project folder and then in
    // the request-only folder; empty when the name is unsafe (absolute, "..", backslash,
    // NUL, a link leading outside) or names no regular file.
    QString resolve(const QString &relativeName) const;

    // The package in the component library whose Uid element is `uid`; empty when none.
    QString findComponent(const QString &uid) const;

    // Splits `bytes` into parts of at most `partSize` bytes, never an empty one: an empty
    // input gives no parts, and the caller sends nothing (the client would wait forever
    // for an empty part).
    static QList<QByteArray> split(const QByteArray &bytes, int partSize);

    // A name is acceptable when it is relative, uses "/" only and has no "." or ".."
    // component and no NUL.
    static bool isSafeRelativeName(const QString &name);

private:
    static QString confined(const QString &root, const QString &relativeName);

    QString mProjectDir;
    QString mRequestOnlyDir;
    QString mLibraryDir;
};

} // namespace simserver

#endif // SIMSERVER_PROJECTFILES_H
