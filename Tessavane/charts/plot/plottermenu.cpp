#include "plottermenu.h"

#include "ui_plottermenu.h"

#include <QGraphicsProxyWidget>

PlotterMenu::PlotterMenu(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::PlotterMenu)
{
    ui->setupUi(this);
    connect(ui->pushButton_print, &QPushButton::clicked, this, &PlotterMenu::printClicked);
    connect(ui->pushButton_resValAxis, &QPushButton::clicked, this, &PlotterMenu::rescaleClicked);
    connect(ui->checkBox_legend, &QCheckBox::clicked, this, &PlotterMenu::showLegendClicked);
    connect(ui->pushButton_flv, &QPushButton::clicked, this, &PlotterMenu::followClicked);
    connect(ui->spinBox_latestSecond, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &PlotterMenu::latestSecondChanged);
    // Without a frame: embedded in a page's scene a popup would otherwise be
    // drawn with a window title bar. The scene embeds the menu while it is
    // still a dialog, so its proxy takes the flags too.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    if (QGraphicsProxyWidget *proxy = graphicsProxyWidget())
        proxy->setWindowFlags(windowFlags());
}

PlotterMenu::~PlotterMenu()
{
    delete ui;
}

void PlotterMenu::setLatestSecond(int seconds)
{
    ui->spinBox_latestSecond->setValue(seconds);
}

void PlotterMenu::setShowLegend(bool show)
{
    ui->checkBox_legend->setChecked(show);
}

void PlotterMenu::on_pushButton_clicked()
{
    reject();
    close();
}
