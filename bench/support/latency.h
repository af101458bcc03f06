#pragma once

// The latency of a benchmark's iterations: each one timed alone, and the median and the 99th
// percentile reported as the counters "p50_ms" and "p99_ms" (after a prefix when one benchmark
// reports several series).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <type_traits>
#include <vector>

// The milliseconds `body()` took.
template <typename Body>
double millisecondsOf(Body&& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sorts `milliseconds` and reports its median and 99th percentile on `state`.
inline void reportLatency(benchmark::State& state, std::vector<double>& milliseconds, const std::string& prefix = {})
{
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters[prefix + "p50_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters[prefix + "p99_ms"] = milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 99 / 100)];
}

// Runs `body` once per iteration of `state` (with the iteration's number when it takes one),
// times each run and reports their latency.
template <typename Body>
void timedIterations(benchmark::State& state, Body&& body)
{
    std::vector<double> milliseconds;
    int iteration = 0;
    for (auto _ : state) {
        if constexpr (std::is_invocable_v<Body&, int>)
            milliseconds.push_back(millisecondsOf([&] { body(iteration); }));
        else
            milliseconds.push_back(millisecondsOf(body));
        ++iteration;
    }
    reportLatency(state, milliseconds);
}
