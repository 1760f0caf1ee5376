/*
 * Checks a file logger end to end: settings go into an INI file, a logger is built from them,
 * messages are logged, and the text that reached the disk is compared. Each test or data row gets
 * a new temporary directory holding both the INI file and the log, so nothing carries over between
 * rows. Tests that compare written lines destroy the logger before reading, because that closes
 * and flushes the file. Rotation is the exception: it needs the logger alive while the event loop
 * runs its flush timer. The test that installs the Qt message handler also relies on destruction
 * to give the old handler back.
 */
#include "core/filelogger.h"
#include "core/logmessage.h"

#include <QtTest>

// Logging settings in a temporary INI file; the logger is driven directly.
class TstLogger : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void formatting_data();
    void formatting();
    void bufferFlushesLastMessagesOnImportantOne();
    void libpngDroppedOnlyWithoutBuffer_data();
    void libpngDroppedOnlyWithoutBuffer();
    void rotation_data();
    void rotation();
    void emptyFileNameWritesNoFile();
    // Before the test that installs the logger as Qt's message handler.
    void wrongSettingsGiveDefaults_data();
    void wrongSettingsGiveDefaults();
    void handlerRoutesQtMessages();
    void defaultsOnlyWithoutFileName_data();
    void defaultsOnlyWithoutFileName();

private:
    std::unique_ptr<FileLogger> makeLogger(const QVariantMap &values);
    QString logPath() const { return m_dir->filePath(QStringLiteral("test.log")); }
    // A log that is missing or cannot be opened gives an empty list, the same as an empty log.
    // Empty parts are skipped, so the newline ending the last message does not count as a further
    // line, and neither would a blank line.
    QStringList lines() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Declared before the settings, so it is destroyed after them: the INI file lies in this
    // directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
};

// Qt Test calls this before each data row as well as each plain test.
void TstLogger::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings =
        std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("logging.ini")), QSettings::IniFormat);
}

void TstLogger::cleanup()
{
    // The settings go first: QSettings may still write pending changes when destroyed, and needs
    // its directory for that.
    m_settings.reset();
    m_dir.reset();
}

// Stores the values under the group "logging" and builds a logger from them. The file name is set
// before the loop, so a caller can replace it by passing its own "fileName".
std::unique_ptr<FileLogger> TstLogger::makeLogger(const QVariantMap &values)
{
    m_settings->beginGroup(QStringLiteral("logging"));
    m_settings->setValue(QStringLiteral("fileName"), QStringLiteral("test.log")); // relative to the ini
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_settings->setValue(it.key(), it.value());
    m_settings->sync();
    // Built while the group is still open, since the keys were stored relative to it. Closing the
    // group first would leave the constructor looking at the top level.
    auto logger = std::make_unique<FileLogger>(m_settings.get(), 0);
    m_settings->endGroup();
    return logger;
}

void TstLogger::formatting_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("default") << "{timestamp} {type} {msg}" << int(QtWarningMsg) << "hello"
                             << "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} WARNING hello$";
    // An info message has no word of its own in the output: {type} falls back to the number, and
    // QtInfoMsg is 4, hence "4/4".
    QTest::newRow("info shows number") << "{type}/{typeNr}: {msg}" << int(QtInfoMsg) << "x"
                                       << "^4/4: x$";
    QTest::newRow("file function line") << "{file}:{function}:{line} {msg}" << int(QtDebugMsg) << "m"
                                        << "^f\\.cpp:fn:42 m$";
    QTest::newRow("placeholder inside message") << "{msg}" << int(QtCriticalMsg) << "at {line}"
                                                << "^at 42$";
}

void TstLogger::formatting()
{
    QFETCH(QString, format);
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, pattern);
    auto logger = makeLogger({{QStringLiteral("msgFormat"), format}});
    logger->log(QtMsgType(type), message, QStringLiteral("f.cpp"), QStringLiteral("fn"), 42);
    logger.reset(); // closes and flushes
    const QStringList got = lines();
    QCOMPARE(got.size(), 1);
    QVERIFY2(QRegularExpression(pattern).match(got.first()).hasMatch(), qPrintable(got.first()));
}

// Debug messages lie below minimum level 1 and are held back until a more important one brings
// them out. The buffer size of 3 counts that message as well: of d1 to d4 and w, the last three
// are written, so d1 and d2 are lost.
void TstLogger::bufferFlushesLastMessagesOnImportantOne()
{
    auto logger = makeLogger({{QStringLiteral("msgFormat"), QStringLiteral("{msg}")},
                              {QStringLiteral("bufferSize"), 3},
                              {QStringLiteral("minLevel"), 1}});
    for (int i = 1; i <= 4; ++i)
        logger->log(QtDebugMsg, QStringLiteral("d%1").arg(i));
    logger->log(QtWarningMsg, QStringLiteral("w"));
    logger.reset();
    QCOMPARE(lines(), (QStringList{"d3", "d4", "w"}));
}

void TstLogger::libpngDroppedOnlyWithoutBuffer_data()
{
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<int>("written");
    // Without a buffer the libpng warning is dropped, although an ordinary warning would be
    // written; with a buffer it is kept as one line.
    QTest::newRow("no buffer") << 0 << 0;
    QTest::newRow("buffer") << 2 << 1;
}

void TstLogger::libpngDroppedOnlyWithoutBuffer()
{
    QFETCH(int, bufferSize);
    QFETCH(int, written);
    auto logger = makeLogger({{QStringLiteral("bufferSize"), bufferSize}});
    logger->log(QtWarningMsg, QStringLiteral("libpng warning: iCCP"));
    logger.reset();
    QCOMPARE(lines().size(), written);
}

void TstLogger::rotation_data()
{
    QTest::addColumn<QStringList>("backupsBefore");
    QTest::addColumn<int>("maxBackups");
    QTest::addColumn<QStringList>("expected"); // "suffix=content" after rotation
    // Backup n starts with the content "bn". With a limit of 2, the log becomes .1, b1 moves to .2
    // and the old b2 is gone.
    QTest::newRow("two kept") << QStringList{"1", "2"} << 2 << QStringList{".1=log", ".2=b1"};
    // Backups move only as far as needed: .1 is free, so the log takes it and b2 stays at .2.
    QTest::newRow("gap leaves later") << QStringList{"2"} << 2 << QStringList{".1=log", ".2=b2"};
    // A limit of 0 means no limit, so b2 moves on to .3 instead of being dropped.
    QTest::newRow("no limit") << QStringList{"1", "2"} << 0 << QStringList{".1=log", ".2=b1", ".3=b2"};
}

void TstLogger::rotation()
{
    QFETCH(QStringList, backupsBefore);
    QFETCH(int, maxBackups);
    QFETCH(QStringList, expected);
    for (const QString &n : backupsBefore) {
        QFile f(logPath() + QLatin1Char('.') + n);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("b" + n.toLatin1());
    }
    auto logger = makeLogger({{QStringLiteral("msgFormat"), QStringLiteral("log")},
                              {QStringLiteral("maxSize"), 3},
                              {QStringLiteral("maxBackups"), maxBackups}});
    // The format holds no {msg}, so even an empty message writes "log", whose three characters
    // already fill the maximum size of 3.
    logger->log(QtCriticalMsg, QString());
    // The flush timer drives rotation; wait for one real tick.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(logPath() + QStringLiteral(".1")) && lines().isEmpty(),
                             TestWait::Ms);
    for (const QString &e : expected) {
        const QStringList kv = e.split(QLatin1Char('='));
        QFile f(logPath() + kv.at(0));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(kv.at(0)));
        // Trimmed because the rotated log ends in a newline, which the expected content leaves
        // out.
        QCOMPARE(QString::fromLatin1(f.readAll()).trimmed(), kv.at(1));
    }
    // The next number must be free: .3 when two backups are kept, .4 in the row without a limit.
    QVERIFY(!QFile::exists(logPath() + QLatin1Char('.') + QString::number(expected.size() + 1)));
}

void TstLogger::emptyFileNameWritesNoFile()
{
    m_settings->beginGroup(QStringLiteral("logging"));
    // The key is present but empty, which turns the file off. makeLogger is not used here because
    // it stores a file name.
    m_settings->setValue(QStringLiteral("fileName"), QString());
    FileLogger logger(m_settings.get(), 0);
    m_settings->endGroup();
    logger.log(QtCriticalMsg, QStringLiteral("to stderr"));
    QVERIFY(logger.fileName().isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"logging.ini"});
}

void TstLogger::handlerRoutesQtMessages()
{
    auto logger = makeLogger({{QStringLiteral("msgFormat"), QStringLiteral("{type} {msg}")}});
    logger->installMsgHandler();
    qWarning("through qt %d", 5);
    logger.reset(); // gives Qt its handler back
    qWarning("after removal");
    QCOMPARE(lines(), QStringList{"WARNING through qt 5"});
}

void TstLogger::defaultsOnlyWithoutFileName_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("empty group") << QVariantMap{}
                                 << QVariantMap{{"fileName", "log_sentrovaclient.txt"}, {"maxSize", 100000}};
    // A missing file name alone decides: the defaults are added beside the stored "maxBackups",
    // which keeps its value.
    QTest::newRow("other keys only") << QVariantMap{{"maxBackups", 3}}
                                     << QVariantMap{{"fileName", "log_sentrovaclient.txt"},
                                                    {"maxSize", 100000},
                                                    {"maxBackups", 3}};
    // Once a file name is stored nothing is added, not even the missing "maxSize".
    QTest::newRow("file name kept") << QVariantMap{{"fileName", "mine.log"}}
                                    << QVariantMap{{"fileName", "mine.log"}};
}

void TstLogger::defaultsOnlyWithoutFileName()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, expected);
    m_settings->beginGroup(QStringLiteral("logging"));
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        m_settings->setValue(it.key(), it.value());
    FileLogger::writeMissingDefaults(m_settings.get());
    // The count catches extra keys, which the loop below would not notice as it looks only at the
    // expected ones.
    QCOMPARE(m_settings->childKeys().size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(m_settings->value(it.key()).toString(), it.value().toString());
    m_settings->endGroup();
}

void TstLogger::wrongSettingsGiveDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // Each would have silenced the log or kept every message in memory.
    QTest::newRow("minimum level beyond every message") << "minLevel" << QVariant(99);
    QTest::newRow("minimum level no number") << "minLevel" << QVariant("warning");
    QTest::newRow("buffer of a billion messages") << "bufferSize" << QVariant(1000000000);
    QTest::newRow("negative size") << "maxSize" << QVariant(-5);
    QTest::newRow("backups no number") << "maxBackups" << QVariant("all");
}

// A logging setting of the wrong type or range is taken as its default with a
// warning: every message still reaches the file.
void TstLogger::wrongSettingsGiveDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    // Must come before the logger is built, as its constructor reads the settings and warns. The
    // test fails if the announced warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Setting logging/") + key));
    auto logger = makeLogger({{QStringLiteral("msgFormat"), QStringLiteral("{msg}")},
                              {QStringLiteral("minLevel"), 1},
                              {key, value}});
    logger->log(QtDebugMsg, QStringLiteral("d"));
    logger->log(QtWarningMsg, QStringLiteral("w"));
    logger->log(QtCriticalMsg, QStringLiteral("c"));
    logger.reset();
    // For "minLevel" the wrong value replaces the 1 given before it in the map, and the default
    // lets "d" through. In the other rows level 1 stands and holds "d" back; its absence also
    // shows that no buffer is in use, since "w" would have brought it out.
    const QStringList expected =
        key == QLatin1String("minLevel") ? QStringList{"d", "w", "c"} : QStringList{"w", "c"};
    QCOMPARE(lines(), expected);
}

QTEST_GUILESS_MAIN(TstLogger)
#include "tst_logger.moc"
