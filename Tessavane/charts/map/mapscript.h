#pragma once

#include <QString>
#include <QStringList>

// Texts that go into the map page's scripts: every value arrives in the page
// as the very text it was, and none can end its literal or its script block.
namespace MapScript {

// The text escaped for a JavaScript string literal in single or double quotes.
QString escape(const QString &text);
// The text as a double-quoted JavaScript string literal.
QString stringLiteral(const QString &text);
// `name('a','b',...)` with every argument a single-quoted literal.
QString call(const QString &name, const QStringList &arguments);

} // namespace MapScript
