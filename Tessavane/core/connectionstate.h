#pragma once

#include <QString>

// State of the protocol client's connection (names spelled as the protocol
// client has always spelled them).
enum ConnectionState
{
    E_CLINETSTATE_UNINIT = 0,
    E_CLINETSTATE_DISCONNECTED = 1,
    E_CLINETSTATE_CONNECTION_PENDING = 2,
    E_CLINETSTATE_CONNECTION_ACCEPTED = 3,
    E_CLINETSTATE_AUTH_ACCEPTED = 4,
    E_CLINETSTATE_AUTH_REJECTED = 5,
    E_CLINETSTATE_VERSION_ERROR = 6,
};

QString connectionStateName(ConnectionState state);
