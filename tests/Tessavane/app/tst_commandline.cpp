/*
 * Checks how a client's argument list becomes start options, and how a password is read from an
 * input device. Each test slot runs once per row of its _data slot and compares results with that
 * row's columns, so no window, server or real standard input is involved.
 */
#include "app/commandline.h"

#include <QBuffer>
#include <QtTest>

class TstCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void isLogFile_data();
    void isLogFile();
    void passwordLine_data();
    void passwordLine();
};

void TstCommandLine::parse_data()
{
    // Rows must stream their values in this column order and with these types; QtTest turns plain
    // literals into QString, so those fit the text columns.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("autologin");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("pageId");
    QTest::addColumn<bool>("stdinPassword");

    // The values expected when an option is absent: empty texts, port 0, page -1.
    QTest::newRow("no arguments") << QStringList{"prog"} << false << ""
                                  << "" << 0 << -1 << false;
    // The address keeps its ":4000" and port stays 0: only -port fills the port.
    QTest::newRow("three arguments only preset")
        << QStringList{"prog", "-server", "plant:4000"} << false << ""
        << "plant:4000" << 0 << -1 << false;
    // The program name counts: five entries log in, while the rows with three or four do not.
    QTest::newRow("five arguments log in")
        << QStringList{"prog", "-user", "op", "-server", "plant"} << true << "op"
        << "plant" << 0 << -1 << false;
    QTest::newRow("option as last argument ignored")
        << QStringList{"prog", "-server", "plant", "-user"} << false << ""
        << "plant" << 0 << -1 << false;
    // The unreadable port does not stop the parsing, so -pageid after it still gives 12, and five
    // entries still log in.
    QTest::newRow("port not a number gives 0")
        << QStringList{"prog", "-port", "x12", "-pageid", "12"} << true << ""
        << "" << 0 << 12 << false;
    QTest::newRow("last occurrence wins") << QStringList{"prog", "-user", "a", "-user", "b"} << true << "b"
                                          << "" << 0 << -1 << false;
    // A value that is an option name acts as that option too.
    QTest::newRow("value that is an option")
        << QStringList{"prog", "-user", "-server", "plant"} << false << "-server"
        << "plant" << 0 << -1 << false;
    QTest::newRow("detached instance")
        << QStringList{"prog", "-user", "op", "-server", "plant:3344", "-stdinpassword", "-pageid", "7"}
        << true << "op"
        << "plant:3344" << 0 << 7 << true;
}

void TstCommandLine::parse()
{
    QFETCH(QStringList, args);
    const CommandLine cl = CommandLine::parse(args);
    QTEST(cl.autologin, "autologin");
    QTEST(cl.user, "user");
    QTEST(cl.server, "server");
    QTEST(cl.port, "port");
    QTEST(cl.pageId, "pageId");
    QTEST(cl.stdinPassword, "stdinPassword");
}

void TstCommandLine::isLogFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("debug");
    QTest::newRow("none") << QStringList{"prog"} << false;
    QTest::newRow("alone") << QStringList{"prog", "-debug"} << true;
    QTest::newRow("as a value") << QStringList{"prog", "-user", "-debug"} << true;
    // The first entry is skipped as the program name, even when it reads like the option.
    QTest::newRow("program name only") << QStringList{"-debug"} << false;
}

void TstCommandLine::isLogFile()
{
    QFETCH(QStringList, args);
    QTEST(CommandLine::isLogFile(args), "debug");
    // Both ways of finding -debug must agree on each row.
    QTEST(CommandLine::parse(args).debug, "debug");
}

void TstCommandLine::passwordLine_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("password");
    // Reading stops at the first line end; what follows is not part of the password.
    QTest::newRow("one line") << QByteArray("s3cret\nnext line\n") << "s3cret";
    QTest::newRow("no line end") << QByteArray("s3cret") << "s3cret";
    QTest::newRow("carriage return") << QByteArray("s3cret\r\n") << "s3cret";
    QTest::newRow("closed input") << QByteArray() << "";
    // The hex escape ends at "i", which is no hex digit; a letter from a to f there would be taken
    // into it.
    QTest::newRow("utf-8") << QByteArray("\xc5\x9fifre\n") << QString::fromUtf8("\xc5\x9fifre");
}

void TstCommandLine::passwordLine()
{
    QFETCH(QByteArray, input);
    // QBuffer works on the array itself, so input has to outlive it.
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    QTEST(CommandLine::readPasswordLine(&buffer), "password");
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_commandline.moc"
