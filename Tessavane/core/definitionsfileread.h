#pragma once

#include "projectfiles/tagdatabase/filedatatree.h"

#include <QString>

#include <functional>
#include <memory>

// Reads the project's channel, tag and alarm definitions file on a worker
// thread while the calling (GUI) thread's event loop keeps running, so the
// window repaints, answers and shows the progress during a plant-size read.
struct DefinitionsFileRead
{
    std::unique_ptr<FileDataTree> tree; // null when the file could not be opened or did not parse
    bool opened = false;
    QString error; // why the document did not parse; empty otherwise

    // progress gets the percentage read now and then, on the calling thread.
    static DefinitionsFileRead run(const QString &path, const std::function<void(int)> &progress = {});
};
