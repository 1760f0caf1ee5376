#pragma once

#include <QString>

// Kind of a chart record; only line charts are drawn by the trend plot.
enum ChartType
{
    CHART_LINE = 0,
    CHART_BAR = 1,
    CHART_PIE = 2,
};

// How the value axis of a trend plot is ranged after an answer.
enum ValAxisControl
{
    VAL_AXIS_FIXED = 0,   // [lower limit, upper limit]
    VAL_AXIS_DYNAMIC = 1, // from the smallest and largest plotted value, 10 % margin
    VAL_AXIS_USER = 2,    // left as the operator set it
};

enum PlotBehaviour
{
    PLOT_BEHAVE_DEFAULT = 2,
    PLOT_BEHAVE_COMPARISON = 3, // every answer puts the time axis back to the asked window
};

// How one graph is drawn.
struct LinePaintProperties
{
    int lineStyle = 1; // QCPGraph::LineStyle; 1 = straight line
    QString color = QStringLiteral("#FF0000");
    bool fill = false;
};
