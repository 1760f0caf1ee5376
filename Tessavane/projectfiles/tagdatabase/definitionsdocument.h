#pragma once

#include <QDomDocument>
#include <QString>

class QByteArray;

// Parses the definitions file into a DOM. Unlike QDomDocument::setContent it
// keeps whitespace-only values (a station of one blank must read back as one
// blank); whitespace between elements is still dropped.
class DefinitionsDocument
{
public:
    // False with the parser's message and position when the bytes are no
    // well-formed XML, expand entities beyond Qt's limit or nest elements
    // deeper than 256 levels.
    static bool parse(const QByteArray &data, QDomDocument &document, QString *errorText, qint64 *errorLine,
                      qint64 *errorColumn);
};
