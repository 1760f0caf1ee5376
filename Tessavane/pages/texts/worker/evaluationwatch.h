#pragma once

#include "expressionwire.h"

#include <QJSEngine>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Bounds each evaluation of the worker in time and memory from a thread of
// its own. Past its time limit an evaluation is interrupted; one the engine
// cannot interrupt (a built-in function filling a huge array runs no script
// to interrupt) ends the worker a little later, and so do the evaluations of
// a text that grow its resident memory past the memory limit: the client then
// starts a fresh worker.
class EvaluationWatch
{
public:
    static constexpr qint64 MemoryLimitBytes = qint64(ExpressionWire::MemoryLimitMiB) * 1024 * 1024;

    explicit EvaluationWatch(QJSEngine *engine);
    ~EvaluationWatch();
    EvaluationWatch(const EvaluationWatch &) = delete;
    EvaluationWatch &operator=(const EvaluationWatch &) = delete;

    // A text's evaluations begin: their memory is measured from here.
    void beginText();
    void arm(int limitMs);
    // True when the evaluation was interrupted; the engine is not touched afterwards.
    bool disarm();

    // The process's resident memory, bytes.
    static qint64 residentBytes();

private:
    void run();

    QJSEngine *m_engine;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_fired = false;
    bool m_stop = false;
    bool m_idle = false; // waiting for the next evaluation, not looking
    std::chrono::steady_clock::time_point m_lastDisarmed;
    std::chrono::steady_clock::time_point m_deadline;
    qint64 m_memoryAtArm = 0;
    std::thread m_thread;
};
