#pragma once
// What the benchmarks measure with and how they print it: the calling thread's CPU time, wall
// time of a piece of work, medians of rounds, a figure against its budget, and a file of the
// bundled content (VERDALUNE_CONTENT_DIR, which the benchmark defines).

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace BenchSupport {

// CPU time of the calling thread in milliseconds: a loaded machine that preempts the benchmark
// does not count against it.
inline double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall time of one call of the work, in microseconds.
template <class Work>
double TimeUs(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// The median wall time of the work over its rounds, in microseconds.
template <class Work>
double MedianUs(int rounds, Work&& work)
{
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i)
        times.push_back(TimeUs(work));
    return Median(std::move(times));
}

// "bench: what 1.23 us (budget 150.0 us)", marked when over; true when within the budget.
inline bool ReportBudget(const char* bench, const char* what, double value, double budget, const char* unit = "us")
{
    const bool ok = value <= budget;
    std::printf("%s: %s %.2f %s (budget %.1f %s)%s\n", bench, what, value, unit, budget, unit,
                ok ? "" : " OVER BUDGET");
    return ok;
}

// The figure in a table whose first column is `width` wide, with its limit and the verdict.
inline void ReportLimit(int width, const char* name, double value, const char* unit, const char* limit, bool ok)
{
    std::printf("%-*s %10.3f %-6s (%s) %s\n", width, name, value, unit, limit, ok ? "ok" : "SLOW");
}

#ifdef VERDALUNE_CONTENT_DIR
// The bytes of a file under the bundled content folder; empty when it cannot be read.
inline std::vector<std::uint8_t> ReadContent(const std::string& path)
{
    std::ifstream file(std::string(VERDALUNE_CONTENT_DIR) + "/" + path, std::ios::binary);
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
#endif

} // namespace BenchSupport
