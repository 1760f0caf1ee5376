#include "startup.h"
#include "projectfiles/settingvalue.h"

#include "charts/chartpageitems.h"
#include "core/filelogger.h"
#include "core/projectsettings.h"
#include "reports/reportexporter.h"
#include "widgets/kit/interfacelocale.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <memory>

void crashingMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("libpng")))
        return;
    const QByteArray text = message.toLocal8Bit();
    switch (type) {
    case QtDebugMsg:
    case QtWarningMsg:
        return;
    case QtCriticalMsg:
        std::fprintf(stderr, "Critical: %s\n", text.constData());
        return;
    case QtFatalMsg:
        std::fprintf(stderr, "Fatal: %s\n", text.constData());
        std::abort();
    default:
        // Written as plain data, so a "%" in the text stays as it is.
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        std::fflush(stdout);
        return;
    }
}

void initIniFile()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tolvarin"),
                       QStringLiteral("sentrovaclient"));
    settings.beginGroup(QStringLiteral("logging"));
    FileLogger::writeMissingDefaults(&settings);
    settings.endGroup();
}

QString storedLanguage()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVARIN"),
                       QStringLiteral("LocaleSettings"));
    settings.beginReadArray(QStringLiteral("Other"));
    const QString code = SettingValue::text(settings, QStringLiteral("Language"), QStringLiteral("en"));
    settings.endArray();
    return code;
}

void installTranslation(QTranslator *translator, const QString &language)
{
    // The code becomes part of a file name: anything but a plain language
    // code (a path, say) is not used.
    if (language == QLatin1String("en") || !ProjectSettings::isLanguageCode(language))
        return;
    const QString file = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) +
                         QStringLiteral("/lang/tessavane_") + language + QStringLiteral(".qm");
    if (translator->load(file)) {
        QCoreApplication::installTranslator(translator);
        // Month and day names of the date fields and calendars made from now
        // on follow the language too; numbers keep the default locale.
        InterfaceLocale::set(QLocale(language));
        qDebug().noquote() << "Translation loaded:" << file;
    } else {
        qDebug().noquote() << "No translation at" << file << "- the texts stay in English";
    }
}

void installQtTranslation(QTranslator *translator, const QString &language)
{
    if (language == QLatin1String("en") || !ProjectSettings::isLanguageCode(language))
        return;
    // Qt's own catalogue: the texts Qt draws itself (standard dialog
    // buttons, file dialogs, context menus of text fields).
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (translator->load(QStringLiteral("qt_") + language, folder)) {
        QCoreApplication::installTranslator(translator);
        qDebug().noquote() << "Qt translation loaded for" << language;
    } else {
        qDebug().noquote() << "No Qt translation for" << language << "in" << folder;
    }
}

void registerClientParts()
{
    registerChartPageItems();
    registerReportExports();
}
