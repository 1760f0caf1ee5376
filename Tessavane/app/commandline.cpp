/*
 * Turns the argument list into a CommandLine in one pass, and reads a password line from a device.
 * parse() shares isLogFile() with main(), which asks for the debug flag alone before the window
 * exists. stdinPassword is only a flag: the caller then reads the password through
 * readPasswordFromStdin().
 */
#include "commandline.h"

#include <QFile>
#include <QIODevice>

namespace {

// Empty text and numbers beyond the range of int also give 0.
int decimalOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine cl;
    cl.autologin = arguments.size() >= 5;
    cl.debug = isLogFile(arguments);
    if (arguments.size() <= 1)
        return cl;
    // A repeated option overwrites the earlier value, so the last one wins.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // Takes no value, so it is tested before the check for a last argument and counts there
        // too.
        if (arg == QLatin1String("-stdinpassword")) {
            cl.stdinPassword = true;
            continue;
        }
        // An option that is the last argument has no value and is ignored.
        if (i + 1 >= arguments.size())
            continue;
        const QString &value = arguments.at(i + 1);
        if (arg == QLatin1String("-user")) {
            cl.hasUser = true;
            cl.user = value;
        } else if (arg == QLatin1String("-password")) {
            cl.hasPassword = true;
            cl.password = value;
        } else if (arg == QLatin1String("-server")) {
            cl.hasServer = true;
            cl.server = value;
        } else if (arg == QLatin1String("-port")) {
            cl.hasPort = true;
            cl.port = decimalOrZero(value);
        } else if (arg == QLatin1String("-pageid")) {
            cl.pageId = decimalOrZero(value);
        }
    }
    return cl;
}

bool CommandLine::isLogFile(const QStringList &arguments)
{
    return arguments.size() > 1 && arguments.contains(QStringLiteral("-debug"));
}

QString CommandLine::readPasswordLine(QIODevice *device)
{
    QByteArray line = device->readLine();
    // The newline goes first, which uncovers the carriage return of a CRLF ending; spaces stay
    // part of the password.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QString CommandLine::readPasswordFromStdin()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return QString();
    return readPasswordLine(&in);
}
