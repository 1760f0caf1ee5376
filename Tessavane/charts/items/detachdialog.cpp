#include "detachdialog.h"

#include "qtchartitem.h"
#include "ui_detachdialog.h"

#include "charts/plot/plotterwidget.h"
#include "charts/plot/plottypes.h"
#include "charts/realtime/chartrecord.h"
#include "charts/realtime/realtimechartitem.h"
#include "pages/items/stalelook.h"
#include "pages/scadascene.h"
#include "widgets/kit/dialoghost.h"
#include "widgets/kit/pagewindows.h"

#include <QGraphicsView>
#include <QGridLayout>
#include <QScreen>

namespace {
// The smallest window a chart is opened in, whatever its page size.
constexpr int MinimumWidth = 320;
constexpr int MinimumHeight = 240;
} // namespace

DetachDialog::DetachDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DetachDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window);
    // A closed window goes with its scene, its replica and the replica's
    // record: nothing keeps polling behind a window the operator closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Chart Data"));
    createScene();
    showMaximized();
}

DetachDialog *DetachDialog::openFor(const QGraphicsItem *source, const RealTimeChartItemLoadData_t *record)
{
    auto *copy = new RealTimeChartItemLoadData_t;
    copyChartRecord(copy, record);
    copy->ChartViewType = 0;
    // A kind the page file names but no chart knows stays with the Qt chart that shows it.
    const bool line = copy->ChartType == CHART_LINE;
    const bool qtChart = copy->ChartType == CHART_BAR || copy->ChartType == CHART_PIE ||
                         dynamic_cast<const QtChartItem *>(source);
    // Owned by the window showing the page, so it goes with it.
    auto *window = new DetachDialog(DialogHost::windowShowing(source));
    // It shows the page's chart: it goes when the pages are unloaded.
    PageWindows::adopt(window);
    if (!line && !qtChart) {
        deleteChartRecord(copy); // no chart of this kind to show it: the window stays empty
    } else if (line) {
        auto *replica = new RealTimeChartItem(window->getWinScene(), copy);
        replica->setIsReplica(true);
        window->setItem(replica);
    } else {
        auto *replica = new QtChartItem(window->getWinScene(), copy);
        replica->setIsReplica(true);
        window->setItem(replica);
    }
    return window;
}

DetachDialog::~DetachDialog()
{
    delete ui;
}

void DetachDialog::createScene()
{
    m_scene = new ScadaScene(nullptr, nullptr, nullptr, this);
    // The replica shows live values: it takes the stale look as soon as they
    // go stale, like the page items, not at its next refresh.
    StaleLook::follow(m_scene);
    m_view = new QGraphicsView(m_scene, this);
    // The chart is fitted to the window: no frame or scroll bars around it.
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    growToChart(QSize(item->scadaItemW(), item->scadaItemH()));
    fitItem();
}

void DetachDialog::setItem(RealTimeChartItem *item)
{
    m_rtItem = item;
    m_scene->addItem(item);
    item->setPos(0, 0);
    if (PlotterWidget *plot = item->getWidget_plot())
        connect(plot, &PlotterWidget::killMe, this, &QWidget::close);
    growToChart(QSize(item->scadaItemW(), item->scadaItemH()));
    fitItem();
}

void DetachDialog::growToChart(const QSize &chart)
{
    // Where the window is not maximised (no window manager, or not yet), it
    // is at least as large as the chart on its page, within the screen.
    QSize wanted = chart.expandedTo(QSize(MinimumWidth, MinimumHeight));
    if (QScreen *s = screen())
        wanted = wanted.boundedTo(s->availableGeometry().size());
    if (width() < wanted.width() || height() < wanted.height())
        resize(size().expandedTo(wanted));
}

void DetachDialog::fitItem()
{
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

void DetachDialog::resizeEvent(QResizeEvent *event)
{
    Q_UNUSED(event)
    fitItem();
}
