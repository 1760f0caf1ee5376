/*
 * Streams a document once while counting its open elements, and reports whether it nests too
 * deeply, is malformed or is acceptable.
 */
#include "projectfiles/xmlnestingguard.h"

#include <QByteArray>
#include <QXmlStreamReader>

XmlNestingGuard::Result XmlNestingGuard::check(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    XmlNestingGuard guard;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!guard.enter(reader))
                return Result::TooDeep;
            break;
        case QXmlStreamReader::EndElement:
            guard.leave();
            break;
        default:
            break;
        }
    }
    // Excess depth has already returned above, so an error here comes from the parser.
    return reader.hasError() ? Result::NotWellFormed : Result::WithinLimit;
}

bool XmlNestingGuard::enter(QXmlStreamReader &reader)
{
    // The 256th nested element still enters; the 257th is refused without being counted.
    if (m_depth >= MaxDepth) {
        reader.raiseError(QStringLiteral("Elements nested deeper than %1 levels.").arg(MaxDepth));
        return false;
    }
    ++m_depth;
    return true;
}

void XmlNestingGuard::leave()
{
    if (m_depth > 0)
        --m_depth;
}
