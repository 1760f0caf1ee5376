#include "reports/window/reportwidgetform.h"

#include "reports/alarmreport/alarmreporting.h"
#include "reports/engine/reportplotwidget.h"
#include "reports/engine/slidingstackedwidget.h"
#include "reports/window/navbar.h"
#include "widgets/kit/animatedtreeview.h"
#include "widgets/kit/iconcontrast.h"
#include "widgets/kit/mtreeview.h"
#include "widgets/kit/rowwrap.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

template <typename W>
W *make(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QGridLayout *grid(QWidget *owner, const char *name, int margins = 0)
{
    auto *g = new QGridLayout(owner);
    g->setObjectName(QLatin1String(name));
    g->setContentsMargins(margins, margins, margins, margins);
    g->setSpacing(0);
    return g;
}

void setPointFont(QWidget *widget, int points, bool bold = false)
{
    QFont font = widget->font();
    font.setPointSize(points);
    font.setBold(bold);
    widget->setFont(font);
}

QPushButton *backButton(QWidget *parent, const char *name, int points = 10)
{
    auto *b = make<QPushButton>(parent, name);
    setPointFont(b, points);
    b->setIcon(QIcon(QStringLiteral(":/images/go-back-left-arrow.png")));
    b->setIconSize(QSize(40, 40));
    b->setMaximumHeight(50);
    IconContrast::fit(b); // the white arrow is made for the dark headers
    return b;
}

QLabel *darkFiller(QWidget *parent, const char *name)
{
    auto *l = make<QLabel>(parent, name);
    l->setStyleSheet(QStringLiteral("background: rgb(97, 97, 97);"));
    return l;
}

// A home tile: at least 190 x 150, and never narrower than its text, so a
// longer translation widens the tile (and the page scrolls) instead of being
// cut to "Etike...tları". A fixed least size would hide the text's need from
// the layout.
class HomeTile : public QToolButton
{
public:
    using QToolButton::QToolButton;
    // Qt's hint adds a blank's width on either side of the text; the least
    // width is the text with the tile's padding and border alone.
    QSize minimumSizeHint() const override
    {
        const QSize text =
            QToolButton::sizeHint() - QSize(2 * fontMetrics().horizontalAdvance(QLatin1Char(' ')), 0);
        return text.expandedTo(QSize(190, 150));
    }
    QSize sizeHint() const override { return QToolButton::sizeHint().expandedTo(QSize(190, 150)); }
};

QToolButton *tile(QWidget *parent, const char *name, const char *icon, const char *colours)
{
    QToolButton *t = make<HomeTile>(parent, name);
    if (icon[0])
        t->setIcon(QIcon(QLatin1String(icon)));
    t->setIconSize(QSize(50, 50));
    t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    t->setStyleSheet(QLatin1String(colours));
    return t;
}

QToolButton *flatButton(QWidget *parent, const char *name, const char *icon, bool textUnder)
{
    auto *t = make<QToolButton>(parent, name);
    t->setIcon(QIcon(QLatin1String(icon)));
    t->setIconSize(QSize(32, 32));
    t->setToolButtonStyle(textUnder ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    t->setAutoRaise(true);
    t->setStyleSheet(QStringLiteral(
        "QToolButton{border:none;background:none;color:black;font-family:Arial;font-size:12px;}"
        "QToolButton:hover{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgb(255,254,228),"
        "stop:0.4 rgb(255,233,168),stop:0.42 rgb(255,215,103),stop:1 rgb(255,230,159));}"
        "QToolButton:pressed{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgb(255,217,170),"
        "stop:0.4 rgb(255,187,110),stop:0.42 rgb(255,171,63),stop:1 rgb(254,225,122));}"));
    return t;
}

QSpinBox *plainSpin(QWidget *parent, const char *name, int lo, int hi)
{
    auto *s = make<QSpinBox>(parent, name);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setRange(lo, hi);
    return s;
}

void addEmptyItems(QComboBox *box, int count)
{
    for (int i = 0; i < count; ++i)
        box->addItem(QString());
}

const char *const ActionStyle =
    "QPushButton{color:white;font-weight:bold;border:1px solid;background:#1A80D4;"
    "padding:15px;}QPushButton:hover{background:#2193DC;}"
    "QPushButton:pressed{background:#FF3D00;}";

} // namespace

void Ui_ReportWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ReportWidget"));
    form->resize(876, 664);

    auto action = [form](const char *name) {
        auto *a = new QAction(form);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    actionOptions = action("actionOptions");
    actionConnect = action("actionConnect");
    actionExit = action("actionExit");
    actionTurkish = action("actionTurkish");
    actionEnglish = action("actionEnglish");
    actionClear_Logs = action("actionClear_Logs");
    actionBackup_Logs = action("actionBackup_Logs");

    gridLayout = grid(form, "gridLayout");
    stackedWidget = make<QStackedWidget>(form, "stackedWidget");
    gridLayout->addWidget(stackedWidget, 0, 0);
    widget_savedContainer = make<QWidget>(form, "widget_savedContainer");
    widget_savedContainer->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    gridLayout->addWidget(widget_savedContainer, 0, 1);
    gridLayout_savedFilters = grid(widget_savedContainer, "gridLayout_savedFilters");
    pushButton_showHideSF = make<QPushButton>(widget_savedContainer, "pushButton_showHideSF");
    pushButton_showHideSF->setCheckable(true);
    pushButton_showHideSF->setMaximumWidth(20);
    pushButton_showHideSF->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::MinimumExpanding);
    gridLayout_savedFilters->addWidget(pushButton_showHideSF, 0, 0);
    widget_pholder = make<QWidget>(widget_savedContainer, "widget_pholder");
    widget_pholder->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    gridLayout_savedFilters->addWidget(widget_pholder, 0, 1);

    // Every page is made inside its stack, never parentless and added after:
    // moving a built page under the form's style sheets restyles its whole tree
    // again, once for each stack it is moved into.
    // Page 0: home tiles.
    page_0 = make<QWidget>(stackedWidget, "page_0");
    page_0->setStyleSheet(QStringLiteral("background: rgb(243, 243, 243);"));
    gridLayout_6 = grid(page_0, "gridLayout_6");
    widget_headerMain = make<QWidget>(page_0, "widget_headerMain");
    widget_headerMain->setMinimumHeight(120);
    widget_headerMain->setStyleSheet(QStringLiteral("background: #1A80D4;"));
    label_4 = make<QLabel>(widget_headerMain, "label_4");
    label_4->setFont(QFont(QStringLiteral("Arial"), 19, QFont::Normal));
    label_4->setStyleSheet(QStringLiteral("color: white;"));
    label_4->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid(widget_headerMain, "gridLayout_7", 11)->addWidget(label_4, 0, 0);
    gridLayout_6->addWidget(widget_headerMain, 0, 0, 1, 6);
    gridLayout_6->addItem(new QSpacerItem(20, 184, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 2);
    gridLayout_6->addItem(new QSpacerItem(328, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    const char *tileFont =
        "color:white;font-family:'MS Shell Dlg 2';font-size:18pt;font-weight:bold;padding:15px;";
    toolButton_tags =
        tile(page_0, "toolButton_tags", ":/images/white-tag.png",
             QByteArray("QToolButton{border:1px solid #00897B;background:#1A80D4;") + tileFont +
                 "}QToolButton:hover{background:#2EB8EC;}QToolButton:pressed{background:"
                 "qradialgradient(cx:0.5,cy:0.5,radius:1,fx:0.5,fy:0.5,stop:0 #009688,stop:1 #004D40);}");
    toolButton_alarms =
        tile(page_0, "toolButton_alarms", ":/images/alarm-icon.png",
             QByteArray("QToolButton{border:1px solid #80CBC4;background:#2EB8EC;") + tileFont +
                 "}QToolButton:hover{background:#38D5F8;}QToolButton:pressed{background:#4DB6AC;}");
    const QByteArray eventsStyle =
        QByteArray("QToolButton{border:1px solid #80CBC4;background:#38D5F8;") + tileFont +
        "}QToolButton:hover{background:#9FE8FA;}QToolButton:pressed{background:#4DB6AC;}";
    toolButton_events = tile(page_0, "toolButton_events", ":/images/events-icon.png", eventsStyle);
    toolButton_reportTemplates = tile(page_0, "toolButton_reportTemplates", "", eventsStyle);
    gridLayout_6->addWidget(toolButton_tags, 2, 1);
    gridLayout_6->addWidget(toolButton_alarms, 2, 2);
    gridLayout_6->addWidget(toolButton_events, 2, 3);
    gridLayout_6->addItem(new QSpacerItem(327, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 5);
    gridLayout_6->addWidget(toolButton_reportTemplates, 3, 2);
    gridLayout_6->addItem(new QSpacerItem(20, 183, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 2);
    auto *logoStrip = make<QWidget>(page_0, "widget_2");
    logoStrip->setMinimumSize(270, 80);
    logoStrip->setStyleSheet(QStringLiteral("background: #CAF5FF;"));
    auto *logo = make<QWidget>(logoStrip, "widget");
    logo->setFixedSize(270, 62);
    logo->setStyleSheet(QStringLiteral("QWidget#widget{border-image: url(:/images/logo.png);}"));
    label_logoSubtitle = make<QLabel>(logo, "label_logoSubtitle");
    label_logoSubtitle->setStyleSheet(QStringLiteral("color: #3c3c3c;"));
    label_logoSubtitle->setGeometry(66, 36, 204, 22);
    label_logoSubtitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *logoGrid = grid(logoStrip, "gridLayout_8");
    logoGrid->addWidget(logo, 0, 1);
    logoGrid->addItem(new QSpacerItem(750, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    gridLayout_6->addWidget(logoStrip, 5, 0, 1, 7);
    stackedWidget->addWidget(page_0);

    // Page 1: tag logs.
    page_tag_logs = make<QWidget>(stackedWidget, "page_tag_logs");
    auto *gridLayout_2 = grid(page_tag_logs, "gridLayout_2");
    auto *header = make<QWidget>(page_tag_logs, "widget_header");
    header->setMinimumWidth(100);
    header->setStyleSheet(QStringLiteral("background: #424242;"));
    label_2 = make<QLabel>(header, "label_2");
    label_2->setFont(QFont(QStringLiteral("Arial"), 15));
    label_2->setStyleSheet(QStringLiteral("color: white;"));
    grid(header, "gridLayout_11", 11)->addWidget(label_2, 0, 0);
    gridLayout_2->addWidget(header, 0, 0);
    stackedWidget_tagReport = make<SlidingStackedWidget>(page_tag_logs, "stackedWidget_tagReport");
    gridLayout_2->addWidget(stackedWidget_tagReport, 1, 0);

    // Report kind.
    auto *page__0 = make<QWidget>(stackedWidget_tagReport, "page__0");
    auto *g0 = grid(page__0, "gridLayout_9");
    pushButton_backToMain = backButton(page__0, "pushButton_backToMain");
    pushButton_stations = make<QPushButton>(page__0, "pushButton_stations");
    pushButton_stations->setMaximumHeight(100);
    setPointFont(pushButton_stations, 10);
    pushButton_allTags = make<QPushButton>(page__0, "pushButton_allTags");
    pushButton_allTags->setMaximumHeight(100);
    setPointFont(pushButton_allTags, 10);
    auto *picture = make<QLabel>(page__0, "label_3");
    picture->setPixmap(QPixmap(QStringLiteral(":/images/report-analysis.png")));
    picture->setAlignment(Qt::AlignCenter);
    g0->addWidget(pushButton_backToMain, 0, 0);
    g0->addWidget(pushButton_stations, 1, 0);
    g0->addWidget(pushButton_allTags, 2, 0);
    g0->addWidget(darkFiller(page__0, "label_10"), 3, 0, 2, 1);
    g0->addWidget(picture, 0, 1, 5, 1);
    stackedWidget_tagReport->addWidget(page__0);

    // Channels.
    auto *page__1 = make<QWidget>(stackedWidget_tagReport, "page__1");
    auto *g1 = grid(page__1, "gridLayout_10");
    pushButton_backToReportselection = backButton(page__1, "pushButton_backToReportselection");
    g1->addWidget(pushButton_backToReportselection, 0, 0);
    g1->addWidget(darkFiller(page__1, "label_11"), 1, 0, 2, 1);
    auto *channelsBox = make<QWidget>(page__1, "widget_channelsBox");
    auto *g16 = new QGridLayout(channelsBox);
    g16->setObjectName(QStringLiteral("gridLayout_16"));
    lineEdit_chfilter = make<QLineEdit>(channelsBox, "lineEdit_chfilter");
    checkBox_hideCh = make<QCheckBox>(channelsBox, "checkBox_hideCh");
    checkBox_hideCh->setChecked(true);
    treeView_channels = make<MTreeView>(channelsBox, "treeView_channels");
    g16->addWidget(lineEdit_chfilter, 0, 1);
    g16->addWidget(checkBox_hideCh, 0, 2);
    g16->addWidget(treeView_channels, 1, 1, 2, 2);
    g1->addWidget(channelsBox, 0, 1, 3, 1);
    stackedWidget_tagReport->addWidget(page__1);

    // Tags.
    auto *page__2 = make<QWidget>(stackedWidget_tagReport, "page__2");
    auto *g2 = grid(page__2, "gridLayout_22");
    pushButton_backToChannels = backButton(page__2, "pushButton_backToChannels");
    g2->addWidget(pushButton_backToChannels, 0, 0);
    g2->addWidget(darkFiller(page__2, "label_12"), 1, 0, 2, 1);
    auto *tagsBox = make<QWidget>(page__2, "widget_tagsBox");
    auto *g23 = new QGridLayout(tagsBox);
    g23->setObjectName(QStringLiteral("gridLayout_23"));
    splitter = make<QSplitter>(tagsBox, "splitter");
    splitter->setOrientation(Qt::Horizontal);
    g23->addWidget(splitter, 0, 1, 2, 1);
    auto *tagPane = make<QWidget>(splitter, "widget_5");
    auto *g12 = new QGridLayout(tagPane);
    g12->setObjectName(QStringLiteral("gridLayout_12"));
    auto *filterBar = make<QWidget>(tagPane, "widget_8");
    auto *g17 = grid(filterBar, "gridLayout_17");
    g17->setHorizontalSpacing(6);
    label_13 = make<QLabel>(filterBar, "label_13");
    comboBox_tagFilterType = make<QComboBox>(filterBar, "comboBox_tagFilterType");
    comboBox_tagFilterType->setSizeAdjustPolicy(QComboBox::AdjustToContents); // its texts come later
    addEmptyItems(comboBox_tagFilterType, 31);
    lineEdit_tagFilter = make<QLineEdit>(filterBar, "lineEdit_tagFilter");
    checkBox_hdTags = make<QCheckBox>(filterBar, "checkBox_hdTags");
    g17->addWidget(label_13, 0, 2);
    g17->addWidget(comboBox_tagFilterType, 0, 3);
    g17->addWidget(lineEdit_tagFilter, 0, 4);
    g17->addWidget(checkBox_hdTags, 0, 5);
    treeView_tags = make<MTreeView>(tagPane, "treeView_tags");
    pushButton_addSelectedTags = make<QPushButton>(tagPane, "pushButton_addSelectedTags");
    pushButton_addSelectedTags->setMinimumHeight(50);
    g12->addWidget(filterBar, 0, 0);
    g12->addWidget(treeView_tags, 1, 0);
    g12->addWidget(pushButton_addSelectedTags, 2, 0);
    splitter->addWidget(tagPane);
    auto *selectionPane = make<QWidget>(splitter, "widget_7");
    auto *g20 = new QGridLayout(selectionPane);
    g20->setObjectName(QStringLiteral("gridLayout_20"));
    treeView_selectedTags = make<MTreeView>(selectionPane, "treeView_selectedTags");
    pushButton_clearSelectedTags = make<QPushButton>(selectionPane, "pushButton_clearSelectedTags");
    pushButton_clearSelectedTags->setMinimumHeight(50);
    pushButton_reportSelectedTags = make<QPushButton>(selectionPane, "pushButton_reportSelectedTags");
    pushButton_reportSelectedTags->setMinimumHeight(50);
    g20->addWidget(make<QLabel>(selectionPane, "label_5"), 0, 0, 1, 2);
    g20->addWidget(treeView_selectedTags, 1, 0, 1, 2);
    g20->addWidget(pushButton_clearSelectedTags, 2, 0);
    g20->addWidget(pushButton_reportSelectedTags, 2, 1);
    splitter->addWidget(selectionPane);
    g2->addWidget(tagsBox, 0, 1, 3, 1);
    stackedWidget_tagReport->addWidget(page__2);

    // Results.
    auto *page__3 = make<QWidget>(stackedWidget_tagReport, "page__3");
    auto *g27 = grid(page__3, "gridLayout_27");
    auto *backBox = make<QWidget>(page__3, "widget_9");
    pushButton_backToTagSelection = backButton(backBox, "pushButton_backToTagSelection", 9);
    grid(backBox, "gridLayout_35")->addWidget(pushButton_backToTagSelection, 0, 0);
    pushButton_viewTableOrChart = make<QPushButton>(page__3, "pushButton_viewTableOrChart");
    pushButton_viewTableOrChart->setCheckable(true);
    pushButton_viewTableOrChart->setChecked(true);
    pushButton_viewTableOrChart->setIcon(QIcon(QStringLiteral(":/images/table-icon.png")));
    pushButton_viewTableOrChart->setIconSize(QSize(32, 32));
    pushButton_viewTableOrChart->setMaximumHeight(100);
    setPointFont(pushButton_viewTableOrChart, 9);
    pushButton_print = make<QPushButton>(page__3, "pushButton_print");
    pushButton_print->setIcon(QIcon(QStringLiteral(":/images/save.png")));
    setPointFont(pushButton_print, 9);
    pushButton_print->setIconSize(QSize(32, 32));
    pushButton_print->setMaximumHeight(100);
    widget_valueAxis = make<QWidget>(page__3, "widget_valueAxis");
    widget_valueAxis->setStyleSheet(QStringLiteral("background: #38D5F8;"));
    auto *g32 = new QGridLayout(widget_valueAxis);
    g32->setObjectName(QStringLiteral("gridLayout_32"));
    label_8 = make<QLabel>(widget_valueAxis, "label_8");
    radioButton_fixValAxis = make<QRadioButton>(widget_valueAxis, "radioButton_fixValAxis");
    spinBox_valHigh = plainSpin(widget_valueAxis, "spinBox_valHigh", -2147483647, 2147483647);
    spinBox_valHigh->setValue(120);
    spinBox_valLow = plainSpin(widget_valueAxis, "spinBox_valLow", -2147483647, 2147483647);
    spinBox_valLow->setValue(-20);
    radioButton_dynamicValAxis = make<QRadioButton>(widget_valueAxis, "radioButton_dynamicValAxis");
    radioButton_dynamicValAxis->setChecked(true);
    radioButton_ucValAxis = make<QRadioButton>(widget_valueAxis, "radioButton_ucValAxis");
    const QList<QWidget *> axisRows = {label_8,        radioButton_fixValAxis,     spinBox_valHigh,
                                       spinBox_valLow, radioButton_dynamicValAxis, radioButton_ucValAxis};
    for (int r = 0; r < axisRows.size(); ++r)
        g32->addWidget(axisRows.at(r), r, 1, 1, 3);
    g27->addWidget(backBox, 0, 0);
    g27->addWidget(pushButton_viewTableOrChart, 1, 0);
    g27->addWidget(pushButton_print, 2, 0);
    g27->addWidget(widget_valueAxis, 3, 0);
    auto *filler14 = make<QWidget>(page__3, "widget_14");
    filler14->setStyleSheet(QStringLiteral("background: rgb(97, 97, 97);"));
    g27->addWidget(filler14, 4, 0);

    auto *subContainer = make<QWidget>(page__3, "widget_subContainer");
    auto *g4 = grid(subContainer, "gridLayout_4");
    widget_timeAxis = make<QWidget>(subContainer, "widget_timeAxis");
    widget_timeAxis->setStyleSheet(QStringLiteral("background: #38D5F8;"));
    auto *g33 = new QGridLayout(widget_timeAxis);
    g33->setObjectName(QStringLiteral("gridLayout_33"));
    g33->setHorizontalSpacing(0);
    g33->setVerticalSpacing(3);
    auto *kindBox = make<QWidget>(widget_timeAxis, "widget_12");
    auto *g36 = new QGridLayout(kindBox);
    g36->setObjectName(QStringLiteral("gridLayout_36"));
    radioButton_dt_interval = make<QRadioButton>(kindBox, "radioButton_dt_interval");
    radioButton_dt_interval->setChecked(true);
    radioButton_dt_winlast = make<QRadioButton>(kindBox, "radioButton_dt_winlast");
    radioButton_dt_ondt = make<QRadioButton>(kindBox, "radioButton_dt_ondt");
    g36->addWidget(radioButton_dt_interval, 0, 0);
    g36->addWidget(radioButton_dt_winlast, 1, 0);
    g36->addWidget(radioButton_dt_ondt, 2, 0);
    g33->addWidget(kindBox, 1, 0);

    stackedWidget_datetime = make<QStackedWidget>(widget_timeAxis, "stackedWidget_datetime");
    auto *page_5 = make<QWidget>(stackedWidget_datetime, "page_5");
    auto *g5 = new QGridLayout(page_5);
    label_7 = make<QLabel>(page_5, "label_7");
    label_9 = make<QLabel>(page_5, "label_9");
    dateTimeEdit_start = make<QDateTimeEdit>(page_5, "dateTimeEdit_start");
    dateTimeEdit_start->setCalendarPopup(true);
    dateTimeEdit_end = make<QDateTimeEdit>(page_5, "dateTimeEdit_end");
    dateTimeEdit_end->setCalendarPopup(true);
    g5->addWidget(label_7, 0, 0);
    g5->addWidget(dateTimeEdit_start, 0, 2);
    g5->addWidget(label_9, 1, 2);
    g5->addWidget(dateTimeEdit_end, 2, 2);
    stackedWidget_datetime->addWidget(page_5);
    auto *page_6 = make<QWidget>(stackedWidget_datetime, "page_6");
    auto *g6 = new QGridLayout(page_6);
    spinBox_lastval = plainSpin(page_6, "spinBox_lastval", 1, 10000);
    comboBox_lastunit = make<QComboBox>(page_6, "comboBox_lastunit");
    addEmptyItems(comboBox_lastunit, 6);
    g6->addWidget(spinBox_lastval, 0, 0);
    g6->addWidget(comboBox_lastunit, 0, 1);
    stackedWidget_datetime->addWidget(page_6);
    auto *page_9 = make<QWidget>(stackedWidget_datetime, "page_9");
    auto *g9 = new QGridLayout(page_9);
    auto *thisBox = make<QWidget>(page_9, "widget_6");
    thisBox->setMinimumHeight(20);
    auto *g26 = grid(thisBox, "gridLayout_26");
    radioButton_thisDateTime = make<QRadioButton>(thisBox, "radioButton_thisDateTime");
    radioButton_thisDateTime->setChecked(true);
    radioButton_thisDateTime->setAutoExclusive(false);
    spinBox_thisShift = plainSpin(thisBox, "spinBox_thisShift", -1000, 1000);
    comboBox_dateType = make<QComboBox>(thisBox, "comboBox_dateType");
    addEmptyItems(comboBox_dateType, 6);
    g26->addWidget(radioButton_thisDateTime, 0, 0);
    g26->addWidget(spinBox_thisShift, 0, 1);
    g26->addWidget(comboBox_dateType, 0, 2);
    g9->addWidget(thisBox, 0, 0, 1, 2);
    radioButton_specDateTime = make<QRadioButton>(page_9, "radioButton_specDateTime");
    radioButton_specDateTime->setAutoExclusive(false);
    dateEdit_multi = make<QDateTimeEdit>(page_9, "dateEdit_multi");
    dateEdit_multi->setEnabled(false);
    dateEdit_multi->setMinimumWidth(150);
    dateEdit_multi->setCalendarPopup(true);
    g9->addWidget(radioButton_specDateTime, 2, 0);
    g9->addWidget(dateEdit_multi, 2, 1);
    stackedWidget_datetime->addWidget(page_9);
    g33->addWidget(stackedWidget_datetime, 0, 1, 3, 1);

    widget_stats = make<QWidget>(widget_timeAxis, "widget_stats");
    widget_stats->setStyleSheet(QStringLiteral("QWidget{background:#2193DC;} QRadioButton{color:white;}"));
    auto *g34 = new QGridLayout(widget_stats);
    g34->setObjectName(QStringLiteral("gridLayout_34"));
    radioButton_alldata = make<QRadioButton>(widget_stats, "radioButton_alldata");
    radioButton_alldata->setChecked(true);
    radioButton_stats = make<QRadioButton>(widget_stats, "radioButton_stats");
    comboBox_statsPeriod = make<QComboBox>(widget_stats, "comboBox_statsPeriod");
    addEmptyItems(comboBox_statsPeriod, 6);
    comboBox_statsPeriod->setEnabled(false);
    comboBox_statsType = make<QComboBox>(widget_stats, "comboBox_statsType");
    addEmptyItems(comboBox_statsType, 6);
    comboBox_statsType->setEnabled(false);
    g34->addWidget(radioButton_alldata, 0, 0);
    g34->addWidget(radioButton_stats, 0, 1);
    g34->addWidget(comboBox_statsPeriod, 1, 0);
    g34->addWidget(comboBox_statsType, 1, 1);
    g33->addWidget(widget_stats, 0, 2, 3, 1);
    pushButton_goInterval = make<QPushButton>(widget_timeAxis, "pushButton_goInterval");
    pushButton_goInterval->setIcon(QIcon(QStringLiteral(":/images/apply-icon.png")));
    pushButton_goInterval->setStyleSheet(QLatin1String(ActionStyle));
    setPointFont(pushButton_goInterval, 10, true);
    g33->addWidget(pushButton_goInterval, 0, 3, 3, 1);
    widget_pholder_fortview = make<QWidget>(widget_timeAxis, "widget_pholder_fortview");
    widget_pholder_fortview->setMinimumSize(50, 50);
    new QHBoxLayout(widget_pholder_fortview);
    g33->addWidget(widget_pholder_fortview, 0, 4, 3, 1);
    pushButton_saveFilter = make<QPushButton>(widget_timeAxis, "pushButton_saveFilter");
    pushButton_saveFilter->setIcon(QIcon(QStringLiteral(":/images/save.png")));
    pushButton_saveFilter->setStyleSheet(QLatin1String(ActionStyle));
    setPointFont(pushButton_saveFilter, 10, true);
    g33->addWidget(pushButton_saveFilter, 0, 5, 3, 1);
    // Beside the result's tool column the bar is wider than a small window
    // leaves: its buttons then go under the time and statistics choices.
    new RowWrap(g33, {pushButton_goInterval, widget_pholder_fortview, pushButton_saveFilter});
    g4->addWidget(widget_timeAxis, 0, 0, 1, 3);

    g4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    pushButton_drawerupdown = make<QPushButton>(subContainer, "pushButton_drawerupdown");
    pushButton_drawerupdown->setCheckable(true);
    pushButton_drawerupdown->setIcon(QIcon(QStringLiteral(":/images/drawer-up.png")));
    pushButton_drawerupdown->setMinimumWidth(150);
    pushButton_drawerupdown->setMaximumSize(400, 15);
    g4->addWidget(pushButton_drawerupdown, 1, 1);
    g4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);

    auto *below = make<QWidget>(subContainer, "widget_below");
    auto *g24 = new QGridLayout(below);
    g24->setObjectName(QStringLiteral("gridLayout_24"));
    stackedWidget_dataView = make<QStackedWidget>(below, "stackedWidget_dataView");
    g24->addWidget(stackedWidget_dataView, 1, 0);
    g4->addWidget(below, 2, 0, 1, 3);

    auto *page_plotView = make<QWidget>(stackedWidget_dataView, "page_plotView");
    scrollArea = make<QScrollArea>(page_plotView, "scrollArea");
    scrollArea->setWidgetResizable(true);
    auto *plotsContent = make<QWidget>(nullptr, "scrollAreaWidgetContents");
    layout_plots = new QVBoxLayout(plotsContent);
    layout_plots->setObjectName(QStringLiteral("layout_plots"));
    widget_plot = make<ReportPlotWidget>(plotsContent, "widget_plot");
    layout_plots->addWidget(widget_plot);
    scrollArea->setWidget(plotsContent);
    grid(page_plotView, "gridLayout_29")->addWidget(scrollArea, 0, 0);
    stackedWidget_dataView->addWidget(page_plotView);

    auto *page_tableView = make<QWidget>(stackedWidget_dataView, "page_tableView");
    auto *tagMain = make<QWidget>(page_tableView, "widget_tagMain");
    tagMain->setMinimumWidth(100);
    auto *g21 = grid(tagMain, "gridLayout_21");
    widget_filterSettings = make<QWidget>(tagMain, "widget_filterSettings");
    widget_filterSettings->setMinimumHeight(50);
    auto *g5f = new QGridLayout(widget_filterSettings);
    g5f->setObjectName(QStringLiteral("gridLayout_5"));
    g5f->setHorizontalSpacing(6);
    g5f->setVerticalSpacing(0);
    widget_fileExport = make<QWidget>(widget_filterSettings, "widget_fileExport");
    widget_fileExport->setMinimumWidth(50);
    auto *g3 = grid(widget_fileExport, "gridLayout_3");
    toolButton_export_filter_period_html = flatButton(
        widget_fileExport, "toolButton_export_filter_period_html", ":/images/html-icon.png", false);
    toolButton_export_filter_period_xml =
        flatButton(widget_fileExport, "toolButton_export_filter_period_xml", ":/images/xml-icon.png", false);
    toolButton_export_filter_period_excell = flatButton(
        widget_fileExport, "toolButton_export_filter_period_excell", ":/images/xlsx-icon.png", false);
    toolButton_export_filter_period_csv =
        flatButton(widget_fileExport, "toolButton_export_filter_period_csv", ":/images/csv-icon.png", false);
    g3->addWidget(toolButton_export_filter_period_html, 0, 0);
    g3->addWidget(toolButton_export_filter_period_xml, 0, 1);
    g3->addWidget(toolButton_export_filter_period_excell, 0, 2);
    g3->addWidget(toolButton_export_filter_period_csv, 0, 3);
    g3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
    g5f->addWidget(widget_fileExport, 0, 10, 2, 1);
    g21->addWidget(widget_filterSettings, 0, 0);
    tableView_tagPeriodFilter = make<AnimatedTreeView>(tagMain, "tableView_tagPeriodFilter");
    tableView_tagPeriodFilter->setAlternatingRowColors(true);
    g21->addWidget(tableView_tagPeriodFilter, 1, 0, 1, 5);
    g21->addWidget(make<QWidget>(tagMain, "widget_4"), 2, 1);
    pushButton_prevRecords = make<QPushButton>(tagMain, "pushButton_prevRecords");
    label_pageIndicator = make<QLabel>(tagMain, "label_pageIndicator");
    pushButton_nextRecords = make<QPushButton>(tagMain, "pushButton_nextRecords");
    g21->addWidget(pushButton_prevRecords, 2, 2);
    g21->addWidget(label_pageIndicator, 2, 3);
    g21->addWidget(pushButton_nextRecords, 2, 4);
    grid(page_tableView, "gridLayout_31")->addWidget(tagMain, 0, 0);
    stackedWidget_dataView->addWidget(page_tableView);

    g27->addWidget(subContainer, 0, 1, 6, 1);
    stackedWidget_tagReport->addWidget(page__3);
    stackedWidget->addWidget(page_tag_logs);

    // Page 2: alarm logs.
    page_alarmLogs = make<QWidget>(stackedWidget, "page_alarmLogs");
    widget_alarmReporting = make<AlarmReporting>(page_alarmLogs, "widget_alarmReporting");
    grid(page_alarmLogs, "gridLayout_13")->addWidget(widget_alarmReporting, 0, 0);
    stackedWidget->addWidget(page_alarmLogs);

    // Page 3: event logs.
    page_eventLogs = make<QWidget>(stackedWidget, "page_eventLogs");
    auto *g15 = grid(page_eventLogs, "gridLayout_15");
    auto *header3 = make<QWidget>(page_eventLogs, "widget_header3");
    header3->setMinimumWidth(100);
    header3->setStyleSheet(QStringLiteral("background: #424242;"));
    auto *g19 = grid(header3, "gridLayout_19", 11);
    g19->setSpacing(7);
    pushButton_back2_2 = make<QPushButton>(header3, "pushButton_back2_2");
    pushButton_back2_2->setFixedSize(32, 32);
    pushButton_back2_2->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    pushButton_back2_2->setIcon(QIcon(QStringLiteral(":/images/go-back-left-arrow.png")));
    pushButton_back2_2->setIconSize(QSize(32, 32));
    label_6 = make<QLabel>(header3, "label_6");
    label_6->setFont(QFont(QStringLiteral("Arial"), 15));
    label_6->setStyleSheet(QStringLiteral("color: white;"));
    g19->addWidget(pushButton_back2_2, 1, 1);
    g19->addWidget(label_6, 1, 2);
    g15->addWidget(header3, 0, 0, 1, 2);
    widget_navbarEvents = make<NavBar>(page_eventLogs, "widget_navbarEvents");
    widget_navbarEvents->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    g15->addWidget(widget_navbarEvents, 1, 0, 2, 1);
    auto *eventSettings = make<QWidget>(page_eventLogs, "widget_evenyFilterSettings");
    eventSettings->setMinimumHeight(50);
    auto *g14 = new QGridLayout(eventSettings);
    g14->setObjectName(QStringLiteral("gridLayout_14"));
    auto *eventButtons = make<QWidget>(eventSettings, "widget_eventlogsButtons");
    auto *row = new QGridLayout(eventButtons);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(10, 0, 0, 0);
    toolButton_applyEventFilter =
        flatButton(eventButtons, "toolButton_applyEventFilter", ":/images/apply-icon.png", true);
    toolButton_export_filter_eventLogs_html =
        flatButton(eventButtons, "toolButton_export_filter_eventLogs_html", ":/images/html-icon.png", true);
    toolButton_export_filter_eventLogs_xml =
        flatButton(eventButtons, "toolButton_export_filter_eventLogs_xml", ":/images/xml-icon.png", true);
    toolButton_export_filter_eventLogs_xls =
        flatButton(eventButtons, "toolButton_export_filter_eventLogs_xls", ":/images/xlsx-icon.png", true);
    toolButton_export_filter_eventLogs_csv =
        flatButton(eventButtons, "toolButton_export_filter_eventLogs_csv", ":/images/csv-icon.png", true);
    int column = 0;
    for (QToolButton *b : {toolButton_applyEventFilter, toolButton_export_filter_eventLogs_html,
                           toolButton_export_filter_eventLogs_xml, toolButton_export_filter_eventLogs_xls,
                           toolButton_export_filter_eventLogs_csv})
        row->addWidget(b, 0, column++);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, column);
    g14->addWidget(eventButtons, 0, 0);
    g15->addWidget(eventSettings, 1, 1);
    treeView_eventLogs = make<AnimatedTreeView>(page_eventLogs, "treeView_eventLogs");
    treeView_eventLogs->setAlternatingRowColors(true);
    g15->addWidget(treeView_eventLogs, 2, 1);
    stackedWidget->addWidget(page_eventLogs);

    retranslateUi(form);

    // In a narrow pane the tag filter bar's check box goes under the others:
    // the field chooser (as every field of the window) and the search box
    // keep room for what they show instead of being squeezed to a letter.
    lineEdit_tagFilter->setMinimumWidth(lineEdit_tagFilter->sizeHint().width());
    new RowWrap(qobject_cast<QGridLayout *>(filterBar->layout()), {checkBox_hdTags});
    // Translated button texts can make the event page's buttons wider than a
    // small screen leaves beside the saved filters: the last three go under.
    new RowWrap(row, {toolButton_export_filter_eventLogs_xml, toolButton_export_filter_eventLogs_xls,
                      toolButton_export_filter_eventLogs_csv});

    stackedWidget->setCurrentIndex(3);
    stackedWidget_tagReport->setCurrentIndex(0);
    comboBox_tagFilterType->setCurrentIndex(0);
    stackedWidget_dataView->setCurrentIndex(0);
    comboBox_statsPeriod->setCurrentIndex(1);
    comboBox_statsType->setCurrentIndex(0);
    stackedWidget_datetime->setCurrentIndex(0);
    comboBox_lastunit->setCurrentIndex(1);
    comboBox_dateType->setCurrentIndex(2);
}

void Ui_ReportWidget::retranslateUi(QWidget *form)
{
    // Texts are listed with QT_TRANSLATE_NOOP and translated here, in the form's context.
    const auto tx = [](const char *text) {
        return QCoreApplication::translate("ReportWidget", text);
    };
    const auto setItems = [&tx](QComboBox *box, std::initializer_list<const char *> texts) {
        int i = 0;
        for (const char *t : texts)
            box->setItemText(i++, tx(t));
    };
    form->setWindowTitle(tx(QT_TRANSLATE_NOOP("ReportWidget", "Form")));
    const QList<QPair<QAction *, const char *>> actions = {
        {actionOptions, QT_TRANSLATE_NOOP("ReportWidget", "Options")},
        {actionConnect, QT_TRANSLATE_NOOP("ReportWidget", "Connect Project")},
        {actionExit, QT_TRANSLATE_NOOP("ReportWidget", "Exit")},
        {actionTurkish, QT_TRANSLATE_NOOP("ReportWidget", "Turkish")},
        {actionEnglish, QT_TRANSLATE_NOOP("ReportWidget", "English")},
        {actionClear_Logs, QT_TRANSLATE_NOOP("ReportWidget", "Clear Logs")},
        {actionBackup_Logs, QT_TRANSLATE_NOOP("ReportWidget", "Backup Logs")}};
    for (const auto &a : actions) {
        a.first->setText(tx(a.second));
        a.first->setToolTip(tx(a.second));
    }
    pushButton_showHideSF->setText(
        tx(QT_TRANSLATE_NOOP("ReportWidget", "<\n\nS\na\nv\ne\nd\n\nF\ni\nl\nt\ne\nr\ns\n\n>")));
    label_4->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Tolvarin VEVAV Ededodir")));
    label_logoSubtitle->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "History reports")));
    toolButton_tags->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "TagLogs")));
    toolButton_alarms->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "AlarmLogs")));
    toolButton_events->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "EventLogs")));
    toolButton_reportTemplates->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Reports From\nTemplates")));
    label_2->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "     TAG LOGS")));
    for (QPushButton *b : {pushButton_backToMain, pushButton_backToReportselection, pushButton_backToChannels,
                           pushButton_backToTagSelection})
        b->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Back")));
    pushButton_stations->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Tags Under\n Stations")));
    pushButton_allTags->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "All Tags")));
    checkBox_hideCh->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Hide channels with no station name")));
    label_13->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Filter By")));
    setItems(comboBox_tagFilterType, {QT_TRANSLATE_NOOP("ReportWidget", "Tag ID"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Tag Name"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Channel Id"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Poll Frequency"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Device Address"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Variable Address"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Variable Size"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Variable Type"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Macro"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Is Logging"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "PriLevel"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "TagType"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "ScheduleIndex"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "LoggingFrequency"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "LoggingMethod"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "R1"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "R2"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "W1"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "W2"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Keywords"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Enabled"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Description"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Unitname"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "ProtocolObject"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Option"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "LogFilterOpts"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Equipment"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "MeasuredIdentity"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Location"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Formula"),
                                      QT_TRANSLATE_NOOP("ReportWidget", "Chname")});
    checkBox_hdTags->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Hide tags with empty field")));
    pushButton_addSelectedTags->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Add Selected Tags")));
    pushButton_clearSelectedTags->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Clear List")));
    pushButton_reportSelectedTags->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Start Reporting")));
    pushButton_viewTableOrChart->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Table\nView")));
    pushButton_print->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Save \nChart")));
    label_8->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Value Axis")));
    radioButton_fixValAxis->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Fixed Bwn")));
    radioButton_dynamicValAxis->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Dynamic ")));
    radioButton_ucValAxis->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "User  ")));
    radioButton_dt_interval->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Interval")));
    radioButton_dt_winlast->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Within the Last")));
    radioButton_dt_ondt->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "On Time/Date")));
    label_7->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Between:")));
    label_9->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "and")));
    dateTimeEdit_start->setDisplayFormat(tx(QT_TRANSLATE_NOOP("ReportWidget", "dd.MM.yyyy hh:mm")));
    dateTimeEdit_end->setDisplayFormat(tx(QT_TRANSLATE_NOOP("ReportWidget", "dd.MM.yyyy hh:mm")));
    setItems(comboBox_lastunit,
             {QT_TRANSLATE_NOOP("ReportWidget", "Minutes"), QT_TRANSLATE_NOOP("ReportWidget", "Hours"),
              QT_TRANSLATE_NOOP("ReportWidget", "Days"), QT_TRANSLATE_NOOP("ReportWidget", "Weeks"),
              QT_TRANSLATE_NOOP("ReportWidget", "Months"), QT_TRANSLATE_NOOP("ReportWidget", "Years")});
    radioButton_thisDateTime->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "This        + ")));
    setItems(comboBox_dateType,
             {QT_TRANSLATE_NOOP("ReportWidget", "Minute"), QT_TRANSLATE_NOOP("ReportWidget", "Hour"),
              QT_TRANSLATE_NOOP("ReportWidget", "Day"), QT_TRANSLATE_NOOP("ReportWidget", "Week"),
              QT_TRANSLATE_NOOP("ReportWidget", "Month"), QT_TRANSLATE_NOOP("ReportWidget", "Year")});
    dateEdit_multi->setDisplayFormat(tx(QT_TRANSLATE_NOOP("ReportWidget", "hh:00 / dd.MM.yyyy")));
    radioButton_alldata->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "All Data")));
    radioButton_stats->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Statistics")));
    setItems(comboBox_statsPeriod,
             {QT_TRANSLATE_NOOP("ReportWidget", "Minutes"), QT_TRANSLATE_NOOP("ReportWidget", "Hourly"),
              QT_TRANSLATE_NOOP("ReportWidget", "Daily"), QT_TRANSLATE_NOOP("ReportWidget", "Weekly"),
              QT_TRANSLATE_NOOP("ReportWidget", "Monthly"), QT_TRANSLATE_NOOP("ReportWidget", "Yearly")});
    setItems(comboBox_statsType,
             {QT_TRANSLATE_NOOP("ReportWidget", "Averages"), QT_TRANSLATE_NOOP("ReportWidget", "Sums"),
              QT_TRANSLATE_NOOP("ReportWidget", "Maximums"), QT_TRANSLATE_NOOP("ReportWidget", "Minimums"),
              QT_TRANSLATE_NOOP("ReportWidget", "Medians"), QT_TRANSLATE_NOOP("ReportWidget", "Changes")});
    pushButton_goInterval->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Apply")));
    pushButton_saveFilter->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Save This\n Filter")));
    toolButton_export_filter_period_html->setToolTip(tx(QT_TRANSLATE_NOOP("ReportWidget", "Export to Html")));
    toolButton_export_filter_period_xml->setToolTip(tx(QT_TRANSLATE_NOOP("ReportWidget", "Export to Xml")));
    toolButton_export_filter_period_excell->setToolTip(
        tx(QT_TRANSLATE_NOOP("ReportWidget", "Export to Excel")));
    toolButton_export_filter_period_csv->setToolTip(tx(QT_TRANSLATE_NOOP("ReportWidget", "Export to CSV")));
    pushButton_prevRecords->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "<<")));
    label_pageIndicator->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Records")));
    pushButton_nextRecords->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", ">>")));
    label_6->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "     EVENT LOGS")));
    toolButton_applyEventFilter->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Apply Filter")));
    toolButton_export_filter_eventLogs_html->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Export to Html")));
    toolButton_export_filter_eventLogs_xml->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Export to Xml")));
    toolButton_export_filter_eventLogs_xls->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Export to Excel")));
    toolButton_export_filter_eventLogs_csv->setText(tx(QT_TRANSLATE_NOOP("ReportWidget", "Export to CSV")));
}
