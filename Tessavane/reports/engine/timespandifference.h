#pragma once

#include <QtGlobal>

// How far a comparison plot looks back; all zero means no shift.
struct TimespanDifference
{
    qint32 minutes = 0;
    qint32 hours = 0;
    qint32 days = 0;
    qint32 weeks = 0;
    qint32 months = 0;
    qint32 years = 0;

    bool isZero() const { return !minutes && !hours && !days && !weeks && !months && !years; }
};
