#ifndef TV_BENCH_BARESTREAMPASS_H
#define TV_BENCH_BARESTREAMPASS_H

#include <QXmlStreamReader>

namespace tvbench {

// The floor of reading an XML document: one pass of a bare stream reader
// over it, touching every text; returns the characters seen.
inline qint64 bareStreamPass(QXmlStreamReader &xml)
{
    qint64 characters = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::Characters)
            characters += xml.text().size();
    }
    return characters;
}

} // namespace tvbench

#endif // TV_BENCH_BARESTREAMPASS_H
