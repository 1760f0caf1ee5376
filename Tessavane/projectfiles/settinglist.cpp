#include "settinglist.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

namespace SettingList {

namespace {

// How long a write waits for another client's write to end.
constexpr int LockWaitMs = 5000;

QHash<QString, int> counted(const QStringList &list)
{
    QHash<QString, int> counts;
    for (const QString &entry : list)
        ++counts[entry];
    return counts;
}

} // namespace

QStringList merged(const QStringList &base, const QStringList &ours, const QStringList &theirs)
{
    if (theirs == base)
        return ours;
    if (ours == base)
        return theirs;
    const QHash<QString, int> baseCounts = counted(base);
    const QHash<QString, int> ourCounts = counted(ours);
    QStringList result = theirs;
    // Entries this client removed go, one occurrence each, where the file still has them.
    for (auto it = baseCounts.cbegin(); it != baseCounts.cend(); ++it) {
        for (int removed = it.value() - ourCounts.value(it.key()); removed > 0; --removed)
            result.removeOne(it.key());
    }
    // Entries this client added come after the file's, unless the other client added
    // them as well.
    QHash<QString, int> resultCounts = counted(result);
    QHash<QString, int> seen;
    for (const QString &entry : ours) {
        const int occurrence = ++seen[entry];
        if (occurrence <= baseCounts.value(entry))
            continue;
        if (resultCounts.value(entry) >= occurrence)
            continue;
        result.append(entry);
        ++resultCounts[entry];
    }
    return result;
}

QString WriteLock::lockPath(const QString &settingsFile)
{
    return settingsFile + QStringLiteral(".merge.lock");
}

WriteLock::WriteLock(QSettings &settings)
{
    const QString file = settings.fileName();
    // The first write of a client makes the folder; its lock needs it first.
    QDir().mkpath(QFileInfo(file).absolutePath());
    m_lock = std::make_unique<QLockFile>(lockPath(file));
    m_locked = m_lock->tryLock(LockWaitMs);
    if (!m_locked)
        qWarning().noquote() << QStringLiteral("The settings file %1 could not be locked; lists are written "
                                               "without the other clients' changes of the last moment.")
                                    .arg(QDir::toNativeSeparators(file));
    // What another client wrote before the lock was taken is read now.
    settings.sync();
}

WriteLock::~WriteLock() = default;

} // namespace SettingList
