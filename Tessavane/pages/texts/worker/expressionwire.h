#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QtEndian>

// What the client and the expression worker (tessavane-expressions) say to
// each other over the worker's standard input and output: frames of a 32-bit
// little-endian length and a data stream. The client sends the expressions of
// one text, with those the worker must pass over (they ended a worker
// before); the worker answers each in order with its value, then with the end
// of the text: all at once, or each as soon as it has it when the client asks
// so (to learn which expression ends a worker). Its first frame, once its
// engine is ready, is such an end.
namespace ExpressionWire {

// One expression of a text: its source, and the tag values it reads as operands.
struct Input
{
    QString source;
    QList<double> operands;
};

// Its value, or NaN and why.
struct Output
{
    double value = 0;
    QString error;
};

// Far above what a page text holds; a longer frame is taken as broken.
constexpr quint32 MaxFrameBytes = 64u * 1024 * 1024;

// An expression's bounds besides its time limit: how long past it the worker
// waits for an interrupted one to stop, and how much memory it may take.
constexpr int GraceMs = 100;
constexpr int MemoryLimitMiB = 64;

// How the worker ends when it stops an evaluation it cannot interrupt.
enum Exit
{
    ExitTimeLimit = 70,   // the evaluation ran past its time even after being interrupted
    ExitMemoryLimit = 71, // the evaluation took more memory than it may
    ExitBroken = 72,      // a frame it could not read
};

inline QByteArray frame(const QByteArray &payload)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(payload.size()), out.data());
    return out + payload;
}

// The payload of the whole frame at the start of buffer (removed from it);
// false while the frame is not complete. broken is set for an impossible length.
inline bool takeFrame(QByteArray &buffer, QByteArray *payload, bool *broken)
{
    *broken = false;
    if (buffer.size() < 4)
        return false;
    const quint32 length = qFromLittleEndian<quint32>(buffer.constData());
    if (length > MaxFrameBytes) {
        *broken = true;
        return false;
    }
    if (quint32(buffer.size()) - 4 < length)
        return false;
    *payload = buffer.mid(4, int(length));
    buffer.remove(0, int(length) + 4);
    return true;
}

inline QByteArray request(const QList<Input> &inputs, int timeLimitMs, const QList<int> &passedOver = {},
                          bool eachAtOnce = false)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << qint32(timeLimitMs) << passedOver << eachAtOnce << qint32(inputs.size());
    for (const Input &input : inputs)
        out << input.source << input.operands;
    return frame(payload);
}

inline bool readRequest(const QByteArray &payload, QList<Input> *inputs, int *timeLimitMs,
                        QList<int> *passedOver, bool *eachAtOnce)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_5_15);
    qint32 limit = 0;
    qint32 count = 0;
    in >> limit >> *passedOver >> *eachAtOnce >> count;
    if (in.status() != QDataStream::Ok || limit <= 0 || count < 0 || count > int(MaxFrameBytes / 8))
        return false;
    for (qint32 i = 0; i < count; ++i) {
        Input input;
        in >> input.source >> input.operands;
        if (in.status() != QDataStream::Ok)
            return false;
        inputs->append(input);
    }
    *timeLimitMs = limit;
    return true;
}

// One expression's value.
inline QByteArray answer(const Output &output)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << false << output.value << output.error;
    return frame(payload);
}

// The end of a text; ending: the worker ends after it (it keeps too much memory).
inline QByteArray textDone(bool ending = false)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << true << ending;
    return frame(payload);
}

// An answer frame: an expression's value (done false) or the end of the text.
inline bool readAnswer(const QByteArray &payload, bool *done, Output *output, bool *ending)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_5_15);
    in >> *done;
    if (*done)
        in >> *ending;
    else
        in >> output->value >> output->error;
    return in.status() == QDataStream::Ok;
}

} // namespace ExpressionWire
