#pragma once

#include "QorvexApi/user/alarmlog.h"
#include "QorvexApi/user/palarmitem.h"
#include "projectfiles/tagdatabase/petiketdef.h"
#include "projectfiles/tagdatabase/pkanaldef.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <deque>
#include <utility>

// The records of the loaded project, each held once. The tag database's item
// models present them by record number; the deques keep every record in
// place as more are added, so numbers and references stay valid until the
// owning list is cleared. Texts that many tags repeat (channel names,
// addresses, units, plant fields) share one string.
struct TagRecordStore
{
    std::deque<pKanalDef_t> channels;
    std::deque<pEtiketDef_t> tags;
    std::deque<pAlarmItem_t> alarms;
    QVector<QString> classes;
    std::deque<AlarmLog> alarmLogs;
    // The alarms of the user, kept apart: clearing the project leaves them.
    std::deque<pAlarmItem_t> userAlarms;
    QVector<QString> userClasses;
    std::deque<QStringList> userAlarmCopies; // rows copied as texts from the alarm-class model

    // Makes the repeated texts of a tag (all but its channel name) share the
    // strings of earlier tags.
    void shareTexts(pEtiketDef_t &tag);
    // Makes text the pool's string equal to it; an empty text becomes null.
    void share(QString &text)
    {
        if (!text.isNull())
            sharePresent(text);
    }
    // Moves the project's records and shared texts out, the user's alarms
    // left in place.
    TagRecordStore takeProjectRecords()
    {
        TagRecordStore taken;
        taken.channels = std::exchange(channels, {});
        taken.tags = std::exchange(tags, {});
        taken.alarms = std::exchange(alarms, {});
        taken.classes = std::exchange(classes, {});
        taken.alarmLogs = std::exchange(alarmLogs, {});
        taken.m_texts = std::exchange(m_texts, {});
        return taken;
    }

private:
    void sharePresent(QString &text);

    QSet<QString> m_texts;
};
