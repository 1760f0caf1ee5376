#ifndef SIMSERVER_SAVEDQUERYSTORE_H
#define SIMSERVER_SAVEDQUERYSTORE_H

#include <QString>
#include <QStringList>

namespace simserver {

// The report queries users saved, kept as their JSON texts in one file of the server's
// state folder, keyed by the query's "queryname".
class SavedQueryStore
{
public:
    static constexpr int MaxQueries = 500;
    static const QString Separator; // ":::::"

    explicit SavedQueryStore(const QString &path);

    // Adds or replaces the query with the same name; false for a text that is no JSON
    // object with a non-empty "queryname", or when the store is full.
    bool save(const QString &jsonText);
    bool remove(const QString &name);
    // Every saved text, joined by the separator (empty when none).
    QString joined() const;
    QStringList texts() const { return mTexts; }

private:
    static QString nameOf(const QString &jsonText);
    void load();
    void persist() const;

    QString mPath;
    QStringList mTexts;
};

} // namespace simserver

#endif // SIMSERVER_SAVEDQUERYSTORE_H
