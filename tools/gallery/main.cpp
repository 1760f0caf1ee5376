// Gallery of the widget kit: every widget in one window with the application style.
#include "galleryicons.h"

#include "widgets/kit/animatedtreeview.h"
#include "widgets/kit/aspectratiolabel.h"
#include "widgets/kit/connectionlostdialog.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/giflabel.h"
#include "widgets/kit/kitresources.h"
#include "widgets/kit/mtreeview.h"
#include "widgets/kit/overlays.h"
#include "widgets/kit/scalingbutton.h"
#include "widgets/kit/statusmesagedialog.h"
#include "widgets/kit/tsbackgroundanimation.h"
#include "widgets/style/manhattanstyle.h"
#include "widgets/style/styledbar.h"
#include "widgets/style/stylehelper.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <cstdio>

namespace {

// A stand-in for a trend plot: grid and curve, with the busy indicator over them.
class PlotPlaceholder : public QWidget, public TsBackgroundAnimation
{
public:
    // QWidget is the first base, so it is already constructed when `this` is handed to the
    // animation base. The minimum height keeps the plot visible when the layout has little room to
    // give.
    explicit PlotPlaceholder(QWidget *parent = nullptr)
        : QWidget(parent)
        , TsBackgroundAnimation(this)
    {
        setMinimumHeight(120);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before paintAnimation() runs. Qt allows one active
            // painter per widget, so a second one begun on this widget while the first is alive
            // would fail.
            QPainter p(this);
            p.fillRect(rect(), Qt::white);
            p.setPen(QColor(225, 228, 232));
            for (int x = 0; x < width(); x += 40) {
                p.drawLine(x, 0, x, height());
            }
            for (int y = 0; y < height(); y += 30) {
                p.drawLine(0, y, width(), y);
            }
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(6, 113, 161), 2));
            QPolygonF curve;
            // One point every 8 pixels. The y factor runs from 0.25 to 0.85, so at a height of 120
            // the curve stays between 30 and 102. Dividing by 45.0 gives a period of about 283
            // pixels, whatever the width.
            for (int x = 0; x < width(); x += 8) {
                curve << QPointF(x, height() * (0.55 + 0.3 * qSin(x / 45.0)));
            }
            p.drawPolyline(curve);
        }
        // Last, so that whatever it paints lands over the grid and the curve.
        paintAnimation(event);
    }
};

// The model belongs to the given parent. It starts with no rows, so the first sample lands in row
// 0, and each row must list its cells in the order of the header labels.
QStandardItemModel *alarmModel(QObject *parent)
{
    auto *model = new QStandardItemModel(0, 5, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Alarm"),
                                      QStringLiteral("Description"), QStringLiteral("Value"),
                                      QStringLiteral("State")});
    // The narrow literals become QStrings by way of UTF-8, so the degree sign needs this source to
    // stay UTF-8 encoded.
    const QStringList rows[] = {
        {"09:41:07", "Tank1 High", "Level above 80 m", "82.4", "Triggered"},
        {"09:38:52", "Pump1 Fault", "Motor protection tripped", "1", "Acknowledged"},
        {"09:12:30", "Temp Low", "Tank temperature below 4 °C", "3.8", "Idle"},
        {"08:57:14", "Valve1 Travel", "Valve did not reach its position", "47", "Triggered"},
    };
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &cell : row) {
            items << new QStandardItem(cell);
        }
        // appendRow() takes ownership of the items; they are freed with the model.
        model->appendRow(items);
    }
    return model;
}

// Returns a box without a parent; the layout that receives it becomes responsible for that. The
// labels need no explicit parent either, since adding them to a layout installed on the box
// reparents them to it.
QWidget *dialogIcons()
{
    auto *box = new QGroupBox(QStringLiteral("Message dialog icons"));
    // The icons are drawn for the dialog's white body.
    box->setStyleSheet(QStringLiteral("QGroupBox { background: white; }"));
    auto *grid = new QGridLayout(box);
    // The entry order gives the columns from left to right. The exit picture is a still PNG, but
    // it goes through the same setGif() call as the animated ones.
    const struct
    {
        const char *path;
        const char *caption;
    } icons[] = {{":/images/jobcomplete.gif", "Job complete"},
                 {":/images/warning.gif", "Warning"},
                 {":/images/info.gif", "Information"},
                 {":/images/exit.png", "Exit"},
                 {":/images/write-value.gif", "Write value"}};
    int column = 0;
    for (const auto &icon : icons) {
        auto *label = new GifLabel;
        label->setAlignment(Qt::AlignCenter);
        label->setGif(QString::fromLatin1(icon.path));
        auto *caption = new QLabel(QString::fromLatin1(icon.caption));
        caption->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 0, column);
        grid->addWidget(caption, 1, column);
        ++column;
    }
    return box;
}

QWidget *menuButtons()
{
    // The main window's black menu row: five buttons sharing the smallest best-fit size.
    auto *row = new QWidget;
    // The declarations have no selector, so they apply to the row and also to the widgets inside
    // it. That is how the buttons get the black ground, the light text and no border.
    row->setStyleSheet(
        QStringLiteral("background-color: rgba(0, 0, 0, 255);\ncolor : #ECECEA;\nborder: none;"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 4);
    QList<ScalingButton *> buttons;
    for (const char *text : {"Pages", "Alarms", "Reports", "Settings", "Log out"}) {
        auto *button = new ScalingButton;
        button->setText(QString::fromLatin1(text));
        button->setFixedSize(110, 34);
        layout->addWidget(button);
        buttons << button;
    }
    layout->addStretch();
    // Runs on the first pass of the event loop, in two steps: find the smallest best-fit size,
    // then give it to all buttons. Best fits of 14, 11 and 12 would set all three to 11. The row
    // is the context object and the parent of the buttons, so if it is destroyed first the lambda
    // is dropped and the captured pointers are not used.
    QTimer::singleShot(0, row, [buttons] {
        int size = INT_MAX;
        for (ScalingButton *button : buttons) {
            size = qMin(size, button->bestFitFontSize());
        }
        for (ScalingButton *button : buttons) {
            button->resizeFont(size);
        }
    });
    return row;
}

QWidget *loginBox()
{
    auto *box = new QGroupBox(QStringLiteral("Login box with the kit's style sheet"));
    auto *outer = new QVBoxLayout(box);
    auto *inner = new QWidget;
    // A style sheet can select a widget by its object name, so changing this string can detach
    // rules written for it.
    inner->setObjectName(QStringLiteral("widget_loginBox"));
    inner->setAutoFillBackground(true);
    QPalette pal = inner->palette();
    // The Window role is the colour that autoFillBackground paints; without that flag this setting
    // would not be drawn by the widget itself.
    pal.setColor(QPalette::Window, QColor(0x90, 0xA4, 0xAE));
    inner->setPalette(pal);
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(16, 8, 16, 8);
    auto *user = new QLineEdit;
    user->setPlaceholderText(QStringLiteral("Username"));
    user->setText(QStringLiteral("operator"));
    auto *password = new QLineEdit;
    password->setPlaceholderText(QStringLiteral("Password"));
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(user);
    layout->addWidget(password);
    auto *login = new QPushButton(QStringLiteral("Log In"));
    layout->addWidget(login);
    auto *progress = new QProgressBar;
    // A progress bar ranges from 0 to 100 by default, so this fills 40 percent of it.
    progress->setValue(40);
    layout->addWidget(progress);
    outer->addWidget(inner);
    return box;
}

// The main window's way of building the application style sheet.
QString applicationStyleSheet()
{
    // Joins the sheets in case-insensitive name order, then replaces the variables in the joined
    // text. Order matters because, between rules of equal weight, the later one wins: a rule in
    // b.qss overrides its equal in A.qss. A file that can't be opened adds nothing.
    QString sheet;
    const QDir styles(QStringLiteral(":/styles"));
    for (const QString &name :
         styles.entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        QFile file(styles.filePath(name));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            sheet += QString::fromUtf8(file.readAll());
        }
    }
    // Replacement is plain text in table order, so "color: $color_mid1" becomes "color: #78c4ed".
    // A name that is the beginning of another must come after the longer one, or it would eat the
    // start of it.
    const QPair<const char *, const char *> variables[] = {{"$color_primary_dark", "#1D89D8"},
                                                           {"$color_primary_base", "#26A1E2"},
                                                           {"$color_mid1", "#78c4ed"},
                                                           {"$color_mid2", "#d2ebf9"},
                                                           {"$color_primary_light", "#e9f5fc"},
                                                           {"$color_secondary_base", "#E65100"},
                                                           {"$color_secondary_light", "#FCF9F5"},
                                                           {"$combobox_dropdown_width", "15px"}};
    for (const auto &variable : variables) {
        sheet.replace(QLatin1String(variable.first), QLatin1String(variable.second));
    }
    return sheet;
}

// Builds the demo page as a tool bar above a grid of three columns: icons and logo in row 0, menu
// buttons across row 1, the alarm list and busy indicators in row 2, and the overlay and login
// samples in row 3. The layouts take over the parentless widgets, so the returned page owns the
// whole tree.
QWidget *overviewPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new Utils::StyledBar;
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 0, 0, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(new QLabel(QStringLiteral("Plant / Overview")));
    // The stretch takes the spare width and pushes the buttons to the right end of the bar.
    barLayout->addStretch();
    for (const char *text : {"Zoom in", "Zoom out", "Layers"}) {
        auto *button = new QToolButton;
        button->setText(QString::fromLatin1(text));
        barLayout->addWidget(button);
    }
    layout->addWidget(bar);

    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(10);
    // The stretch factor gives the body all the extra height, so the bar keeps its own.
    layout->addWidget(body, 1);

    grid->addWidget(dialogIcons(), 0, 0, 1, 2);

    auto *logo = new AspectRatioLabel;
    logo->setPixmap(GalleryIcons::logo());
    // The picture follows the label's size, so it must not drive the layout.
    logo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // With an Ignored policy the size hint no longer counts, so this minimum is what keeps the
    // logo from being squeezed to nothing.
    logo->setMinimumSize(160, 60);
    logo->setAlignment(Qt::AlignCenter);
    grid->addWidget(logo, 0, 2);

    grid->addWidget(menuButtons(), 1, 0, 1, 3);

    auto *alarmsBox = new QGroupBox(QStringLiteral("Tree view with column chooser and grid"));
    auto *alarmsLayout = new QVBoxLayout(alarmsBox);
    auto *alarms = new MTreeView;
    // setModel() does not take ownership, so the view is also made the model's parent and the two
    // go away together.
    alarms->setModel(alarmModel(alarms));
    alarms->setRootIsDecorated(false);
    alarms->showGrids();
    alarms->arrangeColumnWidths();
    // Set after arrangeColumnWidths(), so that this explicit width for the Description column
    // replaces the one arranged before.
    alarms->setColumnWidth(2, 230);
    alarmsLayout->addWidget(alarms);
    grid->addWidget(alarmsBox, 2, 0, 1, 2);

    auto *busyBox = new QGroupBox(QStringLiteral("Busy indicators"));
    auto *busyLayout = new QVBoxLayout(busyBox);
    auto *animatedTree = new AnimatedTreeView;
    // Headers without rows: the tree has nothing to list, which leaves its area free for the
    // indicator.
    auto *reportModel = new QStandardItemModel(0, 3, animatedTree);
    reportModel->setHorizontalHeaderLabels(
        {QStringLiteral("Tag"), QStringLiteral("Value"), QStringLiteral("Unit")});
    animatedTree->setModel(reportModel);
    animatedTree->setAnimation(QStringLiteral(":/images/load.gif"));
    busyLayout->addWidget(animatedTree);
    auto *plot = new PlotPlaceholder;
    plot->setAnimation(QStringLiteral(":/images/preload.gif"));
    busyLayout->addWidget(plot);
    grid->addWidget(busyBox, 2, 2);

    auto *lostBox = new QGroupBox(QStringLiteral("Page with the connection-lost overlay"));
    auto *lostLayout = new QVBoxLayout(lostBox);
    auto *pageStandIn = new QWidget;
    pageStandIn->setMinimumHeight(120);
    pageStandIn->setAutoFillBackground(true);
    QPalette pal = pageStandIn->palette();
    pal.setColor(QPalette::Window, QColor(30, 42, 54));
    pageStandIn->setPalette(pal);
    auto *standInLayout = new QHBoxLayout(pageStandIn);
    auto *tagText = new QLabel(QStringLiteral("Tank1 level  82.4 m    Pump1  running"));
    tagText->setStyleSheet(QStringLiteral("color: #d2ebf9; font-size: 15px;"));
    standInLayout->addWidget(tagText);
    auto *disable = new DisableOverlay(pageStandIn);
    disable->setText(QStringLiteral("Reconnecting..."));
    lostLayout->addWidget(pageStandIn);
    grid->addWidget(lostBox, 3, 0);
    grid->addWidget(loginBox(), 3, 1);

    auto *debugBox = new QGroupBox(QStringLiteral("Debug overlay"));
    auto *debugLayout = new QVBoxLayout(debugBox);
    auto *debugHost = new QWidget;
    debugHost->setMinimumHeight(120);
    debugHost->setAutoFillBackground(true);
    // Reuses the palette prepared for the connection-lost sample, so both overlay hosts have the
    // same dark ground.
    debugHost->setPalette(pal);
    auto *debug = new DebugOverlay(debugHost);
    // The last message carries markup on purpose: the overlay should show the tags as typed
    // instead of bold text.
    debug->appendMessages({QStringLiteral("09:41:07 tag request 256 ids"),
                           QStringLiteral("09:41:07 tag state 256"), QStringLiteral("09:41:08 clock sent"),
                           QStringLiteral("09:41:08 <b>not bold</b>")});
    debug->updateView();
    debugLayout->addWidget(debugHost);
    grid->addWidget(debugBox, 3, 2);
    // Row 2, with the alarm list and the busy indicators, takes the height left over by the other
    // rows.
    grid->setRowStretch(2, 1);

    // Overlays size themselves from their parents; show them once the page is laid out.
    QTimer::singleShot(0, page, [disable, debug, debugHost] {
        disable->show();
        debug->resize(debugHost->width() / 2, debugHost->height());
        debug->show();
    });
    return page;
}

QWidget *plainPage(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Returns a window without a parent that the caller must delete. It is not shown here; the timers
// started while building it wait for the event loop, by which time main() has resized and shown
// it.
QMainWindow *buildWindow()
{
    auto *window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Tessavane widget kit"));

    QMenuBar *menuBar = window->menuBar();
    for (const char *title : {"Application", "Pages", "View", "Help"}) {
        QMenu *menu = menuBar->addMenu(QString::fromLatin1(title));
        menu->addAction(QStringLiteral("Item"));
    }

    QToolBar *toolBar = window->addToolBar(QStringLiteral("Main"));
    toolBar->addAction(GalleryIcons::monitor(), QStringLiteral("Pages"));
    auto *withMenu = new QToolButton;
    withMenu->setText(QStringLiteral("Zoom"));
    withMenu->setPopupMode(QToolButton::MenuButtonPopup);
    // setMenu() does not transfer ownership, so the button is made the menu's parent.
    auto *zoomMenu = new QMenu(withMenu);
    zoomMenu->addAction(QStringLiteral("100 %"));
    withMenu->setMenu(zoomMenu);
    toolBar->addWidget(withMenu);
    toolBar->addSeparator();
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Plant/Overview"), QStringLiteral("Plant/Trends")});
    toolBar->addWidget(combo);
    toolBar->addSeparator();
    toolBar->addWidget(new QLabel(QStringLiteral("User: operator ")));
    auto *search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("Find tag"));
    search->setMaximumWidth(160);
    toolBar->addWidget(search);

    auto *tabs = new FancyTabWidget;
    tabs->insertTab(0, overviewPage(), GalleryIcons::monitor(), QStringLiteral("Overview"));
    tabs->insertTab(1, plainPage(QStringLiteral("Trends")), GalleryIcons::chart(), QStringLiteral("Trends"));
    tabs->insertTab(2, plainPage(QStringLiteral("Alarms")), GalleryIcons::bell(), QStringLiteral("Alarms"));
    tabs->insertTab(3, plainPage(QStringLiteral("Reports")), GalleryIcons::report(),
                    QStringLiteral("Reports"));
    tabs->insertTab(4, plainPage(QStringLiteral("Web")), GalleryIcons::globe(), QStringLiteral("Webview"));
    // Covers indexes 0 to 3 only. The Webview tab at index 4 keeps the state insertTab() gave it,
    // which leaves it out of this loop on purpose of comparison with the enabled ones.
    for (int i = 0; i < 4; ++i) {
        tabs->setTabEnabled(i, true);
    }
    tabs->updateTabWidth();
    tabs->setCurrentIndex(0);
    tabs->statusBar()->showMessage(QStringLiteral("Connected to 127.0.0.1:3344 as operator"));
    window->setCentralWidget(tabs);

    // Made after the central widget is set, because a child added later stacks above its earlier
    // siblings.
    auto *hint = new MessageOverlay(window);
    auto *connectionLost = new ConnectionLostDialog(window);
    connectionLost->hide();
    QTimer::singleShot(0, window,
                       [hint] { hint->show(QStringLiteral("Press F11 to exit full screen"), 60); });
    return window;
}

// Puts the window's picture at the top left and the dialogs in a row below it. Dialogs are
// separate windows, so grabbing the main window does not include them and each needs its own grab.
QImage compose(QMainWindow *window, const QList<QWidget *> &dialogs)
{
    const QImage main = window->grab().toImage();
    int dialogsWidth = 0;
    int dialogsHeight = 0;
    QList<QImage> shots;
    for (QWidget *dialog : dialogs) {
        shots << dialog->grab().toImage();
        dialogsWidth += shots.last().width() + 20;
        dialogsHeight = qMax(dialogsHeight, shots.last().height());
    }
    // Each dialog counts 20 extra pixels and drawing starts at x = 10, which leaves 10 at both
    // ends: widths 300 and 400 need 740, with pictures at 10 and 330. The extra height of 30 is a
    // gap of 20 above the tallest dialog and 10 below it.
    QImage sheet(qMax(main.width(), dialogsWidth), main.height() + dialogsHeight + 30, QImage::Format_RGB32);
    sheet.fill(QColor(200, 200, 200));
    QPainter p(&sheet);
    p.drawImage(0, 0, main);
    int x = 10;
    for (const QImage &shot : shots) {
        p.drawImage(x, main.height() + 20, shot);
        x += shot.width() + 20;
    }
    return sheet;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Comes before applicationStyleSheet(), which reads :/styles, and before any widget that asks
    // for a picture under :/images.
    initWidgetKitResources();
    Utils::StyleHelper::setBaseColor(Qt::darkGray);
    // The application takes ownership of the style object, so it is not deleted here.
    QApplication::setStyle(new ManhattanStyle(QStringLiteral("fusion")));
    app.setStyleSheet(applicationStyleSheet());

    const QStringList args = QApplication::arguments();
    const int shotIndex = args.indexOf(QStringLiteral("--screenshot"));
    // With "--screenshot out.png" the flag is at index 1 and the file at index 2. A flag without a
    // file after it gives an empty name, and the gallery then runs interactively.
    const QString shotFile =
        shotIndex >= 0 && shotIndex + 1 < args.size() ? args.at(shotIndex + 1) : QString();

    QMainWindow *window = buildWindow();
    window->resize(1360, 860);
    window->show();

    StatusMesageDialog about(StatusMessage);
    about.showDialog(QStringLiteral("Tolvarin SentrovaClient 0.9.141\n<b>Server text stays plain</b>"),
                     QStringLiteral("About"), IconInformation, QMessageBox::Ok | QMessageBox::Cancel);
    // Moved after showDialog(), so that a position chosen while showing does not replace this one.
    // For a 1360 by 860 client area at the origin, right() is 1359 and bottom() 859, which puts
    // this dialog at 719, 339 and the next at 719, 599.
    about.move(window->geometry().right() - 640, window->geometry().bottom() - 520);
    StatusMesageDialog entry(StatusValueInput);
    entry.setLimits(0, 100);
    entry.setInitialValue(42.5f);
    entry.showDialog(QStringLiteral("Setpoint (0 to 100)"), QStringLiteral("Set value"), IconWriteValue,
                     QMessageBox::Ok | QMessageBox::Cancel);
    entry.move(window->geometry().right() - 640, window->geometry().bottom() - 260);

    if (!shotFile.isEmpty()) {
        // The delay gives the zero timers and the animations time to run before the grab.
        // Capturing by reference works because these locals outlive app.exec(). The exit code
        // passed here is what exec() returns: 0 for a saved picture, 1 otherwise.
        QTimer::singleShot(1200, &app, [&] {
            const bool saved = compose(window, {&about, &entry}).save(shotFile);
            std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(shotFile));
            app.exit(saved ? 0 : 1);
        });
    }
    const int rc = app.exec();
    // The window must go while the QApplication still exists. The two dialogs, declared after the
    // application, are destroyed before it when main() returns.
    delete window;
    return rc;
}
