#pragma once

#include "projectfiles/tagdatabase/tagchannelitemmodel.h"

// Channel 1 "Pumps" with two logged tags, channel 2 "Tanks" with one.
struct ReportTestDb
{
    TagChannelItemModel model;
    ReportTestDb()
    {
        channel(1, "Pumps", "North");
        channel(2, "Tanks", "South");
        tag(10, "PumpPressure", 1);
        tag(11, "PumpSpeed", 1);
        tag(20, "TankLevel", 2);
    }
    void channel(int id, const char *name, const char *station)
    {
        pKanalDef_t c;
        c.Id = id;
        c.Name = QString::fromLatin1(name);
        c.Station = QString::fromLatin1(station);
        model.addChannel(c);
    }
    void tag(int id, const char *name, int channelId)
    {
        pEtiketDef_t t;
        t.Id = id;
        t.Name = QString::fromLatin1(name);
        t.Kanal_Id = channelId;
        t.IsLogging = 1;
        model.addTag(t);
        model.announceRows(); // as a load ends, before anyone looks
    }
};
