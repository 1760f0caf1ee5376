#ifndef SIMSERVER_SERVEDPROJECT_H
#define SIMSERVER_SERVEDPROJECT_H

#include <QByteArray>
#include <QString>

namespace simserver {

// What the server serves, kept in its state folder so a restart goes on with it: the
// project folder, the version it is published as and a digest of the folder's files.
// A version names one content for good: clients keep a cached project under it.
class ServedProject
{
public:
    QString folder; // absolute, clean
    quint64 version = 0;
    QByteArray digest;

    bool isValid() const { return !folder.isEmpty() && version != 0 && !digest.isEmpty(); }

    // Every file below folder by its relative path and contents.
    static QByteArray folderDigest(const QString &folder);
    static QString cleanFolder(const QString &folder);

    // An invalid record when the file is missing or not one of ours.
    static ServedProject load(const QString &path);
    // False with why in error when the file cannot be written.
    bool save(const QString &path, QString *error) const;
};

} // namespace simserver

#endif // SIMSERVER_SERVEDPROJECT_H
