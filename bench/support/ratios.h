// What every effect benchmark prints at its end: each case's time as a
// ratio to another case's (a plain copy, an FFmpeg peer), from the medians
// of repeated runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// Prints each result as usual and keeps its CPU time (the median when the
// run is repeated) for the ratios at the end. CPU time, because the machines
// this runs on are shared and the wall clock counts the neighbours' work too.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // The kept time of a case, 0 when it did not run.
    double Time(const std::string& name) const;

private:
    std::map<std::string, double> mTimes;
};

// Runs every registered benchmark `repetitions` times and keeps the medians,
// unless the command line asks for its own repetitions.
void RunBenchmarks(int argc, char** argv, int repetitions, RatioReporter* reporter);

// "what  N.NN x over  goal": what / over. With `host` given, the host's own
// share is taken out of `what` first and the line says so. Cases that did not
// run print nothing.
void PrintRatio(const RatioReporter& r, const std::string& what, const std::string& over, const std::string& goal,
                const std::string& host = "");
