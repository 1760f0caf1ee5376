#include "projectsettingsfile.h"
#include "projectfiles/settingvalue.h"

#include "projectfiles/tagdatabase/projectinformation.h"

#include <QFileInfo>
#include <QSettings>

namespace {

constexpr int MaxPages = 100000;

QList<int> intList(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QList<int>>())
        return value.value<QList<int>>();
    return {};
}

} // namespace

bool ProjectSettingsFile::exists(const QString &projectFolder)
{
    return QFileInfo(path(projectFolder)).isFile();
}

bool ProjectSettingsFile::readInformation(const QString &projectFolder, ProjectInformation *info)
{
    if (!exists(projectFolder))
        return false;
    *info = ProjectInformation::fromSettingsFile(projectFolder);
    return true;
}

QList<PageRecord> ProjectSettingsFile::readPageRecords(const QString &projectFolder)
{
    // The id lists are stored as variants of this type; without its stream
    // operators they would read back as invalid values.
    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");

    QList<PageRecord> records;
    if (!exists(projectFolder))
        return records;
    QSettings settings(path(projectFolder), QSettings::IniFormat);
    // A hostile size key must not keep the loader busy for ever.
    const int count = qMin(settings.beginReadArray(QStringLiteral("EkranDosyasi")), MaxPages);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        PageRecord record;
        PageHeader::deserialize(SettingValue::bytes(settings, QStringLiteral("ScaData")), &record.header);
        record.tagIdsInUse = intList(SettingValue::variant(settings, QStringLiteral("TagIdsInUse")));
        record.linkedPageIds = intList(SettingValue::variant(settings, QStringLiteral("LinkedPageIds")));
        records.append(record);
    }
    settings.endArray();
    return records;
}
