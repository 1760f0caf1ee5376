#pragma once

// A measuring aid: an application whose event deliveries on the GUI thread
// are timed. With TESSAVANE_GUI_PROBE_MS set, every delivery that takes
// longer (outermost or nested) is counted under its receiver's class (and
// its parent's) and event type, and the table is printed at exit, longest
// first. Used by hand to find what holds the GUI thread; no test relies on it.

#include "QorvexApi/slicing/workslicer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QMetaEnum>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>

class ProbedApplication : public QApplication
{
public:
    ProbedApplication(int &argc, char **argv)
        : QApplication(argc, argv)
        , m_limitMs(qEnvironmentVariableIntValue("TESSAVANE_GUI_PROBE_MS"))
    {
        // A run driven from a script ends when this file appears.
        const QString stopFile = qEnvironmentVariable("TESSAVANE_GUI_PROBE_STOP");
        if (m_limitMs > 0 && !stopFile.isEmpty()) {
            auto *poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, [stopFile] {
                if (QFileInfo::exists(stopFile))
                    QCoreApplication::exit(0);
            });
            poll->start(500);
        }
    }
    ~ProbedApplication() override { print(); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_limitMs <= 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const int type = event->type();
        // Names taken now: the handler may delete the receiver.
        const char *cls = receiver->metaObject()->className();
        const char *parentCls = receiver->parent() ? receiver->parent()->metaObject()->className() : "-";
        const int depth = m_depth++;
        if (m_loopChild.size() <= depth)
            m_loopChild.resize(depth + 1);
        m_loopChild[depth] = 0;
        const double start = vorn::core::WorkSlicer::threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        // What nested event loops ran inside is not this delivery's own hold
        // on the thread: the thread turned meanwhile.
        const double all = vorn::core::WorkSlicer::threadCpuMs() - start;
        const double cpu = all - m_loopChild[depth];
        if (depth > 0 && fromLoop(type))
            m_loopChild[depth - 1] += all;
        if (cpu >= m_limitMs && depth <= 3) {
            const QString key = QStringLiteral("d%1 %2 %3 in %4")
                                    .arg(depth)
                                    .arg(typeName(type), QLatin1String(cls), QLatin1String(parentCls));
            Entry &e = m_table[key];
            ++e.count;
            e.maxCpu = std::max(e.maxCpu, cpu);
            e.maxWall = std::max<double>(e.maxWall, wall.elapsed());
            e.total += cpu;
        }
        return result;
    }

private:
    struct Entry
    {
        int count = 0;
        double maxCpu = 0;
        double maxWall = 0;
        double total = 0;
    };
    static bool fromLoop(int type)
    {
        switch (type) {
        case QEvent::Timer:
        case QEvent::ZeroTimerEvent:
        case QEvent::MetaCall:
        case QEvent::SockAct:
        case QEvent::SockClose:
        case QEvent::DeferredDelete:
        case QEvent::UpdateRequest:
        case QEvent::Expose:
            return true;
        default:
            return false;
        }
    }
    static QString typeName(int type)
    {
        const char *n = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        return n ? QString::fromLatin1(n) : QString::number(type);
    }
    void print()
    {
        if (m_limitMs <= 0)
            return;
        QList<QPair<QString, Entry>> rows;
        for (auto it = m_table.cbegin(); it != m_table.cend(); ++it)
            rows << qMakePair(it.key(), it.value());
        std::sort(rows.begin(), rows.end(),
                  [](const auto &a, const auto &b) { return a.second.maxCpu > b.second.maxCpu; });
        std::fprintf(stderr,
                     "gui probe: deliveries over %d ms of GUI-thread CPU time (less what nested loops ran)\n",
                     m_limitMs);
        std::fprintf(stderr, "%8s %8s %6s %9s  %s\n", "max cpu", "max wall", "count", "total", "what");
        for (const auto &row : rows)
            std::fprintf(stderr, "%8.1f %8.1f %6d %9.1f  %s\n", row.second.maxCpu, row.second.maxWall,
                         row.second.count, row.second.total, qPrintable(row.first));
    }

    int m_limitMs;
    int m_depth = 0;
    QVector<double> m_loopChild; // per depth: CPU time of deliveries from nested loops
    QHash<QString, Entry> m_table;
};
