#ifndef TV_BENCH_MEDIANTIMEREPORTER_H
#define TV_BENCH_MEDIANTIMEREPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tvbench {

// Console output as usual, plus each run's time in seconds (the median of
// repeated runs, else the first iteration run) and its counters, keyed by
// function and arguments, so that a program can print ratios of two runs
// measured in the same run.
class MedianTimeReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            const double runSeconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                mSeconds[name] = runSeconds;
            else if (run.run_type == Run::RT_Iteration && !mSeconds.count(name))
                mSeconds[name] = runSeconds;
            for (const auto &c : run.counters)
                mCounters[name + ":" + c.first] = c.second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds of a run, -1 when it did not run.
    double at(const std::string &name) const { return find(mSeconds, name); }
    // a / b, -1 when either did not run.
    double ratio(const std::string &a, const std::string &b) const
    {
        const double x = at(a);
        const double y = at(b);
        return x < 0 || y <= 0 ? -1 : x / y;
    }
    // A counter as "run:counter", -1 when missing.
    double counter(const std::string &name) const { return find(mCounters, name); }

private:
    static double find(const std::map<std::string, double> &map, const std::string &name)
    {
        const auto it = map.find(name);
        return it == map.end() ? -1 : it->second;
    }

    std::map<std::string, double> mSeconds;
    std::map<std::string, double> mCounters;
};

} // namespace tvbench

#endif
