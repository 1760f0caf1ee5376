#include "reports/window/navbartheme.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

const QString TemplatePath = QStringLiteral(":/styles/navbar.css");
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

const ThemeValues Themes[] = {
    {"office2003blue", "rgba(0, 45, 150)", "rgba(89, 135, 214)", "rgba(0, 45, 150)", "rgba(0, 45, 150)",
     "rgba(203, 225, 252)", "rgba(158, 196, 245)", "rgba(125, 166, 227)", "rgba(89, 135, 214)",
     "rgba(255, 255, 255)", "rgb(158, 190, 245)", "downarrowblue.png"},
    {"office2003gray", "rgba(124, 124, 148)", "rgba(165, 164, 189)", "rgba(0, 0, 0)", "rgba(124, 124, 148)",
     "rgba(249, 249, 255)", "rgba(225, 226, 236)", "rgba(205, 206, 220)", "rgba(165, 164, 189)",
     "rgba(0, 0, 0)", "rgb(225, 226, 236)", "downarrowgray.png"},
    {"office2003green", "rgba(96, 128, 88)", "rgba(165, 185, 133)", "rgba(30, 60, 20)", "rgba(96, 128, 88)",
     "rgba(233, 240, 213)", "rgba(208, 222, 176)", "rgba(188, 206, 152)", "rgba(165, 185, 133)",
     "rgba(30, 60, 20)", "rgb(208, 222, 176)", "downarrowgreen.png"},
    {"office2003silver", "rgba(124, 124, 148)", "rgba(177, 176, 195)", "rgba(0, 0, 0)", "rgba(124, 124, 148)",
     "rgba(243, 243, 247)", "rgba(225, 225, 234)", "rgba(209, 209, 221)", "rgba(177, 176, 195)",
     "rgba(0, 0, 0)", "rgb(225, 225, 234)", "downarrowgray.png"},
    {"office2007black", "rgba(76, 83, 92)", "rgba(200, 204, 209)", "rgba(0, 0, 0)", "rgba(76, 83, 92)",
     "rgba(240, 241, 242)", "rgba(201, 205, 210)", "rgba(180, 185, 191)", "rgba(206, 210, 215)",
     "rgba(0, 0, 0)", "rgb(221, 224, 228)", "downarrowblack.png"},
    {"office2007blue", "rgba(101, 147, 207)", "rgba(191, 219, 255)", "rgba(21, 66, 139)",
     "rgba(101, 147, 207)", "rgba(227, 239, 255)", "rgba(196, 221, 255)", "rgba(173, 209, 255)",
     "rgba(193, 217, 255)", "rgba(21, 66, 139)", "rgb(214, 232, 255)", "downarrowblue.png"},
    {"office2007silver", "rgba(111, 112, 116)", "rgba(218, 223, 230)", "rgba(21, 66, 139)",
     "rgba(119, 118, 151)", "rgba(235, 238, 250)", "rgba(214, 218, 228)", "rgba(197, 199, 209)",
     "rgba(219, 222, 226)", "rgba(21, 66, 139)", "rgb(238, 238, 244)", "downarrowblue.png"},
};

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
    const QString suffix = name.mid(QStringLiteral("office").size());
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
    for (auto it = variable.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        sheet += text.midRef(done, match.capturedStart() - done);
        sheet += variables.value(match.captured(), match.captured());
        done = match.capturedEnd();
    }
    sheet += text.midRef(done);
    return sheet;
}
