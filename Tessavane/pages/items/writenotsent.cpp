/*
 * Maps the result of a page write to the translated sentence for the operator; an empty string
 * means there is nothing to tell.
 */
#include "writenotsent.h"

#include <QCoreApplication>

QString writeNotSentText(Comm::WriteResult result)
{
    // One wording for every page item that writes (objects, the value dialog, schedules).
    switch (result) {
    case Comm::WriteSent:
        return QString();
    case Comm::WriteDeviceLost:
        // Context and source text together are the key into the translations, so changing either
        // shows the untranslated text until the translations follow.
        return QCoreApplication::translate("ScadaObject", "Device connection error. Write failed..");
    case Comm::WriteNotLoggedIn:
        return QCoreApplication::translate("ScadaObject", "Not connected to the server. Write failed..");
    case Comm::WriteNoTag:
        return QCoreApplication::translate("ScadaObject",
                                           "This object has no tag to write to. Write failed..");
    case Comm::WriteUndefinedTag:
        return QCoreApplication::translate(
            "ScadaObject", "The loaded project does not define this object's tag. Write failed..");
    case Comm::WriteProjectBehind:
        return QCoreApplication::translate(
            "ScadaObject", "The server runs another project version than this station shows. Write "
                           "refused until it is loaded..");
    case Comm::WriteBarredByRole:
        return QCoreApplication::translate("ScadaObject", "This login may not write values. Write failed..");
    }
    // Reached for a value that has no case above; without a default label a compiler can warn
    // about a result left out.
    return QString();
}
