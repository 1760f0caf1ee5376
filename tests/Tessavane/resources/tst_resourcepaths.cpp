// Every built-in resource path that the client's sources name (":/..." and
// "qrc:/..." in code, forms, style sheets and pages) must resolve once the
// client's resource files are loaded: a path missing from them shows as an
// empty icon or page, with no error anywhere.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// Resource files compiled into the client's libraries, by name.
static void initClientResources()
{
    Q_INIT_RESOURCE(alarms);
    Q_INIT_RESOURCE(chartitems);
    Q_INIT_RESOURCE(mappage);
    Q_INIT_RESOURCE(plotresources);
    Q_INIT_RESOURCE(tableitem);
    Q_INIT_RESOURCE(mainwindow);
    Q_INIT_RESOURCE(objectresources);
    Q_INIT_RESOURCE(pagestore);
    Q_INIT_RESOURCE(pagetexts);
    Q_INIT_RESOURCE(weblink);
    Q_INIT_RESOURCE(components);
    Q_INIT_RESOURCE(reportqueries);
    Q_INIT_RESOURCE(reportexports);
    Q_INIT_RESOURCE(reportwindow);
    Q_INIT_RESOURCE(widgetkit);
}

static const QStringList &initialisedNames()
{
    static const QStringList names{"alarms",        "chartitems",   "mappage",         "plotresources",
                                   "tableitem",     "mainwindow",   "objectresources", "pagestore",
                                   "pagetexts",     "weblink",      "components",      "reportqueries",
                                   "reportexports", "reportwindow", "widgetkit"};
    return names;
}

class TstResourcePaths : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyResourceFileIsLoaded();
    void everyNamedPathResolves();

private:
    QString m_sources;
};

void TstResourcePaths::initTestCase()
{
    initClientResources();
    m_sources = QStringLiteral(TV_SOURCE_DIR "/Tessavane");
    QVERIFY(QDir(m_sources).exists());
}

void TstResourcePaths::everyResourceFileIsLoaded()
{
    // A resource file added later must be added above too, or its paths
    // would be reported missing here.
    QDirIterator it(m_sources, {QStringLiteral("*.qrc")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).completeBaseName();
        QVERIFY2(initialisedNames().contains(name), qPrintable(name));
    }
}

void TstResourcePaths::everyNamedPathResolves()
{
    // A path ending in a file name with an extension; bare folders such as
    // ":/images/" are prefixes that the code completes itself.
    static const QRegularExpression pathPattern(
        QStringLiteral("(?:^|[^A-Za-z0-9_:/])(?:qrc)?:(/[A-Za-z0-9_\\-]+(?:/[A-Za-z0-9_\\-]+)*/"
                       "[A-Za-z0-9_\\-]+\\.[A-Za-z0-9]+)"));
    // The application style reads these frame and button images and draws
    // without them when they are absent, which is how it is meant to look.
    static const QStringList drawnWithout{"/core/inputfield.png", "/core/inputfield_disabled.png",
                                          "/core/extension.png", "/core/button_close.png"};
    const QStringList filters{"*.cpp", "*.h", "*.ui", "*.qss", "*.qml", "*.html", "*.js"};
    QMap<QString, QString> missing; // path -> first file naming it
    int named = 0;
    QDirIterator it(m_sources, filters, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        auto matches = pathPattern.globalMatch(text);
        while (matches.hasNext()) {
            const QString path = matches.next().captured(1);
            if (drawnWithout.contains(path))
                continue;
            ++named;
            if (!QFile::exists(QLatin1Char(':') + path) && !missing.contains(path))
                missing.insert(path, QDir(m_sources).relativeFilePath(file));
        }
    }
    QVERIFY(named > 0); // the scan found paths at all
    QStringList report;
    for (auto i = missing.cbegin(); i != missing.cend(); ++i)
        report << QStringLiteral(":%1 (named in %2)").arg(i.key(), i.value());
    QVERIFY2(missing.isEmpty(), qPrintable(report.join(QStringLiteral("; "))));
}

QTEST_MAIN(TstResourcePaths)
#include "tst_resourcepaths.moc"
