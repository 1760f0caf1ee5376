#ifndef SIMSERVER_SERVEDPROJECT_H
#define SIMSERVER_SERVEDPROJECT_H

#include <QByteArray>
#include <QString>

namespace simserver {

// What the server serves, kept in its state folder so a restart goes on with it: the
// project folder, the version it is published as, a digest of what its archive is built
// from, and the highest version given so far. A version names one content for good:
// clients keep a cached project under it.
class ServedProject
{
public:
    QString folder; // absolute, clean
    quint64 version = 0;
    QByteArray digest;
    quint64 highest = 0; // new versions come after it

    bool isValid() const { return !folder.isEmpty() && version != 0 && !digest.isEmpty() && highest != 0; }

    // Every file below folder by its relative path and contents, and what else shapes the
    // archive built from it.
    static QByteArray digestOf(const QString &folder, const QByteArray &shaping);
    static QString cleanFolder(const QString &folder);
    // The version after v; 0 is skipped, as the client takes it for a version error.
    static quint64 after(quint64 v) { return v == ~quint64(0) ? 1 : v + 1; }

    enum LoadResult
    {
        Missing,
        Loaded,
        NotARecord
    };
    static LoadResult load(const QString &path, ServedProject *record);
    // False with why in error when the file cannot be written.
    bool save(const QString &path, QString *error) const;
};

} // namespace simserver

#endif // SIMSERVER_SERVEDPROJECT_H
