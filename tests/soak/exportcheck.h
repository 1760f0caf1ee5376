#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// What the soak run asks of a file the client says it exported: complete and
// well formed for its format, with the rows the list showed.
namespace ExportCheck {

enum class Format
{
    Csv,
    Xlsx,
    Xml,
    Html
};

QString formatName(Format format);

struct Verdict
{
    bool ok = false;
    QString why;       // what is wrong, when not ok
    int dataRows = -1; // rows below the header
    int blankRows = 0; // data rows with no text in any cell
};

// Reads the file and judges it for its format.
Verdict checkFile(const QString &path, Format format);
Verdict checkBytes(const QByteArray &bytes, Format format);

// The entries of a zip archive, inflated. False (with the reason) for anything
// that is not a whole, intact archive: a cut file, a bad checksum, an entry
// that does not inflate.
bool unzip(const QByteArray &archive, QMap<QString, QByteArray> *entries, QString *why);

} // namespace ExportCheck
