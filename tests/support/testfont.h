#ifndef TV_TESTS_SUPPORT_TESTFONT_H
#define TV_TESTS_SUPPORT_TESTFONT_H

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QString>

namespace tvtest {

// Makes DejaVu Sans 12 pt (fonts-dejavu-core, installed by scripts/setup-deps.sh; the size
// of Qt's offscreen default) the application's font, for tests whose widgets size themselves
// by their text: with another default face a status bar comes out a few pixels apart.
// Returns an error when the face is not there, matched exactly.
inline QString useTestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    const QFontInfo resolved(font);
    if (resolved.family() != font.family())
        return QStringLiteral("The test font DejaVu Sans is missing (got \"%1\"); "
                              "scripts/setup-deps.sh installs it (fonts-dejavu-core)")
            .arg(resolved.family());
    QApplication::setFont(font);
    return QString();
}

} // namespace tvtest

#endif
