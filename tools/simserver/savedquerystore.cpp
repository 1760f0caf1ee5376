/*
 * Holds the saved queries in memory as JSON texts and mirrors them to one file as a JSON array of
 * strings. The file is read once, on construction; after that each accepted change rewrites it as
 * a whole. Names are not stored beside the texts but parsed out of them at each lookup. With an
 * empty path the store works in memory alone.
 */
#include "savedquerystore.h"
#include "QorvexApi/message/jsontext.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace simserver {

const QString SavedQueryStore::Separator = QStringLiteral(":::::");

SavedQueryStore::SavedQueryStore(const QString &path)
    : mPath(path)
{
    load();
}

QString SavedQueryStore::nameOf(const QString &jsonText)
{
    const QJsonDocument doc = JsonText::read(jsonText);
    return doc.isObject() ? doc.object().value(QStringLiteral("queryname")).toString() : QString();
}

bool SavedQueryStore::save(const QString &jsonText)
{
    const QString name = nameOf(jsonText);
    // The separator inside a text would split it on the client's side.
    if (name.isEmpty() || jsonText.contains(Separator)) {
        return false;
    }
    for (QString &existing : mTexts) {
        // A replaced query keeps its place in the list, and replacing works in a full store too,
        // because the limit below concerns new names only.
        if (nameOf(existing) == name) {
            existing = jsonText;
            persist();
            return true;
        }
    }
    if (mTexts.size() >= MaxQueries) {
        return false;
    }
    mTexts.append(jsonText);
    persist();
    return true;
}

bool SavedQueryStore::remove(const QString &name)
{
    for (int i = 0; i < mTexts.size(); ++i) {
        if (nameOf(mTexts[i]) == name) {
            mTexts.removeAt(i);
            persist();
            return true;
        }
    }
    return false;
}

QString SavedQueryStore::joined() const
{
    return mTexts.join(Separator);
}

void SavedQueryStore::load()
{
    QFile file(mPath);
    if (mPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return; // no queries saved yet
    }
    const QJsonDocument doc = JsonText::read(file.readAll());
    if (!doc.isArray()) {
        qWarning().noquote() << "saved queries file" << mPath << "is unreadable; starting empty";
        return;
    }
    for (const QJsonValue &v : doc.array()) {
        const QString text = v.toString();
        // Applies the name and count rules of save(), so entries that break them are skipped
        // without giving up the rest of the file.
        if (!nameOf(text).isEmpty() && mTexts.size() < MaxQueries) {
            mTexts.append(text);
        }
    }
}

void SavedQueryStore::persist() const
{
    if (mPath.isEmpty()) {
        return;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves the earlier file as it was.
    QSaveFile file(mPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "cannot write saved queries to" << mPath << ':' << file.errorString();
        return;
    }
    file.write(QJsonDocument(QJsonArray::fromStringList(mTexts)).toJson());
    if (!file.commit()) {
        qWarning().noquote() << "cannot write saved queries to" << mPath << ':' << file.errorString();
    }
}

} // namespace simserver
