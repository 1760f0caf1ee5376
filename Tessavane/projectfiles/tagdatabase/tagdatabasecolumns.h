/*
 * Gives the columns of channel, tag, alarm and alarm-log rows as plain integers. Each struct only
 * scopes an unnamed enum with int as its base, so the constants pass to Qt's int column parameters
 * without a cast. Numbers run from 0 without gaps, and Count is one past the last.
 */
#pragma once

// Column numbers of the tag database models. Alarm views, charts, reports and
// the definitions writers address cells by them, so they never change.

struct ChannelColumn
{
    enum : int
    {
        Id = 0,
        Name = 1,
        MediaType = 2,
        SocketType = 3,
        ProtokolType = 4,
        ServerIP = 5,
        ServerPORT = 6,
        ListenPORT = 7,
        FilterIP = 8,
        Comport = 9,
        Baudrate = 10,
        Databit = 11,
        Stopbit = 12,
        Paritybit = 13,
        ResponseTimeout = 14,
        ConnectionTimeout = 15,
        FrameTimeout = 16,
        GroupID = 17,
        Station = 18,
        Enabled = 19,
        DurnamicPath = 20,
        Description = 21,
        // Not a column: a loop over column < Count visits 0 to 21.
        Count = 22
    };
};

struct TagColumn
{
    enum : int
    {
        Id = 0,
        Name = 1,
        Kanal_Id = 2,
        PollFrequency = 3,
        DeviceAddress = 4,
        VariableAddress = 5,
        VariableSize = 6,
        VariableType = 7,
        Macro = 8,
        IsLogging = 9,
        PriLevel = 10,
        TagType = 11,
        SchedulerIndex = 12,
        LoggingFreq = 13,
        LoggingMethod = 14,
        ReadRight1 = 15,
        ReadRight2 = 16,
        WriteRight1 = 17,
        WriteRight2 = 18,
        Keywords = 19,
        Enabled = 20,
        Description = 21,
        UnitName = 22,
        Protocolobjecttype = 23,
        Option = 24,
        LogFilterOptions = 25,
        Equipment = 26,
        Measuredentity = 27,
        Location = 28,
        SpareText2 = 29,
        // Overwritten with the channel row's name when the tag is added under a known channel.
        KanalName = 30,
        Count = 31
    };
};

// Applies to alarm rows; the class rows above them carry the class name in column 0, where an
// alarm has its id.
struct AlarmColumn
{
    enum : int
    {
        Id = 0,
        Name = 1,
        Description = 2,
        Class = 3,
        Enabled = 4,
        AckRequired = 5,
        IsLogging = 6,
        TagId = 7,
        Type = 8,
        Level = 9,
        CompType = 10,
        LimitVal = 11,
        CheckVal1 = 12,
        CheckVal2 = 13,
        LimitTagId = 14,
        LimitTag2Id = 15,
        ReadRight1 = 16,
        ReadRight2 = 17,
        Subscribers = 18,
        CurrentState = 19,
        // Bounds the copy made by addUserAlarm, so a column added without raising this would be
        // left out.
        Count = 20
    };
};

struct AlarmLogColumn
{
    enum : int
    {
        LogId = 0,
        AlarmId = 1,
        Value = 2,
        State = 3,
        Time1 = 4,
        Time2 = 5,
        Time3 = 6,
        Count = 7
    };
};
