/*
 * Maps each connection state to its enumerator's exact spelling, which CoreApp::startStateTimer
 * logs by way of Comm::conStateEnum.
 */
#include "connectionstate.h"

QString connectionStateName(ConnectionState state)
{
    switch (state) {
    case E_CLINETSTATE_UNINIT:
        return QStringLiteral("E_CLINETSTATE_UNINIT");
    case E_CLINETSTATE_DISCONNECTED:
        return QStringLiteral("E_CLINETSTATE_DISCONNECTED");
    case E_CLINETSTATE_CONNECTION_PENDING:
        return QStringLiteral("E_CLINETSTATE_CONNECTION_PENDING");
    case E_CLINETSTATE_CONNECTION_ACCEPTED:
        return QStringLiteral("E_CLINETSTATE_CONNECTION_ACCEPTED");
    case E_CLINETSTATE_AUTH_ACCEPTED:
        return QStringLiteral("E_CLINETSTATE_AUTH_ACCEPTED");
    case E_CLINETSTATE_AUTH_REJECTED:
        return QStringLiteral("E_CLINETSTATE_AUTH_REJECTED");
    case E_CLINETSTATE_VERSION_ERROR:
        return QStringLiteral("E_CLINETSTATE_VERSION_ERROR");
    }
    // Reached only by a value that is no enumerator, such as 7; as the switch has no default,
    // compilers can warn about a new state left out.
    return QStringLiteral("UNKNOWN");
}
