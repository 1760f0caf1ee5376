/*
 * Builds the navigation bar's style sheet by filling one template with the values of a named
 * theme. All theme data sits in a constant table. A lookup by exact name finds the row, the row
 * becomes a map from variable name to text, and a single pass over the template swaps each
 * variable for its text. Nothing is cached but the compiled pattern, so each request for a known
 * theme reads the template again. An unknown name gives an empty result, not a default theme.
 */
#include "reports/window/navbartheme.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

const QString TemplatePath = QStringLiteral(":/styles/navbar.css");
// Used in two directions: themeOf strips this prefix from an old path, and variablesOf puts it
// before image file names.
const QString StylePrefix = QStringLiteral(":/styles/");
const QString StyleSuffix = QStringLiteral(".css");

// What sets one theme apart; the splitter and size-grip images follow the theme's name
// ("office2007silver" -> "splitter2007silver.png", "sizegrip2007silver.png").
struct ThemeValues
{
    const char *name;
    const char *border;
    const char *headerEnd;
    const char *headerText;
    const char *splitterEnd;
    const char *buttonTop;
    const char *buttonUpper;
    const char *buttonLower; // also the popup's background
    const char *buttonBottom;
    const char *buttonText; // also the collapsed title's text
    const char *titleBackground;
    const char *arrow;
};

// The rows are filled by position and their fields share one type, so the compiler does not notice
// two swapped colours or a field added in the wrong place. The texts go into the sheet as written.
// The row order is also the order names() returns.
const ThemeValues Themes[] = {
    {"office2003blue", "rgb(0, 45, 150)", "rgb(89, 135, 214)", "rgb(0, 45, 150)", "rgb(0, 45, 150)",
     "rgb(203, 225, 252)", "rgb(158, 196, 245)", "rgb(125, 166, 227)", "rgb(89, 135, 214)",
     "rgb(255, 255, 255)", "rgb(158, 190, 245)", "downarrowblue.png"},
    {"office2003gray", "rgb(124, 124, 148)", "rgb(165, 164, 189)", "rgb(0, 0, 0)", "rgb(124, 124, 148)",
     "rgb(249, 249, 255)", "rgb(225, 226, 236)", "rgb(205, 206, 220)", "rgb(165, 164, 189)", "rgb(0, 0, 0)",
     "rgb(225, 226, 236)", "downarrowgray.png"},
    {"office2003green", "rgb(96, 128, 88)", "rgb(165, 185, 133)", "rgb(30, 60, 20)", "rgb(96, 128, 88)",
     "rgb(233, 240, 213)", "rgb(208, 222, 176)", "rgb(188, 206, 152)", "rgb(165, 185, 133)",
     "rgb(30, 60, 20)", "rgb(208, 222, 176)", "downarrowgreen.png"},
    {"office2003silver", "rgb(124, 124, 148)", "rgb(177, 176, 195)", "rgb(0, 0, 0)", "rgb(124, 124, 148)",
     "rgb(243, 243, 247)", "rgb(225, 225, 234)", "rgb(209, 209, 221)", "rgb(177, 176, 195)", "rgb(0, 0, 0)",
     "rgb(225, 225, 234)", "downarrowgray.png"},
    {"office2007black", "rgb(76, 83, 92)", "rgb(200, 204, 209)", "rgb(0, 0, 0)", "rgb(76, 83, 92)",
     "rgb(240, 241, 242)", "rgb(201, 205, 210)", "rgb(180, 185, 191)", "rgb(206, 210, 215)", "rgb(0, 0, 0)",
     "rgb(221, 224, 228)", "downarrowblack.png"},
    {"office2007blue", "rgb(101, 147, 207)", "rgb(191, 219, 255)", "rgb(21, 66, 139)", "rgb(101, 147, 207)",
     "rgb(227, 239, 255)", "rgb(196, 221, 255)", "rgb(173, 209, 255)", "rgb(193, 217, 255)",
     "rgb(21, 66, 139)", "rgb(214, 232, 255)", "downarrowblue.png"},
    {"office2007silver", "rgb(111, 112, 116)", "rgb(218, 223, 230)", "rgb(21, 66, 139)", "rgb(119, 118, 151)",
     "rgb(235, 238, 250)", "rgb(214, 218, 228)", "rgb(197, 199, 209)", "rgb(219, 222, 226)",
     "rgb(21, 66, 139)", "rgb(238, 238, 244)", "downarrowblue.png"},
};

// The match is exact and case-sensitive. The pointer leads into the constant table, so it stays
// valid for the whole run and must not be deleted.
const ThemeValues *findTheme(const QString &name)
{
    for (const ThemeValues &theme : Themes) {
        if (name == QLatin1String(theme.name))
            return &theme;
    }
    return nullptr;
}

QHash<QString, QString> variablesOf(const ThemeValues &theme)
{
    const QString name = QLatin1String(theme.name);
    // Drops the first six characters, "office2003blue" becoming "2003blue". A new theme must begin
    // with "office" as well, or its image names come out cut in the wrong place.
    const QString suffix = name.mid(QStringLiteral("office").size());
    // The keys keep their dollar sign because they are looked up with the whole matched text.
    return {
        {QStringLiteral("$theme"), name},
        {QStringLiteral("$color_border"), QLatin1String(theme.border)},
        {QStringLiteral("$color_header_end"), QLatin1String(theme.headerEnd)},
        {QStringLiteral("$color_header_text"), QLatin1String(theme.headerText)},
        {QStringLiteral("$color_splitter_end"), QLatin1String(theme.splitterEnd)},
        {QStringLiteral("$color_button_top"), QLatin1String(theme.buttonTop)},
        {QStringLiteral("$color_button_upper"), QLatin1String(theme.buttonUpper)},
        {QStringLiteral("$color_button_lower"), QLatin1String(theme.buttonLower)},
        {QStringLiteral("$color_button_bottom"), QLatin1String(theme.buttonBottom)},
        {QStringLiteral("$color_button_text"), QLatin1String(theme.buttonText)},
        {QStringLiteral("$color_title_background"), QLatin1String(theme.titleBackground)},
        {QStringLiteral("$image_splitter"),
         StylePrefix + QStringLiteral("splitter") + suffix + QStringLiteral(".png")},
        {QStringLiteral("$image_arrow"), StylePrefix + QLatin1String(theme.arrow)},
        {QStringLiteral("$image_sizegrip"),
         StylePrefix + QStringLiteral("sizegrip") + suffix + QStringLiteral(".png")},
    };
}

} // namespace

QStringList NavBarTheme::names()
{
    QStringList list;
    for (const ThemeValues &theme : Themes)
        list << QLatin1String(theme.name);
    return list;
}

QString NavBarTheme::themeOf(const QString &nameOrPath)
{
    QString name = nameOrPath;
    // For ":/styles/office2007blue.css" the length is 27, so mid(9, 27 - 9 - 4) takes the 14
    // characters of "office2007blue". Text without both ends is looked up unchanged.
    if (name.startsWith(StylePrefix) && name.endsWith(StyleSuffix))
        name = name.mid(StylePrefix.size(), name.size() - StylePrefix.size() - StyleSuffix.size());
    return findTheme(name) ? name : QString();
}

QString NavBarTheme::styleSheet(const QString &theme)
{
    const ThemeValues *values = findTheme(theme);
    if (!values)
        return QString();
    QFile file(TemplatePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString text = QString::fromUtf8(file.readAll());
    const QHash<QString, QString> variables = variablesOf(*values);
    // One pass over the template, so a value is never read as a variable itself; a name
    // the table lacks stays as written.
    static const QRegularExpression variable(QStringLiteral("\\$[a-z_]+"));
    QString sheet;
    int done = 0;
    // Each turn copies the plain text since the last match, then the value. The pattern takes the
    // longest run of small letters and underscores, so a letter straight after a variable would
    // become part of its name.
    for (auto it = variable.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        sheet += text.midRef(done, match.capturedStart() - done);
        sheet += variables.value(match.captured(), match.captured());
        done = match.capturedEnd();
    }
    // The text after the last variable; with no variable in the template, done is still 0 and this
    // is the whole text.
    sheet += text.midRef(done);
    return sheet;
}
