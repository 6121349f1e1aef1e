#pragma once
// The console report of a benchmark program that ends with its ratio: each benchmark's time per
// iteration is kept, by function name, for the closing line.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class Rapporteur : public benchmark::ConsoleReporter {
public:
    // No colour codes: the closing ratio line must read as it is.
    Rapporteur() : ConsoleReporter(OO_None) {}
    std::map<std::string, double> temps;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                temps[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
};
