#pragma once
// The console report of a benchmark program, keeping each benchmark's time per iteration for the
// program's closing line "ratio: X.XX" (the first time over the second).
#include <benchmark/benchmark.h>

#include <cstdio>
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

    // Prints the ratio line; answers the program's exit code (1 when a time is missing).
    int ratio(const std::string& numerateur, const std::string& denominateur)
    {
        const double a = temps[numerateur], b = temps[denominateur];
        if (a <= 0 || b <= 0) {
            std::printf("ratio: n/a\n");
            return 1;
        }
        std::printf("ratio: %.2f\n", a / b);
        return 0;
    }
};
