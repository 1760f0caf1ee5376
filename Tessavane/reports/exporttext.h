#pragma once

#include <QString>

// Text forms of one cell or header for the export file layouts.
namespace ExportText {

// A CSV field for the " ; " separated layout: a text that a spreadsheet program would
// run as a formula gets a leading apostrophe, and a text holding the separator, a quote
// or a line break is quoted with its quotes doubled.
QString csvField(const QString &text);

// Element content and attribute values of HTML: &, <, > and " as entities.
QString htmlEscaped(const QString &text);

// An XML attribute value: as HTML, plus tab and line breaks as character references so
// that readers do not fold them into spaces; characters XML cannot carry are dropped.
QString xmlAttributeValue(const QString &text);

// The attribute name of a column: "c" + column + "." + the header reduced to the
// letters a to z and A to Z (accents stripped), so any header gives a valid name.
QString xmlAttributeName(const QString &header, int column);

} // namespace ExportText
