#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// What the program's command line asks for. Every argument, the program name
// included, is compared exactly with the option names; an option's value is
// the argument after it, which is itself compared again, so a value that
// equals an option name also acts as that option.
struct CommandLine
{
    // Auto-login mode: five or more arguments, the program name included.
    bool autologin = false;
    bool debug = false;
    bool stdinPassword = false;

    bool hasUser = false;
    bool hasPassword = false;
    bool hasServer = false;
    bool hasPort = false;
    QString user;
    QString password;
    QString server;
    int port = 0;    // a value that is not a decimal number gives 0
    int pageId = -1; // -1: none given

    static CommandLine parse(const QStringList &arguments);
    // True when more than one argument is given and one of them is "-debug".
    static bool isLogFile(const QStringList &arguments);
    // One line from the device, without its line end; empty at its end.
    static QString readPasswordLine(QIODevice *device);
    // The same from the process's standard input.
    static QString readPasswordFromStdin();
};
