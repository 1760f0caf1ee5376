#ifndef SETTINGVALUE_H
#define SETTINGVALUE_H

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;

// Every value the client reads from a settings file (its own settings, the logging
// and language settings, the per-user project settings, the project's settings file,
// reporter.ini) is read through these: a key that is missing gives the default
// quietly; a value of the wrong type (a word where a number belongs, a list where a
// text belongs), an empty one or one out of its range gives a warning naming the
// file and key, and the default. Nothing read from a file can then make a timer spin,
// a size overflow or a port wrap. scripts/check-settings-reads.sh keeps other reads
// of settings out of the client.
class SettingValue
{
public:
    static int integer(const QSettings &s, const QString &key, int fallback, int minimum, int maximum);
    static qint64 integer64(const QSettings &s, const QString &key, qint64 fallback, qint64 minimum,
                            qint64 maximum);
    static quint64 unsigned64(const QSettings &s, const QString &key, quint64 fallback);
    static double number(const QSettings &s, const QString &key, double fallback, double minimum,
                         double maximum);
    // "true"/"false" (any case) or "1"/"0"; anything else is no flag.
    static bool flag(const QSettings &s, const QString &key, bool fallback);
    // A plain text (a number is taken as its text); a list or other value is no text.
    static QString text(const QSettings &s, const QString &key, const QString &fallback = QString());
    static QStringList texts(const QSettings &s, const QString &key);
    static QByteArray bytes(const QSettings &s, const QString &key);
    // A list of whole numbers; entries that are none or out of range are left out, with a warning.
    static QList<int> integers(const QSettings &s, const QString &key, int minimum, int maximum);
    // A point both of whose coordinates lie within +-limit.
    static QPointF point(const QSettings &s, const QString &key, const QPointF &fallback, double limit);
    // The value as stored, for the few callers that take any type and check it themselves
    // (settings kept per page); invalid when missing.
    static QVariant variant(const QSettings &s, const QString &key);

private:
    static bool present(const QSettings &s, const QString &key, QVariant *value);
    // The value's text to convert into a number (empty when it can be none); false
    // when the key is missing.
    static bool numberText(const QSettings &s, const QString &key, QVariant *value, QString *text);
    static void warn(const QSettings &s, const QString &key, const QVariant &value, const QString &expected,
                     const QString &fallback);
};

#endif // SETTINGVALUE_H
