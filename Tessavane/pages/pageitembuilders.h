#pragma once

// Registers how the page runtime builds each item kind: the kinds it shows
// itself, and the chart, table and gauge kinds through the plug-in items the
// chart library registers (pageitemfactory.h). The engine calls it before its
// first build.
void registerPageItemBuilders();
