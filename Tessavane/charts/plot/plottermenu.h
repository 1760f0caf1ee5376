#pragma once

#include <QDialog>

namespace Ui {
class PlotterMenu;
}

// The settings popup of a trend plot: save, legend, one-time value rescale and
// following the last value over a window of seconds. It only emits signals.
class PlotterMenu : public QDialog
{
    Q_OBJECT
public:
    explicit PlotterMenu(QWidget *parent = nullptr);
    ~PlotterMenu() override;

    void setLatestSecond(int seconds);
    void setShowLegend(bool show);
    Ui::PlotterMenu *form() const { return ui; }

signals:
    void printClicked();
    void rescaleClicked();
    void showLegendClicked(bool show);
    void followClicked();
    void latestSecondChanged(int seconds);

public slots:
    void on_pushButton_clicked();

private:
    Ui::PlotterMenu *ui;
};
