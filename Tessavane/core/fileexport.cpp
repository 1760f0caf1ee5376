#include "fileexport.h"

#include "widgets/kit/nestedloop.h"

#include <QCoreApplication>
#include <QDir>

namespace FileExport {

bool saveAs(const QObject *owner, QWidget *parent, const QString &filter, const Writer &write)
{
    const QString fileName = NestedLoop::saveFileName(
        owner, parent, QCoreApplication::translate("FileExport", "Save File"), QDir::homePath(), filter);
    if (fileName.isEmpty())
        return false;
    return writeAndTell(owner, parent, fileName, write);
}

bool writeAndTell(const QObject *owner, QWidget *parent, const QString &fileName, const Writer &write)
{
    if (write(fileName))
        return true;
    NestedLoop::message(
        owner, QMessageBox::Warning, parent, QCoreApplication::translate("FileExport", "Export"),
        QCoreApplication::translate("FileExport", "The export to %1 was cancelled or could not be written.")
            .arg(QDir::toNativeSeparators(fileName)));
    return false;
}

} // namespace FileExport
