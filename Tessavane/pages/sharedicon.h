#pragma once

#include <QIcon>
#include <QString>

// An icon from the application's resources, made once and shared by every
// item that asks for it: each QIcon made from a file reads the file's header,
// which on a page of thousands of items costs more than the items themselves.
QIcon sharedIcon(const QString &resourcePath);
