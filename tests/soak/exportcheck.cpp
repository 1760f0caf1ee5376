/*
 * Judges exported bytes by their format and counts the rows they hold. checkFile() reads a file
 * and hands it to checkBytes(), which picks the checker for CSV, XLSX, XML or HTML. Each checker
 * stops at the first fault with a reason from bad(), or returns a Verdict with ok set and the row
 * counts filled in. The XLSX checker unpacks the archive in memory with unzip(), and both it and
 * the XML one run xmlError() before they count rows.
 */
#include "exportcheck.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtEndian>

#include <zlib.h>

namespace ExportCheck {

namespace {

// ok stays false and dataRows stays -1, so a failed check cannot be taken for a file without rows.
Verdict bad(const QString &why)
{
    Verdict v;
    v.why = why;
    return v;
}

// Parses the whole document; empty when well formed, else the parser's error.
QString xmlError(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    // atEnd() is also true after an error, so the loop ends on broken input too; hasError() then
    // tells the two apart.
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return QString();
    return QStringLiteral("%1 at line %2").arg(reader.errorString()).arg(reader.lineNumber());
}

// Records split at line ends outside quotes, fields at " ; " outside quotes.
Verdict checkCsv(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return bad(QStringLiteral("empty file, not even a header"));
    if (!bytes.endsWith('\n'))
        return bad(QStringLiteral("the last record is cut (no line end)"));
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote. The second is skipped so
            // that it does not close the field: "a""b" reads as a"b.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\n')) {
            // Trimming drops padding and a carriage return before the line end. It also drops
            // outer blanks that stood inside quotes.
            fields << field.trimmed();
            records << fields;
            fields.clear();
            field.clear();
        } else if (text.midRef(i, 3) == QLatin1String(" ; ")) {
            fields << field.trimmed();
            field.clear();
            // The separator has three characters: two are skipped here, the third by the loop. A
            // semicolon without a blank on both sides stays in the field.
            i += 2;
        } else {
            field += c;
        }
    }
    if (quoted)
        return bad(QStringLiteral("a quoted field is not closed"));
    Verdict v;
    v.ok = true;
    v.dataRows = records.size() - 1;
    // There is a first record: the text ends in a line end, and an open quote has already been
    // refused, so that line end closed a record.
    const int columns = records.first().size();
    for (int r = 1; r < records.size(); ++r) {
        if (records.at(r).size() != columns)
            return bad(QStringLiteral("row %1 has %2 fields, the header %3")
                           .arg(r)
                           .arg(records.at(r).size())
                           .arg(columns));
        // The fields are trimmed, so a row of blanks joins to an empty text. It counts as blank
        // and still as a data row.
        if (records.at(r).join(QString()).isEmpty())
            ++v.blankRows;
    }
    return v;
}

Verdict checkXml(const QByteArray &bytes)
{
    if (const QString error = xmlError(bytes); !error.isEmpty())
        return bad(QStringLiteral("not well-formed XML: ") + error);
    // A second pass over the same bytes. xmlError() has accepted them, so this loop needs no error
    // handling of its own.
    QXmlStreamReader reader(bytes);
    Verdict v;
    v.dataRows = 0;
    bool root = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!root) {
            root = true;
            if (reader.name() != QLatin1String("ExportXML"))
                return bad(QStringLiteral("root element %1, not ExportXML").arg(reader.name()));
            continue;
        }
        if (reader.name() != QLatin1String("Row"))
            continue;
        ++v.dataRows;
        // The cells of a Row are its attributes; text inside the element is not looked at. A Row
        // without attributes counts as blank.
        QString all;
        for (const QXmlStreamAttribute &a : reader.attributes())
            all += a.value().trimmed();
        if (all.isEmpty())
            ++v.blankRows;
    }
    if (!root)
        return bad(QStringLiteral("no root element"));
    v.ok = true;
    return v;
}

Verdict checkHtml(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    if (!text.contains(QLatin1String("<html")))
        return bad(QStringLiteral("no <html> element"));
    if (!text.trimmed().endsWith(QLatin1String("</html>")))
        return bad(QStringLiteral("does not end with </html>: cut"));
    // This counts literal tags and does not parse, so a row tag with attributes is not counted as
    // opened and shows up as a mismatch.
    const int opened = text.count(QLatin1String("<tr>"));
    const int closed = text.count(QLatin1String("</tr>"));
    if (opened != closed || opened < 1)
        return bad(QStringLiteral("%1 <tr> against %2 </tr>").arg(opened).arg(closed));
    if (text.count(QLatin1String("<table")) != text.count(QLatin1String("</table>")))
        return bad(QStringLiteral("<table> and </table> do not pair"));
    Verdict v;
    v.ok = true;
    v.dataRows = opened - 1;
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    const QStringList rows = text.split(QLatin1String("<tr>"));
    // rows[0] is what precedes the header row, rows[1] the header.
    for (int r = 2; r < rows.size(); ++r) {
        // What is left after the tags go is the cell text: <td>a</td><td></td> leaves "a". An
        // entity such as &nbsp; stays and counts as text.
        QString cells = rows.at(r).section(QLatin1String("</tr>"), 0, 0);
        if (cells.remove(tags).trimmed().isEmpty())
            ++v.blankRows;
    }
    return v;
}

Verdict checkXlsx(const QByteArray &bytes)
{
    QMap<QString, QByteArray> entries;
    QString why;
    if (!unzip(bytes, &entries, &why))
        return bad(QStringLiteral("not an intact zip archive: ") + why);
    for (const char *part :
         {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/worksheets/sheet1.xml"}) {
        if (!entries.contains(QLatin1String(part)))
            return bad(QStringLiteral("no %1 in the archive").arg(QLatin1String(part)));
    }
    // All XML parts are parsed, not just the four required ones. Other entries are judged only by
    // what unzip() checks.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!it.key().endsWith(QLatin1String(".xml")) && !it.key().endsWith(QLatin1String(".rels")))
            continue;
        if (const QString error = xmlError(it.value()); !error.isEmpty())
            return bad(QStringLiteral("%1 is not well-formed XML: %2").arg(it.key(), error));
    }
    // Rows without a value are left out of the sheet; the highest row number tells
    // how many there were.
    QXmlStreamReader sheet(entries.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    int written = 0;
    int highest = 0;
    while (!sheet.atEnd()) {
        if (sheet.readNext() == QXmlStreamReader::StartElement && sheet.name() == QLatin1String("row")) {
            ++written;
            highest = qMax(highest, sheet.attributes().value(QLatin1String("r")).toInt());
        }
    }
    if (highest < 1)
        return bad(QStringLiteral("the sheet has no header row"));
    Verdict v;
    v.ok = true;
    v.dataRows = highest - 1;
    // Rows numbered 1, 2 and 5 give written 3 and highest 5, hence 4 data rows, 2 of them blank.
    v.blankRows = highest - written;
    return v;
}

// The caller must make sure that four bytes exist from `at` on; there is no range check here. The
// same goes for le16() with two bytes.
quint32 le32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 le16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

bool inflateRaw(const QByteArray &in, int expected, QByteArray *out)
{
    out->resize(expected);
    z_stream z = {};
    // Negative window bits make zlib expect bare deflate data without its own header and trailer,
    // which is how zip entries hold it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out->data());
    z.avail_out = uInt(expected);
    const int result = inflate(&z, Z_FINISH);
    // The output buffer has exactly the declared size and the stream must end within this one
    // call, so content shorter or longer than declared fails.
    const bool ok = result == Z_STREAM_END && z.total_out == uLong(expected);
    inflateEnd(&z);
    return ok;
}

} // namespace

QString formatName(Format format)
{
    switch (format) {
    case Format::Csv:
        return QStringLiteral("CSV");
    case Format::Xlsx:
        return QStringLiteral("XLSX");
    case Format::Xml:
        return QStringLiteral("XML");
    case Format::Html:
        return QStringLiteral("HTML");
    }
    return QString();
}

bool unzip(const QByteArray &archive, QMap<QString, QByteArray> *entries, QString *why)
{
    // The end record: its signature within the last 64 KiB (a comment may follow it).
    int end = -1;
    // The end record takes at least 22 bytes, so the search starts that far from the end. A
    // shorter archive never enters the loop.
    for (int at = archive.size() - 22; at >= 0 && at >= archive.size() - 22 - 65535; --at) {
        if (le32(archive, at) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0) {
        *why = QStringLiteral("no end record (cut or not a zip)");
        return false;
    }
    const int count = le16(archive, end + 10);
    // Offsets and sizes are kept in 64 bits because the file stores them as unsigned 32-bit
    // numbers, and they or their sums may not fit an int.
    qint64 at = le32(archive, end + 16);
    for (int i = 0; i < count; ++i) {
        // The 46 fixed bytes of an entry must lie before the end record. The reads and the int
        // cast that follow depend on this.
        if (at + 46 > end || le32(archive, int(at)) != 0x02014b50) {
            *why = QStringLiteral("central directory entry %1 broken").arg(i);
            return false;
        }
        const int c = int(at);
        const int method = le16(archive, c + 10);
        const quint32 crc = le32(archive, c + 16);
        const qint64 packed = le32(archive, c + 20);
        const qint64 size = le32(archive, c + 24);
        const int nameLength = le16(archive, c + 28);
        const qint64 local = le32(archive, c + 42);
        const QString name = QString::fromUtf8(archive.mid(c + 46, nameLength));
        // Name, extra field and comment follow the fixed part: with lengths 8, 0 and 0 the next
        // entry starts 54 bytes on.
        at += 46 + nameLength + le16(archive, c + 30) + le16(archive, c + 32);
        if (local + 30 > archive.size() || le32(archive, int(local)) != 0x04034b50) {
            *why = QStringLiteral("local header of %1 broken").arg(name);
            return false;
        }
        // The local header has its own name and extra lengths, which may differ from the central
        // ones. A header at 0 with lengths 8 and 0 puts the data at 38.
        const qint64 data = local + 30 + le16(archive, int(local) + 26) + le16(archive, int(local) + 28);
        if (data + packed > archive.size() || size > (1 << 28)) {
            *why = QStringLiteral("%1 runs past the end of the file").arg(name);
            return false;
        }
        const QByteArray raw = archive.mid(int(data), int(packed));
        QByteArray content;
        if (method == 0)
            content = raw;
        else if (method != 8 || !inflateRaw(raw, int(size), &content)) {
            *why = QStringLiteral("%1 does not inflate").arg(name);
            return false;
        }
        // The checksum covers the unpacked content, so it can be tested only after inflating.
        if (crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())) != crc) {
            *why = QStringLiteral("%1 fails its checksum").arg(name);
            return false;
        }
        // Entries unpacked before a failure stay in the map, so its content counts only when the
        // result is true. A repeated name keeps the last content.
        entries->insert(name, content);
    }
    return true;
}

Verdict checkBytes(const QByteArray &bytes, Format format)
{
    switch (format) {
    case Format::Csv:
        return checkCsv(bytes);
    case Format::Xlsx:
        return checkXlsx(bytes);
    case Format::Xml:
        return checkXml(bytes);
    case Format::Html:
        return checkHtml(bytes);
    }
    // Reached only with a value outside the enum.
    return bad(QStringLiteral("unknown format"));
}

Verdict checkFile(const QString &path, Format format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return bad(QStringLiteral("cannot be read: ") + file.errorString());
    return checkBytes(file.readAll(), format);
}

} // namespace ExportCheck
