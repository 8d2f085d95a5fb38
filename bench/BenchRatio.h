#pragma once
// A benchmark main that prints, after the usual table, each measured
// benchmark's time against its named reference as a ratio. Times are per item
// when both runs set items processed, else per iteration; with repetitions the
// median is used. Link the binary without benchmark_main's main: defining
// main here takes precedence over the static library's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio
{
struct Ratio
{
    const char* measured;
    const char* reference;
    // The largest ratio the measured path should reach; 0 for none.
    double target;
    // Compare wall-clock (or manual) time instead of CPU time: for runs whose
    // work happens in other processes.
    bool realTime = false;
};

class Reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            std::string name = run.run_name.str();
            Time& t = m_Times[name];
            if (t.fromMedian && !median)
                continue;
            t.fromMedian = median;
            t.perIteration = run.GetAdjustedCPUTime();
            t.realPerIteration = run.GetAdjustedRealTime();
            auto items = run.counters.find("items_per_second");
            t.perItem = items != run.counters.end() && items->second.value > 0 ? 1.0 / items->second.value : 0.0;
        }
    }

    void PrintRatios(const std::vector<Ratio>& ratios) const
    {
        std::printf("\n%-48s %-40s %10s %8s\n", "measured", "reference", "ratio", "target");
        for (const Ratio& r : ratios)
        {
            auto m = m_Times.find(r.measured);
            auto ref = m_Times.find(r.reference);
            if (m == m_Times.end() || ref == m_Times.end())
                continue;
            const bool perItem = !r.realTime && m->second.perItem > 0 && ref->second.perItem > 0;
            const double a = r.realTime ? m->second.realPerIteration
                             : perItem  ? m->second.perItem
                                        : m->second.perIteration;
            const double b = r.realTime ? ref->second.realPerIteration
                             : perItem  ? ref->second.perItem
                                        : ref->second.perIteration;
            if (b <= 0)
                continue;
            char target[32] = "-";
            if (r.target > 0)
                std::snprintf(target, sizeof target, "<= %.2f", r.target);
            std::printf("%-48s %-40s %9.2fx %8s\n", r.measured, r.reference, a / b, target);
        }
        std::fflush(stdout);
    }

private:
    struct Time
    {
        double perIteration = 0;
        double realPerIteration = 0;
        double perItem = 0;
        bool fromMedian = false;
    };
    std::map<std::string, Time> m_Times;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(ratios);
    benchmark::Shutdown();
    return 0;
}
} // namespace benchratio

#define QUELT_BENCH_MAIN_WITH_RATIOS(...)                                        \
    int main(int argc, char** argv)                                              \
    {                                                                            \
        return benchratio::RunWithRatios(argc, argv, {__VA_ARGS__});             \
    }
