#pragma once

#include "QorvexApi/user/reportquerydata.h"

#include <QList>
#include <QString>
#include <QStringList>

// The report window's side of saved and linked queries that needs no window:
// the server's list text, one saved entry, a linked query and the local copies.
class SavedQueries
{
public:
    // Separator of the queries in the server's saved-query list.
    static const QString Separator;

    // The JSON texts of the server's list, empty parts skipped.
    static QStringList splitServerList(const QString &text);

    // One saved entry from its JSON text: a fresh record filled from the text
    // (left fresh when the text is no JSON object), its valid flag set.
    static ReportQueryData loadFilter(const QString &json);

    // A page link's query: false when the text is no JSON object or the query
    // fails the validity rule; the query is filled either way when parsed.
    static bool linkedQuery(const QString &json, ReportQueryData *query);

    // Folder of the local copies: home/ReportFilters/<project>; empty when the
    // project name cannot be used as one folder name.
    static QString localFolder(const QString &homePath, const QString &projectName);

    // Writes each query to "<folder>/<queryname>.json"; queries whose name is
    // no plain file name are skipped. False when a file cannot be written.
    static bool saveFilterSettings(const QList<ReportQueryData> &queries, const QString &homePath,
                                   const QString &projectName);

    // True for a text usable as one file-name component.
    static bool isPlainFileName(const QString &name);

    // Registers the panel images.
    static void initResources();
};
