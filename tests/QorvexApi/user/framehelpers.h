#pragma once

#include "QorvexApi/message/message.h"
#include "QorvexApi/user/wirefields.h"

#include <QByteArray>
#include <QtEndian>

#include <type_traits>

// Frames as the parser hands them over, and the parameter part of a frame.
namespace framehelpers {

using vorn::ruvo::msg::Message;

template <class M>
QByteArray frameOf(M &message)
{
    return QByteArray(message.getBuffer(), message.getBufferSize());
}

inline QByteArray paramsOf(const QByteArray &frame)
{
    return frame.mid(Message::ParameterOffset, frame.size() - Message::SizeOfAllFrame);
}

template <class M>
QByteArray paramsOf(M &message)
{
    return paramsOf(frameOf(message));
}

// A received frame as the connection hands it to its listener.
inline Message received(const QByteArray &frame)
{
    Message m;
    m.setBuffer(frame.constData(), frame.size());
    return m;
}

// A well-formed frame of the given id around arbitrary parameter bytes.
inline QByteArray frameWith(int msgId, const QByteArray &params)
{
    QByteArray f(Message::ParameterOffset, '\0');
    f[0] = char(Message::StartOfMessageCell);
    qToLittleEndian<qint32>(Message::SizeOfMsgDataFrame + params.size(), f.data() + 1);
    qToLittleEndian<qint16>(qint16(msgId), f.data() + 5);
    qToLittleEndian<qint16>(7, f.data() + 7);              // sender
    qToLittleEndian<qint16>(0, f.data() + 9);              // receiver
    qToLittleEndian<qint32>(3, f.data() + 11);             // node
    qToLittleEndian<qint64>(1700000000000, f.data() + 15); // time
    qToLittleEndian<qint64>(42, f.data() + 23);            // transaction
    f += params;
    f += char(Message::EndOfMessageCell);
    return f;
}

template <class M>
M decode(const QByteArray &params)
{
    return M(received(frameWith(M::MessageId, params)));
}

// Little-endian pieces for building parameter bytes in tests.
template <class T>
QByteArray le(T v)
{
    QByteArray b(int(sizeof(T)), '\0');
    qToLittleEndian<T>(v, b.data());
    return b;
}

inline QByteArray wireString(const QByteArray &utf8)
{
    return le<qint16>(qint16(utf8.size())) + utf8;
}

} // namespace framehelpers
