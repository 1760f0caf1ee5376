/*
 * Streams the bytes through QXmlStreamReader and builds the DOM node by node. Blank text waits in
 * pendingBlank until what follows settles it: a start tag drops it, other text writes it out
 * first, and an end tag keeps it only if the element had no child elements. current,
 * hasChildElement and the nesting guard step together, down at a start tag and up at an end tag.
 */
#include "definitionsdocument.h"

#include "projectfiles/xmlnestingguard.h"

#include <QByteArray>
#include <QVector>
#include <QXmlStreamReader>

bool DefinitionsDocument::parse(const QByteArray &data, QDomDocument &document, QString *errorText,
                                qint64 *errorLine, qint64 *errorColumn)
{
    document = QDomDocument();
    QXmlStreamReader reader(data);
    // With this off a name like "a:b" is kept as written, and an undeclared prefix is no error.
    reader.setNamespaceProcessing(false);

    // Null until the document element: a fresh QDomDocument only comes to life
    // with the first node it creates.
    QDomNode current;
    // Per open element: whether it has element children yet. Whitespace-only
    // text is kept only in elements without any.
    QVector<bool> hasChildElement;
    QString pendingBlank;
    XmlNestingGuard nesting;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The format needs four levels.
            if (!nesting.enter(reader))
                break;
            if (!hasChildElement.isEmpty())
                hasChildElement.last() = true;
            // A blank followed by a child element is only indentation.
            pendingBlank.clear();
            QDomElement element = document.createElement(reader.qualifiedName().toString());
            if (current.isNull())
                document.appendChild(element);
            else
                current.appendChild(element);
            current = element;
            hasChildElement.append(false);
            break;
        }
        case QXmlStreamReader::EndElement:
            // "<s> </s>" gets here with one blank and no child, so s keeps a text node; in "<a>
            // <b/> </a>" the blank before </a> is dropped.
            if (!pendingBlank.isEmpty() && !hasChildElement.last())
                current.appendChild(document.createTextNode(pendingBlank));
            pendingBlank.clear();
            hasChildElement.removeLast();
            nesting.leave();
            current = current.parentNode();
            break;
        case QXmlStreamReader::Characters:
            if (hasChildElement.isEmpty())
                break; // outside the document element
            // A blank written as CDATA counts as content and is kept even beside child elements.
            if (reader.isWhitespace() && !reader.isCDATA()) {
                // Appended, not assigned: a comment within the blank splits it into several
                // tokens.
                pendingBlank += reader.text();
                break;
            }
            // The blank leads the text that now follows, so it must enter the DOM first.
            if (!pendingBlank.isEmpty()) {
                current.appendChild(document.createTextNode(pendingBlank));
                pendingBlank.clear();
            }
            if (reader.isCDATA())
                current.appendChild(document.createCDATASection(reader.text().toString()));
            else
                current.appendChild(document.createTextNode(reader.text().toString()));
            break;
        default:
            break;
        }
    }

    if (reader.hasError()) {
        if (errorText)
            *errorText = reader.errorString();
        if (errorLine)
            *errorLine = reader.lineNumber();
        if (errorColumn)
            *errorColumn = reader.columnNumber();
        // The tree built up to the error is thrown away, so a failed parse leaves a null document.
        document = QDomDocument();
        return false;
    }
    return true;
}
