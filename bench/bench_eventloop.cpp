// The longest pause of the event loop, seen as the largest gap between the firings of a
// 1 ms timer, while a page fetch waits 2 s for a server that never answers, against the
// same timer over 2 s with no fetch.

#include "report.h"

#include "net/pagefetch.h"
#include "support/scriptedserver.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace marovia::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWaitMs = 2000;

class GapMeter {
public:
    GapMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            const Clock::time_point now = Clock::now();
            // The first firing only starts the count: the gap before it is the start's.
            if (fired_)
                largest_ = std::max(largest_, now - last_);
            fired_ = true;
            last_ = now;
        });
        timer_.start();
    }
    double largestMs() const { return std::chrono::duration<double, std::milli>(largest_).count(); }

private:
    QTimer timer_;
    Clock::time_point last_;
    Clock::duration largest_ {};
    bool fired_ = false;
};

void gapDuringFetch(benchmark::State& state)
{
    testing::ScriptedServer server;
    server.setHandler([](const testing::Request&) { return testing::Reply::silent(); });
    const net::FetchOptions options { .sendUserAgent = false, .readTimeoutMs = kWaitMs };
    double largest = 0;
    bool timedOut = true;
    for (auto _ : state) {
        GapMeter meter;
        try {
            net::fetchPage(server.hostPort(), QStringLiteral("/"), options);
            timedOut = false;
        } catch (const net::FetchError&) {
        }
        largest = std::max(largest, meter.largestMs());
    }
    state.counters[kMaxGapMs] = largest;
    if (!timedOut || server.requests().empty())
        state.SkipWithError("the fetch did not wait for the silent server");
}

void gapIdle(benchmark::State& state)
{
    double largest = 0;
    for (auto _ : state) {
        GapMeter meter;
        QEventLoop loop;
        QTimer::singleShot(kWaitMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        largest = std::max(largest, meter.largestMs());
    }
    state.counters[kMaxGapMs] = largest;
}

} // namespace

void registerEventLoopBenchmarks()
{
    using Function = void (*)(benchmark::State&);
    for (const auto& [name, function] :
        { std::pair<const char*, Function> { kGapDuringFetch, gapDuringFetch },
            std::pair<const char*, Function> { kGapIdle, gapIdle } })
        benchmark::RegisterBenchmark(name, function)
            ->Iterations(1)
            ->Repetitions(6)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

} // namespace marovia::bench
