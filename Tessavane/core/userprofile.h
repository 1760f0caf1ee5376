#pragma once

#include <QString>

// One saved login.
struct UserProfile
{
    QString profileName;
    QString userName;
    QString password;
    QString serverAddress; // host, or host and port joined by a colon
};
