#pragma once

// Registers the chart placeholder pictures (":/images/barChart.png",
// ":/images/pieChart.png"). The library is static, so its resources are
// linked in only when asked for.
void initChartItemResources();
