/*
 * Reads a project's INI file into a ProjectInformation and splits its page order into entries. The
 * folder is normalised first because both the INI path and the definitions file path are built on
 * it. The definitions file name then goes through ProjectFolderPath::resolve before it is stored.
 */
#include "projectinformation.h"
#include "projectfiles/settingvalue.h"

#include "projectfiles/tagdatabase/projectfolderpath.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSettings>

#include <limits>

namespace {

// INI values holding a comma come back as lists: join them again.
QString textValue(const QSettings &settings, const QString &key, const QString &fallback = QString())
{
    const QVariant value = SettingValue::variant(settings, key);
    if (!value.isValid())
        return fallback;
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return SettingValue::text(settings, key, fallback);
}

} // namespace

void ProjectInformation::setPageOrderText(const QString &text)
{
    PAGE_ORDER = text;
    PageOrder.clear();
    const QStringList parts = text.split(QLatin1Char('-'));
    // "3-x-5" gives the page ids 3, 0 and 5 at positions 0, 1 and 2: a bad part keeps its place,
    // so later positions do not shift. As "-" is the separator, an id can't be negative.
    for (int i = 0; i < parts.size(); ++i) {
        PageOrderData entry;
        entry.Position = i;
        bool ok = false;
        const int id = parts.at(i).toInt(&ok);
        entry.PageId = ok ? id : 0;
        PageOrder.append(entry);
    }
}

ProjectInformation ProjectInformation::fromSettingsFile(const QString &projectFolder)
{
    ProjectInformation info;
    info.ProjectFolder = ProjectFolderPath::withSeparator(projectFolder);
    QSettings settings(info.ProjectFolder + QStringLiteral("TolvarinScada.ini"), QSettings::IniFormat);

    settings.beginGroup(QStringLiteral("EkranSize"));
    // These bounds span the whole int range, so they exclude no int value.
    constexpr int Low = std::numeric_limits<int>::min();
    constexpr int High = std::numeric_limits<int>::max();
    info.SizeH = SettingValue::integer(settings, QStringLiteral("SizeH"), 1024, Low, High);
    info.SizeW = SettingValue::integer(settings, QStringLiteral("SizeW"), 768, Low, High);
    info.FullScreen = SettingValue::integer(settings, QStringLiteral("FullScreen"), 0, Low, High);
    info.Debug = SettingValue::integer(settings, QStringLiteral("Debug"), 0, Low, High);
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Proje"));
    info.setPageOrderText(textValue(settings, QStringLiteral("PAGE_ORDER")));
    info.MAP_APIKEY = textValue(settings, QStringLiteral("MAP_APIKEY"));
    // White is the fallback for an absent key only; text that QColor can't parse gives an invalid
    // colour.
    info.BG_COLOR = QColor(textValue(settings, QStringLiteral("BG_COLOR"), QStringLiteral("#FFFFFF")));
    settings.endGroup();

    settings.beginGroup(QStringLiteral("EtiketDosyasi"));
    const QString etiketFile = textValue(settings, QStringLiteral("EtiketFile"));
    settings.endGroup();

    const QString resolved = ProjectFolderPath::resolve(info.ProjectFolder, etiketFile);
    // Null means the name was refused. With a non-empty folder, an absent or empty setting
    // resolves to the folder itself and brings no warning.
    if (resolved.isNull()) {
        qWarning() << "Definitions file setting leads outside the project folder, ignored:" << etiketFile;
        info.EtiketFile = info.ProjectFolder;
    } else {
        info.EtiketFile = resolved;
    }
    return info;
}
