#pragma once
// Paired measurements: in each repetition every side of a figure runs in turns, back to
// back, each round starting with another side, so that each ratio compares sides that met
// the machine in the same state. The report takes the median of the ratios.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace marovia::bench {

// Repetitions of every paired figure; MAROVIA_BENCH_PAIRS sets fewer for a quick look.
inline constexpr int kPairedRepetitions = 60;

inline int pairedRepetitions()
{
    const char* pairs = std::getenv("MAROVIA_BENCH_PAIRS");
    const int wanted = pairs ? std::atoi(pairs) : 0;
    return wanted > 0 ? wanted : kPairedRepetitions;
}

struct Side {
    const char* counter; // the counter that takes its time in milliseconds
    std::function<bool()> run; // false when it did not get every answer
};

// Runs every side `rounds` times per iteration, one side after another in each round and
// each round from another side, and reports each side's total time; on a failed side, skips
// the repetition with the error.
inline void runPaired(
    benchmark::State& state, const std::vector<Side>& sides, const char* error, int rounds = 1)
{
    static std::size_t turn = 0;
    for (auto _ : state) {
        std::vector<double> sideMs(sides.size(), 0.0);
        for (int round = 0; round < rounds; ++round) {
            const std::size_t first = turn++ % sides.size();
            for (std::size_t i = 0; i < sides.size(); ++i) {
                const std::size_t at = (first + i) % sides.size();
                const auto started = std::chrono::steady_clock::now();
                const bool answered = sides[at].run();
                sideMs[at]
                    += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                           .count();
                if (!answered) {
                    state.SkipWithError(error);
                    return;
                }
            }
        }
        double totalMs = 0;
        for (std::size_t i = 0; i < sides.size(); ++i) {
            state.counters[sides[i].counter] = sideMs[i];
            totalMs += sideMs[i];
        }
        state.SetIterationTime(totalMs / 1e3);
    }
}

// Registers a paired benchmark: one iteration per repetition, timed by runPaired.
template <class Function> void registerPaired(const std::string& name, Function function)
{
    benchmark::RegisterBenchmark(name.c_str(), function)
        ->Iterations(1)
        ->Repetitions(pairedRepetitions())
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace marovia::bench
