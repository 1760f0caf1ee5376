#pragma once

// Registers the plots' built-in button and placeholder images (":/images/...").
// The library is static, so its resources are linked in only when asked for.
void initPlotResources();
