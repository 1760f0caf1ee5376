/*
 * Supplies picker tests with a ready-filled tag and channel model, plus a helper that reads rows
 * back as a list of names. The constructor adds channels first, then the tags that refer to them
 * by id, then the alarms.
 */
#pragma once

#include "projectfiles/tagdatabase/tagchannelitemmodel.h"

#include <QStandardItemModel>

// A small project: two channels with tags, one without; logged and unlogged
// tags; alarms in two classes.
struct PickerFixture
{
    TagChannelItemModel tch;

    PickerFixture()
    {
        addChannel(1, "Boiler", "North");
        addChannel(2, "Pumps", "");
        addChannel(3, "Empty", "South");
        addTag(10, "Temp", 1, 1, "heat");
        addTag(11, "Pressure", 1, 1, "");
        addTag(12, "Flow", 2, 1, "water");
        // Shares channel and keyword with Flow and differs in its logging flag, so a filter on
        // logging can be told apart from one on keywords.
        addTag(13, "Unlogged", 2, 0, "water");
        addAlarm(100, "HighTemp", "Heat");
        addAlarm(101, "LowFlow", "Water");
        addAlarm(102, "Leak", "Water");
    }

    void addChannel(int id, const QString &name, const QString &station)
    {
        pKanalDef_t c;
        c.Id = id;
        c.Name = name;
        c.Station = station;
        tch.addChannel(c);
    }

    void addTag(int id, const QString &name, int channel, int logging, const QString &keywords)
    {
        pEtiketDef_t t;
        t.Id = id;
        t.Name = name;
        t.Kanal_Id = channel;
        // The field is a quint8, so the flag is narrowed explicitly; the fixture passes 0 or 1.
        t.IsLogging = quint8(logging);
        t.Keywords = keywords;
        tch.addTag(t);
    }

    void addAlarm(int id, const QString &name, const QString &className)
    {
        pAlarmItem_t a;
        a.Id = id;
        a.alarm_name = name;
        a.alarm_class = className;
        tch.addAlarm(a, false);
    }
};

// Column-1 texts of the top rows of a model.
inline QStringList names(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    // Keeps row order. With the default parent it reads the top level; pass a row's index to read
    // its children. A parent without rows gives an empty list.
    QStringList texts;
    for (int row = 0; row < model->rowCount(parent); ++row)
        texts << model->index(row, 1, parent).data().toString();
    return texts;
}
