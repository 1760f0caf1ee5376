#ifndef DEMOPROJECT_LARGEPLANT_H
#define DEMOPROJECT_LARGEPLANT_H

#include "demopages.h"

#include <QJsonObject>
#include <QList>
#include <QString>

struct FileDataTree;

// "LargePlant": the demo plant grown to plant size. It keeps every demo tag, alarm and page
// (so every item kind is present) and adds generated areas: channels, tags, alarms and
// pages, one page showing many live values and process objects and one trend page with
// many pens. The sizes are parameters so that tests and benchmarks can make a plant of
// the size they need in-process.
namespace LargePlant {

struct Size
{
    int tags = 64000;         // defined tags in all, demo tags included (ids 0..63999 at most)
    int channels = 16;        // generated channels, besides the demo's
    int alarms = 20000;       // alarm definitions in all, demo alarms included
    int pages = 100;          // generated pages, besides the demo's
    int liveValues = 2000;    // live values on the "Live values" page
    int processObjects = 200; // process objects on that page
    int trendPens = 32;       // pens of the trend page
};

extern const char *const ProjectName; // "LargePlant"

// Page ids of the two pages benchmarks look for.
constexpr int LiveValuesPageId = 9;
constexpr int TrendPageId = 10;

// The generated tag ids, in ascending order (the demo's ids left out).
QList<int> generatedTagIds(const Size &size);

// A new tree the caller owns.
FileDataTree *definitions(const Size &size);
QJsonObject simulation(const Size &size);
// The demo's pages followed by the generated ones; free with DemoPages::release.
QList<DemoPages::Page> pages(const Size &size);
QString pageOrder(const Size &size);

// Writes the whole plant into `outputDir` (project folder `outputDir`/LargePlant and the
// server's files beside it, as the demo generator lays them out). `passwordIterations`
// <= 0 keeps the users file's default stretching. False with a message on failure.
bool write(const QString &outputDir, const Size &size, QString *error, int passwordIterations = 0);

} // namespace LargePlant

#endif // DEMOPROJECT_LARGEPLANT_H
