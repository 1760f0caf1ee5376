#pragma once

#include <QObject>
#include <QString>

class DefinitionsReader;

// Reads ahead the definitions of the project a login will most likely load:
// the one the same user last loaded from the same server, when it is cached
// with a binary copy of its definitions. The copy is read on a worker while
// the window builds and the login runs. The load takes that read only when the
// server names exactly that project and version and the file is unchanged;
// any other outcome stops the read and frees its memory, so a wrong guess
// costs only the wasted read.
class ProjectReadAhead : public QObject
{
    Q_OBJECT
public:
    explicit ProjectReadAhead(QObject *parent = nullptr);
    ~ProjectReadAhead() override;

    // Records that this user's login to this server ("host:port") loaded the project.
    static void remember(const QString &userName, const QString &server, const QString &projectName);
    // The project last recorded for the login; empty when none.
    static QString remembered(const QString &userName, const QString &server);
    // Forgets the project recorded for the login; the record goes once it is empty.
    static void forget(const QString &userName, const QString &server);

    // Starts reading ahead for this login; nothing when nothing is recorded
    // or cached for it. A read ahead for another login is stopped first.
    void start(const QString &userName, const QString &server);
    bool isReading() const { return m_reader != nullptr; }

    // The read ahead when it is of this project folder, version and
    // definitions file: handed over, once. Otherwise it is stopped, its
    // memory freed, and null is returned.
    DefinitionsReader *take(const QString &projectFolder, quint64 version, const QString &definitionsPath);

    // Stops the read ahead, if any, and frees its memory.
    void drop();

private:
    QString m_login;
    QString m_projectFolder;
    QString m_definitionsPath;
    quint64 m_version = 0;
    DefinitionsReader *m_reader = nullptr;
};
