/*
 * Holds one locale choice for the whole process and writes it into date widgets on request. set()
 * and clear() change only the stored choice; applyToDateFields() reaches the widgets that exist
 * when it runs, so fields made later need another call.
 */
#include "widgets/kit/interfacelocale.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>

namespace {

// The flag is needed because a default-made QLocale is a usable locale itself and cannot stand for
// "none chosen".
struct Chosen
{
    bool set = false;
    QLocale locale;
};

Chosen &chosen()
{
    static Chosen c;
    return c;
}

// findChildren() leaves out the object it is called on, so root is added separately.
template <typename W>
QList<W *> underRoot(QWidget *root)
{
    QList<W *> found = root->findChildren<W *>();
    if (auto *self = qobject_cast<W *>(root))
        found.prepend(self);
    return found;
}

} // namespace

void InterfaceLocale::set(const QLocale &locale)
{
    chosen().set = true;
    chosen().locale = locale;
}

void InterfaceLocale::clear()
{
    chosen() = Chosen();
}

bool InterfaceLocale::isSet()
{
    return chosen().set;
}

QLocale InterfaceLocale::locale()
{
    return chosen().set ? chosen().locale : QLocale();
}

void InterfaceLocale::applyToDateFields(QWidget *root)
{
    if (!root || !isSet())
        return;
    const QLocale language = locale();
    for (QDateTimeEdit *edit : underRoot<QDateTimeEdit>(root)) {
        edit->setLocale(language);
        // The popup is a window of its own and takes no locale from the field.
        if (QCalendarWidget *calendar = edit->calendarWidget())
            calendar->setLocale(language);
    }
    for (QCalendarWidget *calendar : underRoot<QCalendarWidget>(root))
        calendar->setLocale(language);
}
