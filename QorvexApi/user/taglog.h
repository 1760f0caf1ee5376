#pragma once

#include <QList>
#include <QMetaType>
#include <QtGlobal>

// One logged sample of a tag.
struct TagLog
{
    int logId = 0; // carried by trend data, not used by the client
    int tagId = 0;
    double value = 0.0;
    qint64 time = 0; // ms since 1970 (UTC)
    qint64 reserved1 = 0;
    qint64 reserved2 = 0;

    friend bool operator==(const TagLog &a, const TagLog &b)
    {
        return a.logId == b.logId && a.tagId == b.tagId &&
               (a.value == b.value || (a.value != a.value && b.value != b.value)) && a.time == b.time &&
               a.reserved1 == b.reserved1 && a.reserved2 == b.reserved2;
    }
    friend bool operator!=(const TagLog &a, const TagLog &b) { return !(a == b); }
};

Q_DECLARE_METATYPE(TagLog)
