#pragma once

#include "core/comm.h"

#include <QString>

// What the operator is told of a write from a page that was not sent: the
// reason the client held it back (every result but Comm::WriteSent).
QString writeNotSentText(Comm::WriteResult result);
