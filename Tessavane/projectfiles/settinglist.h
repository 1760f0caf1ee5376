#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// List-valued settings (saved login profiles, hidden columns, cached pages) that two
// clients of the same user may change at the same time. Each write applies what this
// client added to or removed from the list since it last read or wrote it to what the
// file holds now, inside one lock shared by every client of the file, so neither
// client's change is lost to the other's.
namespace SettingList {

// The three-way merge: `theirs` (the file now) with the entries `ours` added to `base`
// appended and those `ours` removed from it taken out. Entries count as many times as
// they occur. When the file still holds `base`, the result is `ours` as it is, order
// included.
QStringList merged(const QStringList &base, const QStringList &ours, const QStringList &theirs);

// Holds the lock of a settings file for a read-modify-write and re-reads the file under
// it, so what is read next is what the other clients wrote last. The lock lies beside
// the file; QSettings' own lock is held only while it syncs, so it is not this one.
class WriteLock
{
public:
    explicit WriteLock(QSettings &settings);
    ~WriteLock();
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    // False when the lock could not be taken in time (a folder that cannot be written,
    // a client hung while holding it): the write goes on with the file as last read.
    bool isLocked() const { return m_locked; }

    static QString lockPath(const QString &settingsFile);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_locked = false;
};

} // namespace SettingList
