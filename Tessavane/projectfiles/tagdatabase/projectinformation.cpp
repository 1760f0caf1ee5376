#include "projectinformation.h"

#include "projectfiles/tagdatabase/projectfolderpath.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSettings>

namespace {

// INI values holding a comma come back as lists: join them again.
QString textValue(const QSettings &settings, const QString &key, const QString &fallback = QString())
{
    const QVariant value = settings.value(key, fallback);
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace

void ProjectInformation::setPageOrderText(const QString &text)
{
    PAGE_ORDER = text;
    PageOrder.clear();
    const QStringList parts = text.split(QLatin1Char('-'));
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
    info.SizeH = settings.value(QStringLiteral("SizeH"), 1024).toInt();
    info.SizeW = settings.value(QStringLiteral("SizeW"), 768).toInt();
    info.FullScreen = settings.value(QStringLiteral("FullScreen"), 0).toInt();
    info.Debug = settings.value(QStringLiteral("Debug"), 0).toInt();
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Proje"));
    info.setPageOrderText(textValue(settings, QStringLiteral("PAGE_ORDER")));
    info.MAP_APIKEY = textValue(settings, QStringLiteral("MAP_APIKEY"));
    info.BG_COLOR = QColor(textValue(settings, QStringLiteral("BG_COLOR"), QStringLiteral("#FFFFFF")));
    settings.endGroup();

    settings.beginGroup(QStringLiteral("EtiketDosyasi"));
    const QString etiketFile = textValue(settings, QStringLiteral("EtiketFile"));
    settings.endGroup();

    const QString resolved = ProjectFolderPath::resolve(info.ProjectFolder, etiketFile);
    if (resolved.isNull()) {
        qWarning() << "Definitions file setting leads outside the project folder, ignored:" << etiketFile;
        info.EtiketFile = info.ProjectFolder;
    } else {
        info.EtiketFile = resolved;
    }
    return info;
}
