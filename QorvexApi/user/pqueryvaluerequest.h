#pragma once

#include <QtGlobal>

// The database-query value request of a page text, passed by value.
// Only the first four members travel; the rest stay zero.
struct pQueryValueRequest_t
{
    quint8 reportType = 0;
    quint8 reportUnit = 0;
    qint32 timeFactor = 0;
    qint32 reportTag = 0; // tag id
    qint32 reserved[5] = {};

    friend bool operator==(const pQueryValueRequest_t &a, const pQueryValueRequest_t &b)
    {
        return a.reportType == b.reportType && a.reportUnit == b.reportUnit && a.timeFactor == b.timeFactor &&
               a.reportTag == b.reportTag;
    }
    friend bool operator!=(const pQueryValueRequest_t &a, const pQueryValueRequest_t &b) { return !(a == b); }
};
