/*
 * Turns each record type's XML mapping into a macro that calls a macro of the caller's choosing
 * once per field. The caller passes its own X, which receives the member name, the element name as
 * a string literal and a bare form name that can be joined to FieldForm. Entries follow one
 * another with no separator, so X has to supply any semicolon or comma its expansion needs. Each
 * list is one logical line joined by backslashes, so a // comment inside it would swallow the
 * entries after it. Order here is independent of the binary copy: a tag's Id is ninth in this list
 * but second in that format.
 */
#pragma once

// The fields that the definitions file carries for each record, each listed
// once: the member, the element that holds it and its form. The reader, the
// records writer and the tests walk these lists, so a new field is one entry
// here (and, for the binary copy, one line in definitionscache.cpp, whose
// field order and spare fields are a file format of their own).
//
// An entry is X(member, "Element", Form), in the order the records writer
// writes the elements; the reader takes them in any order. Forms:
//   Text    text as it stands, written as character data
//   CData   text as it stands, written as one CDATA section
//   Value   a number or flag, read and written by its member's type
//   Ref     a channel or group id: -1 when the element is absent, else a Value
//   Single  a double the file keeps in single precision
//   Filter  the tag's log filter as JSON text
//   Ids     the alarm's subscriber list, "{1,2,3}"

enum class FieldForm
{
    // Character data can't hold a bare < or &, so these have to be escaped on writing and come
    // back decoded from an XML parser. The binary copy makes no difference between this form and
    // CData: both are strings there, stored as a length and two bytes a character.
    Text,
    // An XML parser yields the same text from a CDATA section as from escaped character data, so
    // moving an entry between Text and CData changes how the file looks, not what a reader gets
    // from it. Inside the section < and & stand unescaped, but the first ]]> ends it, so a text
    // holding that sequence can't stand unchanged in a single section.
    CData,
    // The entry names no type, so changing the member's type in its record changes how the element
    // is read and written with no edit here. The binary copy follows the member's type too: going
    // from int to qint64 makes the field 8 bytes instead of 4 and shifts each later field of the
    // record by 4, so FormatVersion must be raised with it. A tag's Id and an alarm's tagID have
    // this form, not Ref, so the -1 for an absent element doesn't cover them.
    Value,
    // The -1 keeps a missing element apart from one that holds 0. A tag without Kanal_Id gets -1,
    // while one whose element holds 7 gets 7. The binary copy stores the resulting number as it
    // stands, -1 included, and so has no absent case of its own.
    Ref,
    // A value that single precision can't hold exactly comes back changed from the file: 16777217
    // returns as 16777216, and 0.1 as about 0.1000000015. Compare such a member after a round trip
    // as a float, not as the double that was written. The binary copy stores the member at its own
    // full width and rounds nothing further.
    Single,
    // One element here stands for a whole structure, whereas the binary copy stores its
    // filtertype, refval1 and refval2 as three separate fields. A new member of the filter
    // therefore needs a place in the JSON text and also a line in tagFields, with FormatVersion
    // raised.
    Filter,
    // The binary copy keeps this list as a 4-byte count followed by 4 bytes for each id, so
    // {1,2,3} takes 4 + 3 * 4 = 16 bytes and an empty list just the 4 of its count. It's handled
    // beside alarmFields, not in it, and comes after currentState there, though it stands before
    // currentState in the list here.
    Ids
};

// pKanalDef_t
#define TV_CHANNEL_FIELDS(X)                                                                                 \
    X(Name, "Name", CData)                                                                                   \
    X(Id, "Id", Ref)                                                                                         \
    X(MediaType, "MediaType", Value)                                                                         \
    X(SocketType, "SocketType", Value)                                                                       \
    X(ProtokolType, "ProtokolType", Value)                                                                   \
    X(ServerIP, "ServerIP", CData)                                                                           \
    X(ServerPORT, "ServerPORT", Value)                                                                       \
    X(ListenPORT, "ListenPORT", Value)                                                                       \
    X(FilterIP, "FilterIP", Text)                                                                            \
    X(Comport, "Comport", Value)                                                                             \
    X(Baudrate, "Baudrate", Value)                                                                           \
    X(Databit, "Databit", Value)                                                                             \
    X(Stopbit, "Stopbit", Value)                                                                             \
    X(Paritybit, "Paritybit", Value)                                                                         \
    X(ResponseTimeout, "ResponseTimeout", Value)                                                             \
    X(ConnectionTimeout, "ConnectionTimeout", Value)                                                         \
    X(FrameTimeout, "FrameTimeout", Value)                                                                   \
    X(GroupID, "GroupID", Ref)                                                                               \
    X(Station, "Station", Text)                                                                              \
    X(Enabled, "Enabled", Value)                                                                             \
    X(DurnamicPath, "DurnamicPath", Text)                                                                    \
    X(Description, "Description", Text)

// pEtiketDef_t
#define TV_TAG_FIELDS(X)                                                                                     \
    X(Name, "Name", CData)                                                                                   \
    X(PollFrequency, "PollFrequency", Value)                                                                 \
    X(KanalName, "KanalName", Text)                                                                          \
    X(Kanal_Id, "Kanal_Id", Ref)                                                                             \
    X(DeviceAddress, "DeviceAddress", Text)                                                                  \
    X(VariableAddress, "VariableAddress", Text)                                                              \
    X(VariableSize, "VariableSize", Value)                                                                   \
    X(VariableType, "VariableType", Value)                                                                   \
    X(Id, "Id", Value)                                                                                       \
    X(Macro, "Macro", CData)                                                                                 \
    X(IsLogging, "IsLogging", Value)                                                                         \
    X(PriLevel, "PriLevel", Value)                                                                           \
    X(TagType, "TagType", Value)                                                                             \
    X(SchedulerIndex, "SchedulerIndex", Value)                                                               \
    X(LoggingFreq, "LoggingFreq", Value)                                                                     \
    X(LoggingMethod, "LoggingMethod", Value)                                                                 \
    X(ReadRight1, "ReadRight1", Value)                                                                       \
    X(ReadRight2, "ReadRight2", Value)                                                                       \
    X(WriteRight1, "WriteRight1", Value)                                                                     \
    X(WriteRight2, "WriteRight2", Value)                                                                     \
    X(Keywords, "Keywords", Text)                                                                            \
    X(Enabled, "Enabled", Value)                                                                             \
    X(Description, "Description", Text)                                                                      \
    X(UnitName, "UnitName", Text)                                                                            \
    X(Protocolobjecttype, "Protocolobjecttype", Value)                                                       \
    X(Option, "Option", Value)                                                                               \
    X(LogFilterOptions, "LogFilterOptions", Filter)                                                          \
    X(Equipment, "Equipment", Text)                                                                          \
    X(Measuredentity, "Measuredentity", Text)                                                                \
    X(Location, "Location", Text)

// pAlarmItem_t
#define TV_ALARM_FIELDS(X)                                                                                   \
    X(Id, "Id", Value)                                                                                       \
    X(alarm_name, "alarm_name", CData)                                                                       \
    X(alarm_desc, "alarm_desc", Text)                                                                        \
    X(alarm_class, "alarm_class", Text)                                                                      \
    X(enabled, "enabled", Value)                                                                             \
    X(ackrequired, "ackrequired", Value)                                                                     \
    X(islogging, "islogging", Value)                                                                         \
    X(tagID, "tagID", Value)                                                                                 \
    X(alarm_type, "alarm_type", Value)                                                                       \
    X(alarm_level, "alarm_level", Value)                                                                     \
    X(comp_type, "comp_type", Value)                                                                         \
    X(limitVal, "limitVal", Single)                                                                          \
    X(checkVal1, "checkVal1", Single)                                                                        \
    X(checkVal2, "checkVal2", Single)                                                                        \
    X(limit_tag_id, "limit_tag_id", Value)                                                                   \
    X(limit_tag2_id, "limit_tag2_id", Value)                                                                 \
    X(readRight1, "readRight1", Value)                                                                       \
    X(readRight2, "readRight2", Value)                                                                       \
    X(subscribers, "subscribers", Ids)                                                                       \
    X(currentState, "currentState", Value)
