#ifndef TV_BENCH_RATIOREPORTER_H
#define TV_BENCH_RATIOREPORTER_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tvbench {

// Console output as usual, plus the rates of every run (the median of
// repeated ones) so that a program can print the ratio of two of them
// measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Of repeated runs the median stands for the run: one slow moment
            // of a shared machine moves one repetition, not the ratio.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            // Keyed by function and arguments, without options such as min_time.
            const std::string name = run.run_name.function_name +
                                     (run.run_name.args.empty() ? std::string() : "/" + run.run_name.args);
            for (const char *counter : {"bytes_per_second", "items_per_second"}) {
                const auto it = run.counters.find(counter);
                if (it != run.counters.end())
                    mRates[name + ":" + counter] = it->second.value;
            }
        }
    }

    double rate(const std::string &benchmarkName, const char *counter) const
    {
        const auto it = mRates.find(benchmarkName + ":" + counter);
        return it == mRates.end() ? 0.0 : it->second;
    }

    // Prints measured / floor for one pair of runs.
    void printRatio(const std::string &label, const std::string &measured, const std::string &floor,
                    const char *counter) const
    {
        const double a = rate(measured, counter);
        const double b = rate(floor, counter);
        if (b > 0)
            std::printf("  %-28s %.3f  (%.4g vs %.4g %s)\n", label.c_str(), a / b, a, b, counter);
    }

private:
    std::map<std::string, double> mRates;
};

} // namespace tvbench

#endif
