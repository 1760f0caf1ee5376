#pragma once

// The message ids and JSON sub-ids of the server's protocol that the protocol client
// handles. Every id it reads from the server is listed in Received, every JSON sub-id
// in ReceivedJson: the dispatch fuzz target feeds hostile frames of each, and
// scripts/check-fuzz-targets.sh fails when the dispatch handles one not listed.
namespace ClientMessageIds {

enum MessageId
{
    ClockUpdateId = 2,
    ConnectionAcceptedId = 4,
    TagStateId = 15,
    UserAuthAcceptId = 18,
    ActiveAlarmsId = 20,
    DataWriteAckId = 22,
    ReportResponseId = 31,
    FileTransferId = 34,
    DbqTextResponseId = 36,
    JsonDataId = 100,
};

enum JsonSubId
{
    SaveReportQuery = 101,
    GetReportQueries = 102,
    ReportQueries = 103,
    RemoveReportQuery = 104,
    InformationMessage = 105,
};

constexpr int Received[] = {
    ClockUpdateId,  ConnectionAcceptedId, TagStateId,     UserAuthAcceptId,  ActiveAlarmsId,
    DataWriteAckId, ReportResponseId,     FileTransferId, DbqTextResponseId, JsonDataId};
constexpr int ReceivedJson[] = {ReportQueries, InformationMessage};

} // namespace ClientMessageIds
