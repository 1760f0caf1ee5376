#pragma once

// Whether the login may write values from pages. Role bit value 4 bars every
// page write (process objects, the value dialog, schedules); screen changes
// and web links stay allowed. Which tag a login may write is the server's to
// judge: the client sends what the operator asks for.
class WriteAccess
{
public:
    static constexpr int NoWritesRole = 4;

    static bool rolesAllowWrites(int roles) { return (roles & NoWritesRole) == 0; }
};
