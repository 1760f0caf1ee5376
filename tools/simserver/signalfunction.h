#ifndef SIMSERVER_SIGNALFUNCTION_H
#define SIMSERVER_SIGNALFUNCTION_H

#include <QJsonObject>
#include <QString>

namespace simserver {

// A deterministic function of time that drives one simulated tag, so that its value and
// its history can be computed for any moment. Time is in milliseconds since 1970.
//   sine:     offset + amplitude * sin(2 pi (t / period + phase))
//   ramp:     offset + amplitude * (fraction of the current period), a saw tooth
//   square:   offset + amplitude during the first `duty` share of each period, else offset
//   counter:  offset + step * (whole periods since 1970), modulo `modulo` when it is > 0
//   constant: offset
class SignalFunction
{
public:
    enum Kind
    {
        Constant,
        Sine,
        Ramp,
        Square,
        Counter
    };

    SignalFunction() = default;
    static SignalFunction constant(double value);

    // Reads {"kind": "...", "offset": .., "amplitude": .., "period": seconds, "phase": ..,
    // "duty": .., "step": .., "modulo": ..}. Unknown kinds and non-positive periods are
    // refused with a message in *error.
    static bool fromJson(const QJsonObject &json, SignalFunction *out, QString *error);
    QJsonObject toJson() const;

    double valueAt(qint64 timeMs) const;

    Kind kind = Constant;
    double offset = 0.0;
    double amplitude = 1.0;
    double periodSeconds = 60.0;
    double phase = 0.0;
    double duty = 0.5;
    double step = 1.0;
    double modulo = 0.0;
};

} // namespace simserver

#endif // SIMSERVER_SIGNALFUNCTION_H
