#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

// An export to a file the operator names. Every export button goes through here: the
// writer reports whether it wrote the whole file, and an export that wrote nothing (no
// result to write, a write error, Cancel) says so, so it never passes for a written one.
namespace FileExport {

// Writes the file; true only when the whole file was written.
using Writer = std::function<bool(const QString &fileName)>;

// Asks for the file (a save dialog over parent with the filter), runs the writer and
// tells a failure. False when no file was chosen or the export failed. The dialogs end,
// without running the writer, when owner goes.
bool saveAs(const QObject *owner, QWidget *parent, const QString &filter, const Writer &write);

// Runs the writer into fileName and tells a failure, over the window of parent (else of
// owner) without waiting for the answer; returns what the writer returned.
bool writeAndTell(const QObject *owner, QWidget *parent, const QString &fileName, const Writer &write);

// Tells that there is nothing to export (no result yet), over the window of parent (else
// of owner), in place of asking for a file.
void tellNothingToExport(const QObject *owner, QWidget *parent);

} // namespace FileExport
