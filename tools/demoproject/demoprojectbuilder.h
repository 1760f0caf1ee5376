#ifndef DEMOPROJECT_DEMOPROJECTBUILDER_H
#define DEMOPROJECT_DEMOPROJECTBUILDER_H

#include "largeplant.h"

#include <QString>

#include <optional>

// Writes the demo plant with the project's own file writers:
//   <out>/DemoPlant/    the project folder the server sends as its archive
//   <out>/DemoPlantVariant/  the same plant changed (a page, a tag and an alarm gone,
//                       others renamed, an alarm added), which the server can switch to
//   <out>/requested/    files served only when the client asks for them by name
//   <out>/library/      the server's component library (with the tank, which the
//                       project folder lacks)
//   <out>/components.compro   the library as a built-in component archive
//   <out>/simulation.json     how the simulated server drives each tag
//   <out>/users.json          the demo users (salted PBKDF2 of the client's digest)
class DemoProjectBuilder
{
public:
    static const char *const ProjectName; // "DemoPlant"

    explicit DemoProjectBuilder(const QString &outputDir);

    // Writes "LargePlant" of that size in place of the demo plant.
    void setLargePlant(const LargePlant::Size &size) { mLarge = size; }
    QString projectName() const;

    // Iterations of the users file's key stretching (tests use few).
    void setPasswordIterations(int iterations) { mIterations = iterations; }

    // Writes everything anew; false with a message when any file fails.
    bool build(QString *error);

    QString projectDir() const;
    // The changed plant's folder; written with the demo plant only.
    QString variantProjectDir() const;
    QString requestOnlyDir() const;
    QString libraryDir() const;
    QString simulationFile() const;
    QString usersFile() const;

private:
    bool writeComponents(QString *error);
    bool writePages(QString *error);
    bool writeSettings(QString *error);
    bool writeImages(QString *error);
    bool writeDefinitions(QString *error);
    bool writeServerFiles(QString *error);

    QList<DemoPages::Page> plantPages() const;
    // The project folder being written: the plant's or its variant's.
    QString targetDir() const { return mWritingVariant ? variantProjectDir() : projectDir(); }

    QString mOut;
    int mIterations;
    std::optional<LargePlant::Size> mLarge;
    bool mWritingVariant = false;
};

#endif // DEMOPROJECT_DEMOPROJECTBUILDER_H
