/*
 * Ties a row of controls to one graph, applies each change to it at once and queues a replot. The
 * constructor builds the controls, calls bind and only then connects the signals; a later bind
 * gives the same row to another graph. m_graph turns null when the graph is deleted, so each
 * handler checks it first.
 */
#include "linestylewidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <qcustomplot.h>

namespace {
QPushButton *flatToggle(const QString &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setCheckable(true);
    button->setIcon(QIcon(icon));
    button->setStyleSheet(QStringLiteral(" border: none;"));
    button->setToolTip(tip);
    return button;
}
} // namespace

LineStyleWidget::LineStyleWidget(const QString &name, QCPGraph *graph, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 0, style()->pixelMetric(QStyle::PM_LayoutRightMargin), 0);
    layout->setSpacing(2);

    m_visible = flatToggle(QStringLiteral(":/images/visible.png"), tr("Show/hide"), this);
    m_fill = flatToggle(QStringLiteral(":/images/chart_unfilled.png"), tr("Fill/Unfill"), this);
    m_style = linestyleCombo();
    m_swatch = new QLabel(this);
    m_swatch->setMaximumHeight(7);
    m_swatch->setMinimumWidth(25);
    m_name = new QLineEdit(this);
    m_name->setReadOnly(true);
    // Bound before the connections below are made, so the starting values run no handler.
    bind(name, graph);

    layout->addWidget(m_visible);
    layout->addWidget(m_fill);
    layout->addWidget(m_style);
    layout->addWidget(m_swatch);
    layout->addWidget(m_name);

    connect(m_style, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LineStyleWidget::setGraphLineStyle);
    // clicked, unlike toggled, is not emitted by setChecked, so bind can reset both buttons
    // without blocking their signals.
    connect(m_visible, &QPushButton::clicked, this, &LineStyleWidget::setGraphVisible);
    connect(m_fill, &QPushButton::clicked, this, &LineStyleWidget::setFillBelowGraph);
    // QLineEdit has no clicked signal; a cursor move in the read-only field serves as one.
    connect(m_name, &QLineEdit::cursorPositionChanged, this, &LineStyleWidget::labelClicked);
}

void LineStyleWidget::bind(const QString &name, QCPGraph *graph)
{
    m_graph = graph;
    // Set as a new row starts, telling the graph nothing.
    const QSignalBlocker blockStyle(m_style);
    // setText moves the cursor, which would otherwise reach labelClicked and select the graph.
    const QSignalBlocker blockName(m_name);
    m_style->setCurrentIndex(0);
    // The icon is set by hand here because the handler that normally changes it does not run.
    if (m_visible->isChecked()) {
        m_visible->setChecked(false);
        m_visible->setIcon(QIcon(QStringLiteral(":/images/visible.png")));
    }
    if (m_fill->isChecked()) {
        m_fill->setChecked(false);
        m_fill->setIcon(QIcon(QStringLiteral(":/images/chart_unfilled.png")));
    }
    // A style sheet costs a new polish: set only when the colour is another.
    const QString swatch =
        graph ? QStringLiteral("background:%1").arg(graph->pen().color().name()) : QString();
    if (m_swatch->styleSheet() != swatch)
        m_swatch->setStyleSheet(swatch);
    m_name->setText(name);
    m_name->setToolTip(name);
}

QComboBox *LineStyleWidget::linestyleCombo()
{
    auto *box = new QComboBox(this);
    for (const char *icon :
         {":/images/st_center.png", ":/images/st_left.png", ":/images/st_right.png", ":/images/st_line.png"})
        box->addItem(QIcon(QString::fromLatin1(icon)), QString());
    box->setFocusPolicy(Qt::StrongFocus);
    box->setCurrentIndex(0);
    return box;
}

void LineStyleWidget::setGraphLineStyle(int entry)
{
    if (!m_graph || entry < 0 || entry > 3)
        return;
    // Adding 1 passes over lsNone, the enum's value 0. The range check above keeps the cast within
    // the values 1 to 4.
    m_graph->setLineStyle(static_cast<QCPGraph::LineStyle>(entry + 1));
    // A queued replot waits for the event loop, so several changes in a row are drawn once.
    m_graph->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
    emit graphStyleChanged(m_graph);
}

// The button is checked while the graph is hidden, so its state arrives as hidden and is inverted
// for setVisible.
void LineStyleWidget::setGraphVisible(bool hidden)
{
    if (!m_graph)
        return;
    m_graph->setVisible(!hidden);
    m_visible->setIcon(
        QIcon(hidden ? QStringLiteral(":/images/invisible.png") : QStringLiteral(":/images/visible.png")));
    m_graph->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
}

void LineStyleWidget::setFillBelowGraph(bool filled)
{
    if (!m_graph)
        return;
    if (filled) {
        QColor color = m_graph->pen().color();
        // About half opaque (130 of 255), so what lies behind the fill shows through. The colour
        // is a copy, and the pen keeps its own.
        color.setAlpha(130);
        m_graph->setBrush(QBrush(color));
    } else {
        m_graph->setBrush(Qt::NoBrush);
    }
    m_fill->setIcon(QIcon(filled ? QStringLiteral(":/images/chart_filled.png")
                                 : QStringLiteral(":/images/chart_unfilled.png")));
    m_graph->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
}

void LineStyleWidget::labelClicked(int, int)
{
    if (!m_graph)
        return;
    QCustomPlot *plot = m_graph->parentPlot();
    plot->deselectAll();
    // A graph without a legend item gets no highlight; the earlier selection is cleared all the
    // same.
    if (QCPPlottableLegendItem *item = plot->legend->itemWithPlottable(m_graph))
        item->setSelected(true);
    // QCustomPlot emits this for its own mouse handling only, so it is emitted by hand. In a
    // MyQCPlotWidget it runs selectionChanged, which carries the selection from the legend item to
    // the graph's points.
    emit plot->selectionChangedByUser();
    plot->replot(QCustomPlot::rpQueuedReplot);
}
