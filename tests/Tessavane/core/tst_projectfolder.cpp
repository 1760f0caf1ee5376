/*
 * Checks that ProjectFolder turns arbitrary user and project names into distinct, bounded folder
 * names under one root, and that removeFolder acts only below that root. initTestCase redirects
 * the data location into m_dir first, and the tests then build their paths through projectPath and
 * rootPath.
 */
#include "core/projectfolder.h"

#include <QtTest>

class TstProjectFolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void safeNames_data();
    void safeNames();
    void namesStayDistinct();
    void removesOnlyInsideRoot();

private:
    QTemporaryDir m_dir;
};

void TstProjectFolder::initTestCase()
{
    // Has to run before a test asks for a path, so that data paths taken from XDG_DATA_HOME land
    // in the temporary directory, which is deleted with this object.
    qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
}

void TstProjectFolder::safeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "operator";
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dotdot") << "..";
    QTest::newRow("leading dot") << ".Plant-old-0123456789abcdef0123456789abcdef";
    QTest::newRow("slash") << "../../etc";
    QTest::newRow("backslash") << "a\\..\\b";
    QTest::newRow("control") << QStringLiteral("a\nb");
    QTest::newRow("long") << QString(400, QLatin1Char('x'));
    // Each emoji takes two UTF-16 units. After 119 single units the pairs start at odd offsets, so
    // a cut at an even length such as 120 would split one.
    QString emoji = QString(119, QLatin1Char('x'));
    for (int i = 0; i < 100; ++i)
        emoji += QString::fromUcs4(U"\U0001F600");
    QTest::newRow("long, cut inside a character") << emoji;
    // Over the byte limit while still short in characters.
    QTest::newRow("few wide characters") << QString(70, QChar(0x4E2D));
    // 60 emoji of 4 bytes make 240 bytes of UTF-8; the row above makes 70 * 3 = 210.
    QTest::newRow("few emoji") << QString::fromUcs4(U"\U0001F600").repeated(60);
}

void TstProjectFolder::safeNames()
{
    QFETCH(QString, name);
    const QString safe = ProjectFolder::safeFolderName(name);
    QVERIFY(!safe.isEmpty());
    QVERIFY(!safe.startsWith(QLatin1Char('.'))); // the names of what loads leave beside projects
    QVERIFY(!safe.contains(QLatin1Char('/')) && !safe.contains(QLatin1Char('\\')));
    QVERIFY(safe.toUtf8().size() <= 200);
    // A lone surrogate does not survive the trip through UTF-8, so a split pair shows up as a
    // difference.
    QCOMPARE(QString::fromUtf8(safe.toUtf8()), safe);    // whole characters only
    QCOMPARE(ProjectFolder::safeFolderName(name), safe); // deterministic
    const QString path = ProjectFolder::projectPath(name, name);
    QVERIFY(ProjectFolder::isInsideRoot(path));
    // The path ends in a separator and lies two levels down, user then project, so two steps up
    // must give the root.
    QCOMPARE(QDir::cleanPath(path + QStringLiteral("../..")), ProjectFolder::rootPath());
    if (name == QLatin1String("operator"))
        QCOMPARE(safe, name);
}

void TstProjectFolder::namesStayDistinct()
{
    // A long name is shortened to prefix + '~' + digest; that text taken as
    // a name of its own must not land in the same folder.
    const QString longName(400, QLatin1Char('x'));
    const QString shortened = ProjectFolder::safeFolderName(longName);
    // Escaped spellings sit beside the raw ones: if "." became "%2E" while "%" stayed as it is,
    // the two names would share a folder.
    const QStringList names{"",     ".",   "..",    "%",   "%2E",    ".a",
                            "%2Ea", "a/b", "a%2Fb", "a_b", longName, shortened};
    QSet<QString> seen;
    for (const QString &n : names)
        seen.insert(ProjectFolder::safeFolderName(n));
    QCOMPARE(seen.size(), names.size());
}

void TstProjectFolder::removesOnlyInsideRoot()
{
    QTemporaryDir outside;
    QVERIFY(QFile(outside.filePath("keep")).open(QIODevice::WriteOnly));
    QVERIFY(!ProjectFolder::removeFolder(outside.path()));
    QVERIFY(!ProjectFolder::removeFolder(ProjectFolder::rootPath()));
    // Begins with the root's text but resolves to its parent, so comparing prefixes without
    // cleaning the path would accept it.
    QVERIFY(!ProjectFolder::removeFolder(ProjectFolder::rootPath() + QStringLiteral("/x/../..")));
    QVERIFY(QFile::exists(outside.filePath("keep")));

    const QString project = ProjectFolder::projectPath("u", "p");
    // The subfolder makes the project non-empty, so the removal has to be recursive.
    QVERIFY(QDir().mkpath(project + "sub"));
    QVERIFY(ProjectFolder::removeFolder(project));
    QVERIFY(!QDir(project).exists());
}

QTEST_GUILESS_MAIN(TstProjectFolder)
#include "tst_projectfolder.moc"
