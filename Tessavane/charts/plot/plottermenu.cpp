#include "plottermenu.h"

#include "ui_plottermenu.h"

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
    setWindowFlags(Qt::Popup);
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
