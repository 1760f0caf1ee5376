#pragma once

#include <QtGlobal>

class ScadaPageData;
class ScadaObject;

// What a queued file request is for.
enum CmdRequestType
{
    CMD_TAB_ICON = 0,
    CMD_COMPONENT_PACKAGE = 1,
    CMD_TAB_PAGE_FILE = 2,
    CMD_DIALOG_PAGE_FILE = 3,
    CMD_BACKGROUND_IMAGE = 4,
};

// One waiting file request of the page store or the page engine. Allocated
// and owned by the requester; the protocol client keeps only the pointer.
struct CommandQueueItem
{
    qint64 transactionNo = 0;
    CmdRequestType type = CMD_TAB_ICON;
    ScadaPageData *page = nullptr;
    int tabIndex = -1;
    ScadaObject *object = nullptr;
};
