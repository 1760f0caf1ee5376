#pragma once

#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>

// Lets go of `value` (left empty) on a worker thread: where it holds the last
// references to much memory (a project's tag records, a trend's samples), the
// freeing, record by record and string by string, runs there, not in a step of
// the GUI thread. Only for values whose release is safe on any thread: plain
// records and implicitly shared Qt values, no QObject, widget or pixmap.
template <class T>
void releaseOffThread(T &value)
{
    auto held = std::make_shared<T>();
    std::swap(*held, value);
    QtConcurrent::run([held] { *held = T(); });
}
