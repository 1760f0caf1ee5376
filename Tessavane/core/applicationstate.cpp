/*
 * Turns a state of the application state machine into the text of its enumerator.
 */
#include "applicationstate.h"

QString applicationStateName(ApplicationState state)
{
    switch (state) {
    case A_CONNECTION_SETUP:
        return QStringLiteral("A_CONNECTION_SETUP");
    case A_WAITFOR_PROJECTDATA:
        return QStringLiteral("A_WAITFOR_PROJECTDATA");
    case A_RELOAD_PROJECT:
        return QStringLiteral("A_RELOAD_PROJECT");
    case A_GETTING_READY:
        return QStringLiteral("A_GETTING_READY");
    case A_RUNNING:
        return QStringLiteral("A_RUNNING");
    case A_CONNECTION_RECOVER:
        return QStringLiteral("A_CONNECTION_RECOVER");
    case A_CONNECTION_SETUP_FROMRECOVER:
        return QStringLiteral("A_CONNECTION_SETUP_FROMRECOVER");
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // when a new state lacks a case.
    return QStringLiteral("UNKNOWN");
}
