#pragma once

// Kind of a file transfer; sent as int32, so any int is a valid value here.
// 2 has no name; the client ignores it like every other value not listed.
enum FileResponseType : int
{
    TrendDataResponse = 0,
    ProjectDataResponse = 1,
    FileDataResponse = 3,
    ComxDataResponse = 4,
};
