#pragma once

// Registers this library's page items (real-time and Qt charts, tables, gauges)
// and the map page view with the page item factory. The program calls it once at
// start-up, as do the tests that load pages with such items; calling it again
// changes nothing. An explicit call: registrations made by static objects of a
// static library would be dropped by the linker.
void registerChartPageItems();
