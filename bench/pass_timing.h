// Times one pass per benchmark iteration and reports its mean time, alone and as a share of the
// limits it is measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>

namespace bench_support {

// limits_ms: counter name and limit in ms, e.g. {"of_frame", 16.7}; the counter gets
// pass_ms / limit. prepare() runs before every pass, outside the time taken.
template <class Prepare, class Pass>
void time_passes(benchmark::State& state,
                 std::initializer_list<std::pair<const char*, double>> limits_ms, Prepare prepare,
                 Pass pass) {
    using clock = std::chrono::steady_clock;
    double total_s = 0;
    for (auto _ : state) {
        prepare();
        const auto start = clock::now();
        pass();
        total_s += std::chrono::duration<double>(clock::now() - start).count();
    }
    if (state.iterations() == 0) return;
    const double mean_ms = total_s * 1000 / static_cast<double>(state.iterations());
    state.counters["pass_ms"] = mean_ms;
    for (const auto& [name, limit] : limits_ms) state.counters[name] = mean_ms / limit;
}

template <class Pass>
void time_passes(benchmark::State& state,
                 std::initializer_list<std::pair<const char*, double>> limits_ms, Pass pass) {
    time_passes(
        state, limits_ms, [] {}, pass);
}

}  // namespace bench_support
