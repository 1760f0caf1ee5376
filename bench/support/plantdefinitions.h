/*
 * Fills a tree with channels, tags and alarms in memory and hands it to the definitions writer,
 * whose result goes back to the caller. Records refer to one another by number, alarms to tags and
 * tags to channels, and nothing is random, so equal sizes give equal records.
 */
#ifndef TV_BENCH_PLANTDEFINITIONS_H
#define TV_BENCH_PLANTDEFINITIONS_H

// The channel, tag and alarm definitions of a plant-size project, written by
// the project's own definitions writer. When the demo project generator
// makes such a plant, this maker is to read its file instead.

#include "projectfiles/tagdatabase/tgchfileprocessor.h"

#include <QString>

namespace tvbench {

// channels, tags and alarmClasses also serve as divisors, so keep them above zero.
struct PlantSize
{
    int channels = 16;
    int tags = 64000;
    int alarms = 5000;
    int alarmClasses = 50;
};

inline bool writePlantDefinitions(const QString &path, const PlantSize &size = PlantSize())
{
    FileDataTree tree;
    for (int c = 1; c <= size.channels; ++c) {
        auto *channel = new pKanalDef_t;
        channel->Id = c;
        channel->Name = QStringLiteral("Line %1").arg(c);
        channel->ProtokolType = c % 18;
        channel->ServerIP = QStringLiteral("10.0.%1.10").arg(c);
        channel->ServerPORT = 502;
        tree.channels.append(channel);
    }
    for (int i = 0; i < size.tags; ++i) {
        auto *tag = new pEtiketDef_t;
        tag->Id = i;
        // Channel ids start at 1, hence the offset: with 16 channels, tag 15 gets channel 16 and
        // tag 16 channel 1 again.
        tag->Kanal_Id = 1 + i % size.channels;
        // Area and unit repeat together every 1261 tags (97 * 13); the index at the end keeps
        // names unique.
        tag->Name = QStringLiteral("Area%1.Unit%2.Tag%3").arg(i % 97).arg(i % 13).arg(i);
        tag->Description = QStringLiteral("Measured value %1 of unit %2").arg(i).arg(i % 13);
        tag->VariableType = i % 8;
        tag->DeviceAddress = QString::number(1 + i % 31);
        tag->VariableAddress = QString::number(40001 + i % 9000);
        tag->UnitName = QStringLiteral("bar");
        tag->PollFrequency = 1000;
        tree.tags.append(tag);
    }
    for (int i = 0; i < size.alarms; ++i) {
        auto *alarm = new pAlarmItem_t;
        alarm->Id = i;
        alarm->alarm_name = QStringLiteral("High level %1").arg(i);
        alarm->alarm_desc = QStringLiteral("Level of tank %1 above its limit").arg(i);
        alarm->alarm_class = QStringLiteral("Class %1").arg(i % size.alarmClasses);
        // The remainder keeps to existing tag ids: with 64000 tags, alarm 4924 gives 64012, which
        // wraps to tag 12.
        alarm->tagID = (i * 13) % size.tags;
        alarm->comp_type = 1;
        alarm->limitVal = 90;
        alarm->subscribers = {1, 2};
        tree.alarms.append(alarm);
    }
    return TgchFileProcessor::writeToFile(&tree, path);
}

} // namespace tvbench

#endif
