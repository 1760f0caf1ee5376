#pragma once

#include <QLocale>

class QWidget;

// The locale of the language the operator chose for the interface. Date and
// time fields and their calendars take it, so month and day names read in
// that language; the process's default locale, in which numbers are read and
// written, stays as the system or the report settings make it.
class InterfaceLocale
{
public:
    static void set(const QLocale &locale);
    // Back to following the default locale (for fields made from then on).
    static void clear();
    // Until set, the fields follow the default locale like any widget.
    static bool isSet();
    static QLocale locale();

    // Every date and time field under root, root included, with its calendar
    // popup, and every calendar there.
    static void applyToDateFields(QWidget *root);
};
