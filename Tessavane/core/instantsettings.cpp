/*
 * Creates the one instance on first use and does not delete it.
 */
#include "instantsettings.h"

InstantSettings *InstantSettings::instance()
{
    static InstantSettings *settings = new InstantSettings;
    return settings;
}
