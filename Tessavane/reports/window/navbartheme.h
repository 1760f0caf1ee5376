#pragma once

#include <QString>
#include <QStringList>

// The navigation bar's themes: one style sheet template, ":/styles/navbar.css", whose
// "$color_..." and "$image_..." variables each theme fills with its own colours and images.
class NavBarTheme
{
public:
    static QStringList names();
    // The theme a theme name or its old style sheet path (the name under ":/styles/", ".css") stands
    // for; empty when it names none.
    static QString themeOf(const QString &nameOrPath);
    // The template filled with the theme's values; empty for an unknown theme or a missing template.
    static QString styleSheet(const QString &theme);
};
