#pragma once

#include "binarydata.h"
#include "definitionsfileread.h"

#include "projectfiles/tagdatabase/projectinformation.h"

#include <QObject>
#include <QString>

#include <memory>

struct StagingFolder;

// One attempt to download and load a project, all or nothing. It owns what
// the attempt gathers: the received parts, the staging folder the archive is
// unpacked into (beside the project folder, so the swap is a rename) and the
// worker read of its definitions file. Destroying it throws all of that away;
// a read still running finishes by itself and is forgotten. Its serial tells
// its completions from those of an attempt that has since been dropped.
class ProjectLoad : public QObject
{
    Q_OBJECT
public:
    ProjectLoad(quint64 serial, QObject *parent);
    ~ProjectLoad() override;

    quint64 serial() const { return m_serial; }

    // The project version asked for; 0 for a load of the cached project.
    quint64 version() const { return m_version; }
    void setVersion(quint64 version) { m_version = version; }
    bool isDownload() const { return m_version != 0; }

    // The parts of the download, joined here.
    BinaryData &transfer() { return m_transfer; }

    // Unpacks the archive into a fresh staging folder beside projectFolder
    // (ends with a separator) on a worker, so the GUI thread goes on meanwhile;
    // unpacked(serial, ok) follows on this thread, with error() when the folder
    // could not be made or any record is refused. Dropped meanwhile, the
    // attempt hears nothing, and its folder goes once the worker is done.
    void unpack(const QByteArray &archive, const QString &projectFolder);
    bool isUnpacking() const { return m_unpacking; }
    // The folder the project is read from: the staging folder of a download,
    // else projectFolder. Ends with a separator.
    QString folder(const QString &projectFolder) const;

    // Reads the project settings file of folder() into info(); false when
    // it is missing or unreadable.
    bool readSettings(const QString &projectFolder);
    // Reads the project settings file of folder (ends with a separator) into info,
    // its folder set; false when it is missing or unreadable, with why in error,
    // naming the file as it lies in shownFolder. info is untouched then.
    static bool readInformation(const QString &folder, ProjectInformation *info, QString *error,
                                const QString &shownFolder);
    const ProjectInformation &info() const { return m_info; }

    // Starts reading the definitions file named by the settings on a worker
    // (from the binary copy beside the project folder when it fits the file);
    // definitionsRead(serial) follows on this thread. A read of the same file
    // started ahead (from its copy) may be handed in: the attempt takes it
    // over, and uses its records when they fit the file as it is then; when
    // they do not, they are freed and the file is read as above.
    void readDefinitions(DefinitionsReader *ahead = nullptr);
    DefinitionsFileRead takeDefinitions();

    // Puts the staging folder in the place of projectFolder, keeping the
    // per-user settings files of the folder it replaces. False (and the
    // cached project untouched) when the folders could not be swapped.
    bool swapInto(const QString &projectFolder);

    QString error() const { return m_error; }

signals:
    void progress(int percent);
    void definitionsRead(quint64 serial);
    void unpacked(quint64 serial, bool ok);

private:
    void startRead();
    void settleReadAhead();

    const quint64 m_serial;
    quint64 m_version = 0;
    BinaryData m_transfer;
    // Shared with the worker that fills it: removed once neither needs it.
    std::shared_ptr<StagingFolder> m_staging;
    bool m_unpacking = false;
    ProjectInformation m_info;
    QString m_projectFolder; // where the project is kept; its definitions cache lies beside it
    DefinitionsReader *m_reader = nullptr;
    QString m_error;
};
