#include "savedqueries.h"
#include "QorvexApi/message/jsontext.h"
#include "projectfiles/safefilewriter.h"

#include "reportqueries.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include <mutex>

static void initReportQueryResources()
{
    Q_INIT_RESOURCE(reportqueries);
}

void SavedQueries::initResources()
{
    static std::once_flag once;
    std::call_once(once, [] { initReportQueryResources(); });
}

const QString SavedQueries::Separator = QStringLiteral(":::::");

QStringList SavedQueries::splitServerList(const QString &text)
{
    return text.split(Separator, Qt::SkipEmptyParts);
}

ReportQueryData SavedQueries::loadFilter(const QString &json)
{
    ReportQueryData query;
    query.fromJsonString(json);
    // The list comes from the server, in the middle of the load: never a box.
    ReportQueries::updateValidity(query, true);
    return query;
}

bool SavedQueries::linkedQuery(const QString &json, ReportQueryData *query)
{
    const QJsonDocument doc = JsonText::read(json);
    if (doc.isNull() || !doc.isObject())
        return false;
    ReportQueryData parsed;
    parsed.fromJson(doc.object());
    parsed.valid = true;
    ReportQueries::updateValidity(parsed);
    if (query)
        *query = parsed;
    return parsed.valid;
}

bool SavedQueries::isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString SavedQueries::localFolder(const QString &homePath, const QString &projectName)
{
    if (!isPlainFileName(projectName))
        return QString();
    return homePath + QDir::separator() + QStringLiteral("ReportFilters") + QDir::separator() + projectName;
}

bool SavedQueries::saveFilterSettings(const QList<ReportQueryData> &queries, const QString &homePath,
                                      const QString &projectName)
{
    const QString folder = localFolder(homePath, projectName);
    if (folder.isEmpty()) {
        qWarning("Couldn't open save file.");
        return false;
    }
    for (const ReportQueryData &query : queries) {
        if (!isPlainFileName(query.queryname))
            continue;
        QJsonObject object;
        query.writeToJson(object);
        QString error;
        if (!SafeFileWriter::writeFile(QStringLiteral("%1/%2.json").arg(folder, query.queryname),
                                       QJsonDocument(object).toJson(QJsonDocument::Indented), &error,
                                       SafeFileWriter::MakeFolder)) {
            qWarning().noquote() << error;
            return false;
        }
    }
    return true;
}
