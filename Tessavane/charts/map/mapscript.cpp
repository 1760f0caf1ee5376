/*
 * Builds JavaScript source from plain text; stringLiteral and call both wrap what escape returns,
 * so the escaping rules live in one place.
 */
#include "mapscript.h"

namespace MapScript {

QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    // A single pass over the input, so a backslash added here is not escaped a second time.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        // Markup characters would let a value close the page's script block.
        case '<':
        case '>':
        case '&':
        // Older JavaScript engines take U+2028 and U+2029 as line ends, which would break a string
        // literal.
        case 0x2028:
        case 0x2029:
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString stringLiteral(const QString &text)
{
    return QLatin1Char('"') + escape(text) + QLatin1Char('"');
}

QString call(const QString &name, const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &a : arguments)
        quoted << QLatin1Char('\'') + escape(a) + QLatin1Char('\'');
    // The name goes in unescaped, so it must be a function name and not data. Without arguments
    // the result is "name()".
    return name + QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace MapScript
