#include "detachdialog.h"

#include "qtchartitem.h"
#include "ui_detachdialog.h"

#include "charts/plot/plotterwidget.h"
#include "charts/realtime/realtimechartitem.h"
#include "pages/scadascene.h"

#include <QGraphicsView>
#include <QGridLayout>

DetachDialog::DetachDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DetachDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window);
    setWindowTitle(tr("Chart Data"));
    createScene();
    showMaximized();
}

DetachDialog::~DetachDialog()
{
    delete ui;
}

void DetachDialog::createScene()
{
    m_scene = new ScadaScene(nullptr, nullptr, nullptr, this);
    m_view = new QGraphicsView(m_scene, this);
    auto *layout = new QGridLayout(this);
    layout->setHorizontalSpacing(0);
    layout->setVerticalSpacing(0);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_scene->setSceneRect(0, 0, width(), height());
}

void DetachDialog::setItem(QtChartItem *item)
{
    m_qtItem = item;
    m_scene->addItem(item);
    item->setPos(0, 0);
}

void DetachDialog::setItem(RealTimeChartItem *item)
{
    m_rtItem = item;
    m_scene->addItem(item);
    item->setPos(0, 0);
    if (PlotterWidget *plot = item->getWidget_plot())
        connect(plot, &PlotterWidget::killMe, this, &QWidget::close);
}

void DetachDialog::resizeEvent(QResizeEvent *event)
{
    Q_UNUSED(event)
    m_scene->setSceneRect(0, 0, width(), height());
    const QRectF area(0, 0, width(), height());
    if (m_rtItem) {
        m_rtItem->setScadaItemW(width());
        m_rtItem->setScadaItemH(height());
        m_rtItem->setGeometry(area);
    } else if (m_qtItem) {
        m_qtItem->setScadaItemW(width());
        m_qtItem->setScadaItemH(height());
        m_qtItem->setGeometry(area);
    }
}
