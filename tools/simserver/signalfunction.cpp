/*
 * Reads a signal from JSON, writes it back and computes its value from the time alone. Since no
 * state passes from one valueAt() call to the next, moments can be asked for in any order. Periods
 * are counted from 1970, so signals with equal periods run in step. fromJson() is where the period
 * is checked; valueAt() divides by it without a check of its own.
 */
#include "signalfunction.h"

#include <cmath>

namespace simserver {

namespace {

struct KindName
{
    SignalFunction::Kind kind;
    const char *name;
};

// Used for reading and for writing, so a new kind needs a row here besides its cases in toJson()
// and valueAt().
constexpr KindName kKindNames[] = {
    {SignalFunction::Constant, "constant"}, {SignalFunction::Sine, "sine"},
    {SignalFunction::Ramp, "ramp"},         {SignalFunction::Square, "square"},
    {SignalFunction::Counter, "counter"},
};

// Position within the current period, in [0, 1); exact for whole milliseconds.
double periodFraction(qint64 timeMs, double periodSeconds)
{
    const double periodMs = periodSeconds * 1000.0;
    const double f = std::fmod(double(timeMs), periodMs) / periodMs;
    // fmod() keeps the sign of the time, so moments before 1970 come out negative: 15 seconds
    // before it, with a period of 60, gives -0.25, which becomes 0.75.
    return f < 0 ? f + 1.0 : f;
}

} // namespace

SignalFunction SignalFunction::constant(double value)
{
    SignalFunction f;
    f.offset = value;
    return f;
}

bool SignalFunction::fromJson(const QJsonObject &json, SignalFunction *out, QString *error)
{
    SignalFunction f;
    const QString kindName = json.value(QStringLiteral("kind")).toString(QStringLiteral("constant"));
    bool known = false;
    for (const KindName &k : kKindNames) {
        if (kindName == QLatin1String(k.name)) {
            f.kind = k.kind;
            known = true;
        }
    }
    if (!known) {
        *error = QStringLiteral("unknown signal kind \"%1\"").arg(kindName);
        return false;
    }
    // A key that is missing or no number keeps the default from the class, so {"kind": "ramp"}
    // alone rises from 0 towards 1 every 60 seconds.
    f.offset = json.value(QStringLiteral("offset")).toDouble(f.offset);
    f.amplitude = json.value(QStringLiteral("amplitude")).toDouble(f.amplitude);
    f.periodSeconds = json.value(QStringLiteral("period")).toDouble(f.periodSeconds);
    f.phase = json.value(QStringLiteral("phase")).toDouble(f.phase);
    f.duty = json.value(QStringLiteral("duty")).toDouble(f.duty);
    f.step = json.value(QStringLiteral("step")).toDouble(f.step);
    f.modulo = json.value(QStringLiteral("modulo")).toDouble(f.modulo);
    // The negated comparison also catches NaN, which a plain "<= 0" would let by. The check holds
    // for constants too, although they do not use the period.
    if (!(f.periodSeconds > 0.0) || !std::isfinite(f.periodSeconds)) {
        *error = QStringLiteral("period must be a positive number of seconds");
        return false;
    }
    *out = f;
    return true;
}

QJsonObject SignalFunction::toJson() const
{
    QJsonObject json;
    for (const KindName &k : kKindNames) {
        if (k.kind == kind) {
            json.insert(QStringLiteral("kind"), QLatin1String(k.name));
        }
    }
    json.insert(QStringLiteral("offset"), offset);
    // Writes just the parameters the kind uses; others that were set differ after a round trip, as
    // they come back as defaults.
    switch (kind) {
    case Constant:
        break;
    case Sine:
        json.insert(QStringLiteral("amplitude"), amplitude);
        json.insert(QStringLiteral("period"), periodSeconds);
        json.insert(QStringLiteral("phase"), phase);
        break;
    case Ramp:
        json.insert(QStringLiteral("amplitude"), amplitude);
        json.insert(QStringLiteral("period"), periodSeconds);
        break;
    case Square:
        json.insert(QStringLiteral("amplitude"), amplitude);
        json.insert(QStringLiteral("period"), periodSeconds);
        json.insert(QStringLiteral("duty"), duty);
        break;
    case Counter:
        json.insert(QStringLiteral("period"), periodSeconds);
        json.insert(QStringLiteral("step"), step);
        json.insert(QStringLiteral("modulo"), modulo);
        break;
    }
    return json;
}

double SignalFunction::valueAt(qint64 timeMs) const
{
    switch (kind) {
    case Constant:
        return offset;
    case Sine:
        // The phase is a share of the period, not an angle: 0.25 starts the period at the crest.
        return offset + amplitude * std::sin(2.0 * M_PI * (periodFraction(timeMs, periodSeconds) + phase));
    case Ramp:
        return offset + amplitude * periodFraction(timeMs, periodSeconds);
    case Square:
        // With a period of 60 and a duty of 0.25, the first 15 seconds are high.
        return periodFraction(timeMs, periodSeconds) < duty ? offset + amplitude : offset;
    case Counter: {
        // The step is applied before the modulo and the offset after it. At 150 seconds with
        // period 60, step 5 and modulo 8, two whole periods give 10, which wraps to 2, and the
        // offset is added to that.
        double count = std::floor(double(timeMs) / (periodSeconds * 1000.0)) * step;
        if (modulo > 0) {
            count = std::fmod(count, modulo);
        }
        return offset + count;
    }
    }
    return offset;
}

} // namespace simserver
