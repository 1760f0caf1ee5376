/*
 * Rewrites one command-line switch into the options that point the server at a generated project,
 * writing that project first if its ini file is absent. The expansion has to run before the
 * arguments are parsed, because its result is ordinary options appended to the list.
 */
#include "largeplantoption.h"

#include "tools/demoproject/largeplant.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

namespace simserver {

namespace {

const QString kSwitch = QStringLiteral("--large-plant");

} // namespace

bool wantsLargePlant(const QStringList &arguments)
{
    return arguments.contains(kSwitch);
}

bool expandLargePlantOption(QStringList *arguments, QString *error)
{
    const int at = arguments->indexOf(kSwitch);
    if (at < 0) {
        return true;
    }
    // Another option directly after the switch means the folder was left out.
    if (at + 1 >= arguments->size() || arguments->at(at + 1).startsWith(QLatin1Char('-'))) {
        *error = QStringLiteral("--large-plant wants a folder");
        return false;
    }
    const QString dir = QDir(arguments->at(at + 1)).absolutePath();
    arguments->removeAt(at);
    // The first removal moved the folder name to the same index, so this one takes it out.
    arguments->removeAt(at);
    const QString project = dir + QLatin1Char('/') + QLatin1String(LargePlant::ProjectName);
    if (!QFileInfo::exists(project + QStringLiteral("/TolvarinScada.ini"))) {
        QTextStream(stdout) << "simserver: writing LargePlant to " << dir << Qt::endl;
        QElapsedTimer clock;
        clock.start();
        if (!QDir().mkpath(dir) || !LargePlant::write(dir, LargePlant::Size(), error)) {
            // A failed mkpath sets no message. The test relies on the caller passing in an empty
            // string.
            if (error->isEmpty()) {
                *error = QStringLiteral("cannot make %1").arg(dir);
            }
            return false;
        }
        QTextStream(stdout) << "simserver: LargePlant written in " << clock.elapsed() << " ms" << Qt::endl;
    }
    *arguments << QStringLiteral("--demo") << dir << QStringLiteral("--project") << project
               << QStringLiteral("--project-name") << QLatin1String(LargePlant::ProjectName);
    return true;
}

} // namespace simserver
