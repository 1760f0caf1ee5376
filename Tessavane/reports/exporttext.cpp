/*
 * Turns cell texts and headers into forms that CSV, HTML and XML files can hold. Each function
 * works on its argument alone and returns a new string, so they can be called in any order. The
 * two helpers decide which texts look like formulas and which code points XML 1.0 allows.
 */
#include "exporttext.h"

#include <QVector>

namespace ExportText {

namespace {

// Spreadsheet programs take these leading characters as the start of a formula.
bool startsLikeFormula(const QString &text)
{
    // The empty test must come first, as at(0) needs a character.
    if (text.isEmpty() || !QStringLiteral("=+-@\t\r").contains(text.at(0)))
        return false;
    // A plain signed number such as -12.5 is data, not a formula.
    bool isNumber = false;
    text.toDouble(&isNumber);
    return !isNumber;
}

// Leaves out most control characters, the surrogates and U+FFFE and U+FFFF.
bool isXmlChar(uint code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

} // namespace

QString csvField(const QString &text)
{
    QString field = text;
    // The apostrophe goes in before the quoting so that it ends up inside the quotes: =A1;"x"
    // becomes '=A1;"x" and then "'=A1;""x""".
    if (startsLikeFormula(field))
        field.prepend(QLatin1Char('\''));
    if (field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"')) ||
        field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))) {
        field.replace(QLatin1String("\""), QLatin1String("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

QString htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString xmlAttributeValue(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Whole code points, so that a character outside the 16-bit range is tested and written as one
    // and not as two surrogates.
    const QVector<uint> codes = text.toUcs4();
    for (uint code : codes) {
        switch (code) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\t':
            out += QLatin1String("&#9;");
            break;
        case '\n':
            out += QLatin1String("&#10;");
            break;
        case '\r':
            out += QLatin1String("&#13;");
            break;
        default:
            // toUcs4 turns a lone surrogate into U+FFFD, which XML carries.
            if (isXmlChar(code))
                out += QString::fromUcs4(&code, 1);
        }
    }
    return out;
}

QString xmlAttributeName(const QString &header, int column)
{
    // Decomposing splits an accented letter into its base letter and a mark, and the loop drops
    // the mark. "Größe 1" in column 3 gives "c3.Groe", as ß has no decomposition.
    const QString decomposed = header.normalized(QString::NormalizationForm_D);
    // The number keeps equal headers apart, and the leading "c" makes a valid name even when no
    // letter is left.
    QString name = QStringLiteral("c%1.").arg(column);
    for (QChar ch : decomposed) {
        if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ||
            (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')))
            name += ch;
    }
    return name;
}

} // namespace ExportText
