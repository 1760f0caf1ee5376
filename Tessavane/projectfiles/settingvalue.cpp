/*
 * Turns stored QSettings values into checked C++ values in two steps: present() separates a
 * missing key from a stored value, then the value's type and content are tested. Scalars are
 * reduced to text by scalarText() and parsed from there, so a number held as text and one held as
 * a number take the same path. A missing key ends in the fallback or an empty result without a
 * message, while a rejected value goes through a warning first. The functions keep no state; group
 * and file name for the messages come from the QSettings object passed in.
 */
#include "settingvalue.h"

#include <QDebug>
#include <QPointF>
#include <QSettings>
#include <QVariant>

#include <cmath>

namespace {

// A scalar the INI format gives back as text (or as the type a caller stored).
bool scalarText(const QVariant &value, QString *text)
{
    // Tests the type, not the content: "abc" passes here and is refused by the caller's
    // conversion. Lists, points and other types reach the default case, which leaves *text
    // untouched. Trimming lets " 12 " be read as 12.
    switch (value.userType()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        *text = value.toString().trimmed();
        return true;
    default:
        return false;
    }
}

// Puts the rejected value into a warning: scalars in quotes and cut to 80 characters, so that a
// long entry cannot flood the log, anything else by its type name.
QString shown(const QVariant &value)
{
    QString text;
    if (scalarText(value, &text))
        return QLatin1Char('"') + text.left(80) + QLatin1Char('"');
    return QStringLiteral("a value of type %1").arg(QString::fromLatin1(value.typeName()));
}

} // namespace

// value() is called without a default, so an invalid variant means the key is missing. A stored
// but empty text is valid and counts as present.
bool SettingValue::present(const QSettings &s, const QString &key, QVariant *value)
{
    *value = s.value(key);
    return value->isValid();
}

// The result only tells whether the key exists. A present value that cannot be a number gives true
// with an empty text, on which the caller's conversion fails, and so the caller warns instead of
// returning the fallback silently.
bool SettingValue::numberText(const QSettings &s, const QString &key, QVariant *value, QString *text)
{
    if (!present(s, key, value))
        return false;
    // A flag or a list converts to no number.
    if (value->userType() == QMetaType::Bool || !scalarText(*value, text))
        text->clear();
    return true;
}

void SettingValue::warn(const QSettings &s, const QString &key, const QVariant &value,
                        const QString &expected, const QString &fallback)
{
    const QString group = s.group();
    // QSettings keys are relative to the open group, so key "width" inside group "Window" is
    // reported as "Window/width".
    const QString name = group.isEmpty() ? key : group + QLatin1Char('/') + key;
    qWarning().noquote() << QStringLiteral("Setting %1 in %2 is %3, not %4; using %5")
                                .arg(name, s.fileName(), shown(value), expected, fallback);
}

qint64 SettingValue::integer64(const QSettings &s, const QString &key, qint64 fallback, qint64 minimum,
                               qint64 maximum)
{
    QVariant value;
    QString text;
    if (!numberText(s, key, &value, &text))
        return fallback;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // Both limits are inclusive. The whole text must be an integer that fits 64 bits, so "12.5"
    // and "12px" fail through ok. The fallback is returned as given, without a check against the
    // limits.
    if (!ok || number < minimum || number > maximum) {
        warn(s, key, value, QStringLiteral("a whole number from %1 to %2").arg(minimum).arg(maximum),
             QString::number(fallback));
        return fallback;
    }
    return number;
}

int SettingValue::integer(const QSettings &s, const QString &key, int fallback, int minimum, int maximum)
{
    // The cast loses nothing: an accepted number lies between two int limits, and the fallback is
    // an int itself.
    return static_cast<int>(integer64(s, key, fallback, minimum, maximum));
}

quint64 SettingValue::unsigned64(const QSettings &s, const QString &key, quint64 fallback)
{
    QVariant value;
    QString text;
    if (!numberText(s, key, &value, &text))
        return fallback;
    bool ok = false;
    // A leading minus skips the conversion and leaves ok false, so "-5" ends in the warning below
    // and cannot turn into a large unsigned number.
    const quint64 number = text.startsWith(QLatin1Char('-')) ? 0 : text.toULongLong(&ok);
    if (!ok) {
        warn(s, key, value, QStringLiteral("a whole number of 0 or more"), QString::number(fallback));
        return fallback;
    }
    return number;
}

double SettingValue::number(const QSettings &s, const QString &key, double fallback, double minimum,
                            double maximum)
{
    QVariant value;
    QString text;
    if (!numberText(s, key, &value, &text))
        return fallback;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < minimum || number > maximum) {
        warn(s, key, value, QStringLiteral("a number from %1 to %2").arg(minimum).arg(maximum),
             QString::number(fallback));
        return fallback;
    }
    return number;
}

bool SettingValue::flag(const QSettings &s, const QString &key, bool fallback)
{
    QVariant value;
    if (!present(s, key, &value))
        return fallback;
    QString text;
    // A stored bool takes this path too, since its text is "true" or "false". Texts such as "yes"
    // or "2" match neither pair and fall through to the warning.
    if (scalarText(value, &text)) {
        text = text.toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
    }
    warn(s, key, value, QStringLiteral("true or false"),
         fallback ? QStringLiteral("true") : QStringLiteral("false"));
    return fallback;
}

QString SettingValue::text(const QSettings &s, const QString &key, const QString &fallback)
{
    QVariant value;
    if (!present(s, key, &value))
        return fallback;
    QString text;
    // scalarText() serves only as a type test here. The value's own text is returned, not the
    // trimmed copy, so leading and trailing spaces are kept.
    if (value.userType() == QMetaType::QString || scalarText(value, &text))
        return value.toString();
    warn(s, key, value, QStringLiteral("a text"), QLatin1Char('"') + fallback + QLatin1Char('"'));
    return fallback;
}

QStringList SettingValue::texts(const QSettings &s, const QString &key)
{
    QVariant value;
    if (!present(s, key, &value))
        return {};
    // The INI format gives a one-element list back as a plain text.
    if (value.userType() == QMetaType::QStringList || value.userType() == QMetaType::QVariantList) {
        QStringList out;
        const QVariantList items = value.toList();
        for (const QVariant &item : items) {
            QString text;
            // One entry that is no scalar, such as a nested list, discards the whole list, whereas
            // integers() drops only the entries it cannot use.
            if (!scalarText(item, &text)) {
                warn(s, key, value, QStringLiteral("a list of texts"), QStringLiteral("no list"));
                return {};
            }
            out << item.toString();
        }
        return out;
    }
    // Only a string is taken as a single entry; a number or flag stored on its own goes to the
    // warning.
    if (value.userType() == QMetaType::QString)
        return {value.toString()};
    warn(s, key, value, QStringLiteral("a list of texts"), QStringLiteral("no list"));
    return {};
}

QByteArray SettingValue::bytes(const QSettings &s, const QString &key)
{
    QVariant value;
    if (!present(s, key, &value))
        return {};
    // A string is converted to its UTF-8 bytes.
    if (value.userType() == QMetaType::QByteArray || value.userType() == QMetaType::QString)
        return value.toByteArray();
    warn(s, key, value, QStringLiteral("bytes"), QStringLiteral("none"));
    return {};
}

QList<int> SettingValue::integers(const QSettings &s, const QString &key, int minimum, int maximum)
{
    QList<int> out;
    const QStringList items = texts(s, key);
    for (const QString &item : items) {
        bool ok = false;
        // Parsing in 64 bits lets 3000000000 be seen as out of range instead of wrapping into an
        // int. With limits 0 to 100, the entries "3", "x" and "700" give a list holding just 3,
        // and two warnings.
        const qint64 number = item.trimmed().toLongLong(&ok);
        if (!ok || number < minimum || number > maximum) {
            const QString group = s.group();
            qWarning().noquote() << QStringLiteral(
                                        "Setting %1 in %2 lists \"%3\", not a whole number from %4 "
                                        "to %5; left out")
                                        .arg(group.isEmpty() ? key : group + QLatin1Char('/') + key,
                                             s.fileName(), item.left(80))
                                        .arg(minimum)
                                        .arg(maximum);
            continue;
        }
        out << static_cast<int>(number);
    }
    return out;
}

QPointF SettingValue::point(const QSettings &s, const QString &key, const QPointF &fallback, double limit)
{
    QVariant value;
    if (!present(s, key, &value))
        return fallback;
    // Only stored point types count, so a text like "3,4" is refused. A point beyond the limit
    // fails the inner test and reaches the same warning as a wrong type.
    if (value.userType() == QMetaType::QPointF || value.userType() == QMetaType::QPoint) {
        const QPointF p = value.toPointF();
        if (std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) <= limit &&
            std::abs(p.y()) <= limit)
            return p;
    }
    warn(s, key, value, QStringLiteral("a point within +-%1").arg(limit),
         QStringLiteral("(%1, %2)").arg(fallback.x()).arg(fallback.y()));
    return fallback;
}

QVariant SettingValue::variant(const QSettings &s, const QString &key)
{
    return s.value(key);
}
