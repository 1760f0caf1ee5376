#pragma once

#include <QJsonDocument>
#include <QString>

// The one reader of JSON texts that come from outside: the server's messages, project
// files and settings. Qt's reader keeps the last of two members with one name, and when
// the member it drops holds an object or array, that container is never freed: a text
// repeated by a hostile peer would leak on every message. Such a text is refused here
// before Qt's reader sees it; RFC 8259 leaves it undefined anyway.
namespace JsonText {

// The document, or a null one when the text is no JSON or repeats a member's name in an
// object; *error (when given) then says why.
QJsonDocument read(const QByteArray &utf8, QString *error = nullptr);
QJsonDocument read(const QString &text, QString *error = nullptr);

// The first member name an object of the text repeats, with *offset its byte offset, or
// a null string when none does. Stops at the first fault of syntax: Qt's reader refuses
// the rest, and what it refuses it frees.
QString repeatedName(const QByteArray &utf8, int *offset = nullptr);

} // namespace JsonText
