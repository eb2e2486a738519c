/*
 * RatioReporter keeps one CPU time per case as Google Benchmark reports its runs. RunBenchmarks
 * adds default repetition flags and runs everything through that reporter. PrintRatio then divides
 * one kept time by another, so it only has something to print after RunBenchmarks has returned.
 */
#include "ratios.h"

#include <cstdio>
#include <cstring>
#include <vector>

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const auto& r : runs) {
        if (r.error_occurred) continue;
        const std::string name = r.run_name.str();
        // A median aggregate always overwrites the kept time. A plain iteration run is kept only
        // when nothing is stored under its name yet, so with repetitions the first repetition
        // holds the place until the median replaces it.
        const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
        if (median || (r.run_type == Run::RT_Iteration && mTimes.count(name) == 0))
            mTimes[name] = r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::Time(const std::string& name) const {
    auto it = mTimes.find(name);
    return it == mTimes.end() ? 0.0 : it->second;
}

void RunBenchmarks(int argc, char** argv, int repetitions, RatioReporter* reporter) {
    std::vector<char*> args(argv, argv + argc);
    bool own = false;
    // Any argument that contains "repetitions" anywhere counts as the user's own, and then neither
    // default flag is added.
    for (int i = 1; i < argc; i++) own = own || std::strstr(argv[i], "repetitions") != nullptr;
    // Static so that the pointers pushed into args still point at live strings after this function
    // returns.
    static std::string repeat, aggregates = "--benchmark_report_aggregates_only=true";
    repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    if (!own) {
        args.push_back(repeat.data());
        args.push_back(aggregates.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(reporter);
}

void PrintRatio(const RatioReporter& r, const std::string& what, const std::string& over, const std::string& goal,
                const std::string& host) {
    double a = r.Time(what);
    const double b = r.Time(over);
    // A case that did not run reads 0, so a missing side on either part prints nothing.
    if (a <= 0 || b <= 0) return;
    if (!host.empty()) {
        const double h = r.Time(host);
        if (h <= 0) return;
        // For example, what 5 ms, host 3 ms and over 1 ms print 2.00.
        a -= h;
    }
    std::printf("%-36s %8.2f x %-18s %s%s\n", what.c_str(), a / b, over.c_str(), goal.c_str(),
                host.empty() ? "" : " (effect only, host share taken out)");
}
