/*
 * Checks how SettingValue turns the contents of a settings file into typed values. Most tests are
 * tables of raw lines: IniFixture writes a line under [g], the test registers the warnings it
 * expects, and the value read under key k is compared. A single value of the wrong form or out of
 * range gives the caller's fallback and a warning, while the integer list drops its bad entries
 * one by one. The last test stores Qt types through QSettings instead.
 */
#include "projectfiles/settingvalue.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A settings file with one line under [g], as an operator or another program left it.
class IniFixture
{
public:
    // The inner block closes the file, and so writes it out, before QSettings reads the same path.
    explicit IniFixture(const QByteArray &line)
    {
        const QString path = m_dir.filePath(QStringLiteral("s.ini"));
        {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("[g]\n" + line + "\n");
        }
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        // With the group open, tests ask for plain k, while the warnings name the full key g/k.
        m_settings->beginGroup(QStringLiteral("g"));
    }
    // The reference is valid only as long as the fixture lives, so tests keep the fixture in a
    // local variable.
    const QSettings &settings() const { return *m_settings; }

private:
    // Declared before the settings and so destroyed after them: QSettings is gone before its
    // folder is deleted.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace

class TestSettingValue : public QObject
{
    Q_OBJECT
private slots:
    void integer_data();
    void integer();
    void number_data();
    void number();
    void flag_data();
    void flag();
    void textsAndLists_data();
    void textsAndLists();
    void pointAndBytesWithStoredTypes();
};

void TestSettingValue::integer_data()
{
    // The test reads with fallback 3344 and the range 1 to 65535, both ends included. A missing
    // key takes the fallback silently, but a key with nothing after the equals sign is a bad value
    // and warns. QSettings splits "1, 2" into a list, which is no single number.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("warns");
    QTest::newRow("missing") << QByteArray("other=1") << 3344 << false;
    QTest::newRow("plain") << QByteArray("k=4810") << 4810 << false;
    QTest::newRow("spaces") << QByteArray("k= 4810 ") << 4810 << false;
    QTest::newRow("lowest") << QByteArray("k=1") << 1 << false;
    QTest::newRow("highest") << QByteArray("k=65535") << 65535 << false;
    QTest::newRow("empty") << QByteArray("k=") << 3344 << true;
    QTest::newRow("word") << QByteArray("k=abc") << 3344 << true;
    QTest::newRow("fraction") << QByteArray("k=12.5") << 3344 << true;
    QTest::newRow("zero below range") << QByteArray("k=0") << 3344 << true;
    QTest::newRow("negative") << QByteArray("k=-1") << 3344 << true;
    QTest::newRow("above range") << QByteArray("k=70000") << 3344 << true;
    QTest::newRow("beyond 64 bits") << QByteArray("k=99999999999999999999999") << 3344 << true;
    QTest::newRow("list") << QByteArray("k=1, 2") << 3344 << true;
}

void TestSettingValue::integer()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);
    QFETCH(bool, warns);
    IniFixture ini(line);
    // Has to be registered before the read, and the test fails if no such warning comes. The
    // pattern also ties down the key, the file and the fallback named in the message.
    if (warns)
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Setting g/k in .*s\\.ini is .*using 3344$")));
    QCOMPARE(SettingValue::integer(ini.settings(), QStringLiteral("k"), 3344, 1, 65535), expected);
}

void TestSettingValue::number_data()
{
    // Fallback 1 and range 0.001 to 1000, so 0 is too small and 1e300, though finite, too large.
    // NaN needs care in a range check, as it compares false with both bounds. The quotes around
    // 1,5 stop QSettings from splitting it into a list.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("warns");
    QTest::newRow("plain") << QByteArray("k=1.5") << 1.5 << false;
    QTest::newRow("whole") << QByteArray("k=2") << 2.0 << false;
    QTest::newRow("zero") << QByteArray("k=0") << 1.0 << true;
    QTest::newRow("nan") << QByteArray("k=nan") << 1.0 << true;
    QTest::newRow("infinite") << QByteArray("k=inf") << 1.0 << true;
    QTest::newRow("huge") << QByteArray("k=1e300") << 1.0 << true;
    QTest::newRow("comma decimal") << QByteArray("k=\"1,5\"") << 1.0 << true;
}

void TestSettingValue::number()
{
    QFETCH(QByteArray, line);
    QFETCH(double, expected);
    QFETCH(bool, warns);
    IniFixture ini(line);
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Setting g/k .*using 1$")));
    QCOMPARE(SettingValue::number(ini.settings(), QStringLiteral("k"), 1.0, 0.001, 1000.0), expected);
}

void TestSettingValue::flag_data()
{
    // The fallback is false, so a refused word and a real false give the same result. The expected
    // warning is what marks the refused ones.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("warns");
    QTest::newRow("true") << QByteArray("k=true") << true << false;
    QTest::newRow("False") << QByteArray("k=False") << false << false;
    QTest::newRow("0") << QByteArray("k=0") << false << false;
    QTest::newRow("1") << QByteArray("k=1") << true << false;
    // Qt would read any other word as true.
    QTest::newRow("word") << QByteArray("k=nein") << false << true;
    QTest::newRow("empty") << QByteArray("k=") << false << true;
    QTest::newRow("number") << QByteArray("k=2") << false << true;
}

void TestSettingValue::flag()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, expected);
    QFETCH(bool, warns);
    IniFixture ini(line);
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Setting g/k .*using false$")));
    QCOMPARE(SettingValue::flag(ini.settings(), QStringLiteral("k"), false), expected);
}

void TestSettingValue::textsAndLists_data()
{
    // The warnings column adds up three reads of the same line. For "1, x, 99999, 4", text() warns
    // once because it is a list, texts() takes it whole, and integers() warns for x and for 99999,
    // which is above 1000: three in all.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("integers");
    QTest::addColumn<int>("warnings");
    QTest::newRow("one") << QByteArray("k=7") << "7" << QStringList{"7"} << QList<int>{7} << 0;
    QTest::newRow("list") << QByteArray("k=1, 2, 3") << "fallback" << QStringList{"1", "2", "3"}
                          << QList<int>{1, 2, 3} << 1;
    QTest::newRow("list with junk") << QByteArray("k=1, x, 99999, 4") << "fallback"
                                    << QStringList{"1", "x", "99999", "4"} << QList<int>{1, 4} << 3;
    // The c is written as an escape too, because it is a hex digit and would otherwise be read as
    // part of the \x131 before it.
    QTest::newRow("non-ASCII text") << QByteArray("k=\"Kullan\\x131\\x63\\x131\"")
                                    << QString::fromUtf8("Kullanıcı")
                                    << QStringList{QString::fromUtf8("Kullanıcı")} << QList<int>{} << 1;
}

void TestSettingValue::textsAndLists()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, text);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, integers);
    QFETCH(int, warnings);
    IniFixture ini(line);
    // Each registration covers a single message, so it is repeated once per expected warning.
    for (int i = 0; i < warnings; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Setting g/k ")));
    QCOMPARE(SettingValue::text(ini.settings(), QStringLiteral("k"), QStringLiteral("fallback")), text);
    QCOMPARE(SettingValue::texts(ini.settings(), QStringLiteral("k")), texts);
    QCOMPARE(SettingValue::integers(ini.settings(), QStringLiteral("k"), 0, 1000), integers);
}

void TestSettingValue::pointAndBytesWithStoredTypes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    {
        // Destroying this object at the end of the block saves the values before the second one
        // opens the file.
        QSettings s(path, QSettings::IniFormat);
        s.setValue(QStringLiteral("good"), QPointF(12.5, -3));
        s.setValue(QStringLiteral("far"), QPointF(1e300, 0));
        s.setValue(QStringLiteral("geometry"), QByteArray("\x01\x02\xff", 3));
        s.setValue(QStringLiteral("word"), QStringLiteral("abc"));
    }
    const QSettings s(path, QSettings::IniFormat);
    QCOMPARE(SettingValue::point(s, QStringLiteral("good"), QPointF(), 1e6), QPointF(12.5, -3));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Setting far ")));
    // The last argument limits the coordinates to 1e6, which 1e300 exceeds. No group is open here,
    // so the warnings name the bare key.
    QCOMPARE(SettingValue::point(s, QStringLiteral("far"), QPointF(), 1e6), QPointF());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Setting word ")));
    QCOMPARE(SettingValue::point(s, QStringLiteral("word"), QPointF(1, 1), 1e6), QPointF(1, 1));
    QCOMPARE(SettingValue::bytes(s, QStringLiteral("geometry")), QByteArray("\x01\x02\xff", 3));
    // A stored point is neither bytes nor an integer. bytes() takes no fallback and gives an empty
    // array, while integer() gives the 5 it was passed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Setting good ")));
    QCOMPARE(SettingValue::bytes(s, QStringLiteral("good")), QByteArray());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Setting good ")));
    QCOMPARE(SettingValue::integer(s, QStringLiteral("good"), 5, 0, 10), 5);
}

QTEST_GUILESS_MAIN(TestSettingValue)
#include "tst_settingvalue.moc"
