/*
 * Checks printf formats character by character and formats one double with those that pass.
 * isApplicable walks each conversion in printf's order: flags, width, precision, letter. apply
 * runs that check itself before calling asprintf, so callers need not.
 */
#include "printfformat.h"

#include <QByteArray>

namespace {

bool isFlag(QChar c, PrintfFormat::Flavor flavor)
{
    if (flavor == PrintfFormat::Placeholder)
        return c == QLatin1Char('0');
    return QStringLiteral("-+ #0'").contains(c);
}

bool isConversionLetter(QChar c, PrintfFormat::Flavor flavor)
{
    if (flavor == PrintfFormat::Placeholder)
        return QStringLiteral("fFeEaA").contains(c);
    return QStringLiteral("eEfFgGaA").contains(c);
}

// Reads digits from i on; false when they make a number above the limit.
bool readField(const QString &format, int &i, int *value)
{
    int v = 0;
    // isDigit also accepts digits of other scripts; the bound keeps to ASCII, where subtracting
    // '0' gives the value.
    while (i < format.size() && format.at(i).isDigit() && format.at(i).unicode() < 128) {
        v = v * 10 + (format.at(i).unicode() - '0');
        // Tested after each digit, so v cannot overflow: "100" fails as 10 becomes 100. Without
        // digits the field is 0 and passes, being optional.
        if (v > PrintfFormat::MaxFieldSize)
            return false;
        ++i;
    }
    *value = v;
    return true;
}

} // namespace

int PrintfFormat::conversionCount(const QString &format)
{
    int count = 0;
    for (int i = 0; i < format.size(); ++i) {
        if (format.at(i) != QLatin1Char('%'))
            continue;
        if (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('%')) {
            ++i;
            continue;
        }
        // A lone "%" at the end counts too: "%%%f" gives 1, and so does "5%".
        ++count;
    }
    return count;
}

bool PrintfFormat::isApplicable(const QString &format, Flavor flavor)
{
    int conversions = 0;
    for (int i = 0; i < format.size(); ++i) {
        if (format.at(i) != QLatin1Char('%'))
            continue;
        ++i;
        if (i < format.size() && format.at(i) == QLatin1Char('%'))
            continue;
        if (++conversions > 1)
            return false;
        if (flavor == Placeholder) {
            if (i < format.size() && format.at(i) == QLatin1Char('0'))
                ++i;
        } else {
            while (i < format.size() && isFlag(format.at(i), flavor))
                ++i;
        }
        int field = 0;
        if (!readField(format, i, &field))
            return false;
        if (i < format.size() && format.at(i) == QLatin1Char('.')) {
            ++i;
            if (!readField(format, i, &field))
                return false;
        }
        // Anything else here is refused, including "*" and length modifiers: "%*f" would read a
        // second argument that apply never passes.
        if (i >= format.size() || !isConversionLetter(format.at(i), flavor))
            return false;
    }
    // A format without conversions passes as well and yields its plain text.
    return true;
}

QString PrintfFormat::apply(const QString &format, double value, Flavor flavor)
{
    if (!isApplicable(format, flavor))
        return QString();
    const QByteArray utf8 = format.toUtf8();
    if (utf8.contains('\0'))
        return QString(); // the formatter would stop at the first zero byte
    return QString::asprintf(utf8.constData(), value);
}
