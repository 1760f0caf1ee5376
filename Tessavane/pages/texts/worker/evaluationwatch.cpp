/*
 * Guards script evaluations from a second thread, against running too long and against taking too
 * much memory. beginText() notes the memory in use, arm() sets the deadline, and disarm() ends the
 * watch and tells whether the deadline struck. The thread first interrupts the engine and, if that
 * does not help in time, ends the process. The state both threads use is kept under one mutex.
 */
#include "evaluationwatch.h"

#include "expressionwire.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Often enough that a runaway allocation is caught within some megabytes.
constexpr auto PollPeriod = std::chrono::milliseconds(2);
// How long the watch goes on looking after an evaluation, so that the next
// one, coming soon, need not wake it.
constexpr auto LingerPeriod = std::chrono::milliseconds(50);

} // namespace

EvaluationWatch::EvaluationWatch(QJSEngine *engine)
    : m_engine(engine)
    , m_thread([this] { run(); })
{}

EvaluationWatch::~EvaluationWatch()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_changed.notify_all();
    }
    m_thread.join();
}

qint64 EvaluationWatch::residentBytes()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    long size = 0;
    long resident = 0;
    // The second field counts resident pages: 2560 pages of 4096 bytes make 10485760 bytes.
    return std::sscanf(text, "%ld %ld", &size, &resident) == 2 ? qint64(resident) * sysconf(_SC_PAGESIZE) : 0;
}

void EvaluationWatch::beginText()
{
    const qint64 memory = residentBytes();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memoryAtArm = memory;
}

void EvaluationWatch::arm(int limitMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = true;
    m_fired = false;
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    // A watch still looking (the texts come one after another) is not woken.
    if (m_idle)
        m_changed.notify_all();
}

bool EvaluationWatch::disarm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
    m_lastDisarmed = std::chrono::steady_clock::now();
    const bool fired = m_fired;
    m_fired = false;
    // True when the engine was interrupted during this evaluation; the engine's own interrupted
    // state is not cleared here.
    return fired;
}

void EvaluationWatch::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (!m_armed && std::chrono::steady_clock::now() - m_lastDisarmed > LingerPeriod) {
            m_idle = true;
            m_changed.wait(lock);
            m_idle = false;
            // Goes back to the loop's tests, since the wake may mean an evaluation, the end or
            // nothing.
            continue;
        }
        m_changed.wait_for(lock, PollPeriod);
        if (!m_armed || m_stop)
            continue;
        const auto now = std::chrono::steady_clock::now();
        // With a limit of 100 ms the interrupt comes at about 100 ms, and this exit GraceMs later
        // if disarm() has not been called.
        if (now >= m_deadline + std::chrono::milliseconds(ExpressionWire::GraceMs))
            _exit(ExpressionWire::ExitTimeLimit);
        if (now >= m_deadline && !m_fired) {
            m_fired = true;
            m_engine->setInterrupted(true);
        }
        const qint64 base = m_memoryAtArm;
        // Released while the file is read, so arm() and disarm() need not wait for it.
        lock.unlock();
        const qint64 memory = residentBytes();
        lock.lock();
        // Things may have changed while unlocked: a new base means the reading belongs to no known
        // text. A base of 0 means the memory could not be read, and no limit applies.
        if (m_armed && base == m_memoryAtArm && base > 0 && memory - base > MemoryLimitBytes)
            _exit(ExpressionWire::ExitMemoryLimit);
    }
}
