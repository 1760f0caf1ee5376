/*
 * Supplies a hand-filled record tree and a comparison of two trees that tests of different writers
 * can share. sampleTree() returns a heap tree that the caller must own, and expectSameRecords()
 * turns records into field maps so that a failure names the first differing field. The sample
 * mixes full records with nearly empty ones and limit values, so that escaping, number widths and
 * list forms are all exercised.
 */
#pragma once

// A tree of records with every field away from its default, and a check that
// two trees hold the same records, for the tests of the definitions writers
// and of the binary copy.

#include "recordfields.h"

#include "projectfiles/tagdatabase/filedatatree.h"

#include <QtTest>

// Records with every field away from its default, markup and "]]>" in texts.
inline FileDataTree *sampleTree()
{
    auto *tree = new FileDataTree;
    // The list starts with the pseudo channel "None", as a tree loaded by the reader does, so
    // indexes match after a round trip.
    auto *none = new pKanalDef_t;
    none->Name = "None";
    tree->channels << none;

    auto *c = new pKanalDef_t;
    c->Name = "Line <1> & ]]> more";
    c->Id = 7;
    c->MediaType = 1;
    c->SocketType = 2;
    c->ProtokolType = 16;
    c->ServerIP = "10.0.0.1";
    // Highest unsigned 32-bit value; a path through a signed int would change it.
    c->ServerPORT = 4294967295u;
    c->ListenPORT = 502;
    c->FilterIP = "a<b";
    c->Comport = 3;
    c->Baudrate = 9600;
    c->Databit = 7;
    c->Stopbit = 2;
    c->Paritybit = -1;
    c->ResponseTimeout = 1;
    c->ConnectionTimeout = 2;
    c->FrameTimeout = 3;
    c->GroupID = 4;
    c->Station = " ";
    c->Enabled = false;
    c->DurnamicPath = "p/q";
    c->Description = "two\nlines";
    tree->channels << c;

    auto *t = new pEtiketDef_t;
    t->Name = "Pump ]]> 1";
    t->Id = 100;
    t->PollFrequency = 250;
    t->DeviceAddress = "3";
    t->VariableAddress = "40001";
    t->KanalName = "Line & co";
    t->Kanal_Id = 7;
    t->VariableSize = 8;
    t->Macro = "if (a < b) { c = 1; }";
    t->VariableType = 7;
    t->IsLogging = 200;
    t->PriLevel = 3;
    t->TagType = -1;
    t->SchedulerIndex = -128;
    t->LoggingFreq = 0.5;
    t->LoggingMethod = 2;
    // Lowest signed 64-bit value, written as a subtraction because 9223372036854775808 does not
    // fit a signed literal.
    t->ReadRight1 = -9223372036854775807LL - 1;
    t->ReadRight2 = 1;
    t->WriteRight1 = 2;
    t->WriteRight2 = 9223372036854775807LL;
    t->Keywords = "k1 k2";
    t->Enabled = false;
    t->Description = "desc";
    t->UnitName = "°C";
    t->Protocolobjecttype = 5;
    t->Option = 123456789012LL;
    t->LogFilterOptions.filtertype = 2;
    t->LogFilterOptions.refval1 = 1.5;
    t->LogFilterOptions.refval2 = -3;
    t->Equipment = "E";
    t->Measuredentity = "M";
    t->Location = "L";
    // The null entry stands for no record: it must be skipped on writing, and expectSameRecords()
    // leaves it out of the expected tags.
    tree->tags << t << nullptr;

    auto *a = new pAlarmItem_t;
    a->Id = 5;
    a->alarm_name = "High <level>";
    a->alarm_desc = "d & e";
    a->alarm_class = "Pumps";
    a->enabled = 1;
    a->ackrequired = 0;
    a->islogging = -1;
    a->tagID = 100;
    a->alarm_type = 2;
    a->alarm_level = 3;
    a->comp_type = 4;
    a->limitVal = 1000;
    a->checkVal1 = 0.5;
    a->checkVal2 = -2.25;
    a->limit_tag_id = 6;
    a->limit_tag2_id = 7;
    a->readRight1 = 8;
    a->readRight2 = -9;
    a->subscribers = {5, 7};
    a->currentState = 1;
    tree->alarms << a;
    // One subscriber here and none in the last alarm cover the short forms of the list.
    auto *single = new pAlarmItem_t;
    single->Id = 6;
    single->subscribers = {12};
    tree->alarms << single << new pAlarmItem_t;
    return tree;
}

// Sizes are compared before the loops, so the indexes hold in both trees. A failed QCOMPARE
// returns from this function only; the calling test runs on.
inline void expectSameRecords(const FileDataTree &actual, const FileDataTree &expected)
{
    QCOMPARE(actual.channels.size(), expected.channels.size());
    for (int i = 0; i < expected.channels.size(); ++i)
        QCOMPARE(firstDifference(fieldsOf(*actual.channels.at(i)), fieldsOf(*expected.channels.at(i))),
                 QString());
    QList<pEtiketDef_t *> tags = expected.tags;
    // Nulls are removed from a copy of the expected list only, so the actual tree must hold no
    // null tags.
    tags.removeAll(nullptr);
    QCOMPARE(actual.tags.size(), tags.size());
    for (int i = 0; i < tags.size(); ++i)
        QCOMPARE(firstDifference(fieldsOf(*actual.tags.at(i)), fieldsOf(*tags.at(i))), QString());
    QCOMPARE(actual.alarms.size(), expected.alarms.size());
    for (int i = 0; i < expected.alarms.size(); ++i)
        QCOMPARE(firstDifference(fieldsOf(*actual.alarms.at(i)), fieldsOf(*expected.alarms.at(i))),
                 QString());
}
