/*
 * Describes one alarm as a plain value that can be copied, kept in a list and compared member by
 * member.
 */
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// One alarm definition; member names follow the definitions file's elements.
struct pAlarmItem_t
{
    // -1 marks an id that has not been set, here and in tagID; 0 is left free as an ordinary
    // value.
    int Id = -1;
    QString alarm_name;
    QString alarm_desc;
    QString alarm_class = QStringLiteral("General");
    qint8 enabled = 0;
    qint8 ackrequired = 1;
    qint8 islogging = 1;
    int tagID = -1;
    qint8 alarm_type = 0;
    qint8 alarm_level = 0;
    qint8 comp_type = 0;
    double limitVal = 0.0;
    double checkVal1 = 0.0;
    double checkVal2 = 0.0;
    int limit_tag_id = -1; // -1: no limit tag
    int limit_tag2_id = -1;
    qint64 readRight1 = 0;
    qint64 readRight2 = 0;
    QList<int> subscribers;
    int currentState = 0;

    friend bool operator==(const pAlarmItem_t &a, const pAlarmItem_t &b)
    {
        // NaN is unequal even to itself, so plain == would make an item with a NaN limit differ
        // from its own copy. Here two NaNs match, while NaN against 1.0 still differs.
        auto same = [](double x, double y) {
            return x == y || (x != x && y != y);
        };
        // Subscribers compare in order, so {1, 2} and {2, 1} differ. currentState counts too: one
        // definition in two states gives two unequal items.
        return a.Id == b.Id && a.alarm_name == b.alarm_name && a.alarm_desc == b.alarm_desc &&
               a.alarm_class == b.alarm_class && a.enabled == b.enabled && a.ackrequired == b.ackrequired &&
               a.islogging == b.islogging && a.tagID == b.tagID && a.alarm_type == b.alarm_type &&
               a.alarm_level == b.alarm_level && a.comp_type == b.comp_type && same(a.limitVal, b.limitVal) &&
               same(a.checkVal1, b.checkVal1) && same(a.checkVal2, b.checkVal2) &&
               a.limit_tag_id == b.limit_tag_id && a.limit_tag2_id == b.limit_tag2_id &&
               a.readRight1 == b.readRight1 && a.readRight2 == b.readRight2 &&
               a.subscribers == b.subscribers && a.currentState == b.currentState;
    }
    friend bool operator!=(const pAlarmItem_t &a, const pAlarmItem_t &b) { return !(a == b); }
};
