// What the window benchmarks share: the mean wall time of a pass, and a main that gives them
// an application object on the offscreen platform.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>

// Runs the pass once per iteration and returns its mean in milliseconds (0 without iterations).
template <class Pass>
double mean_ms(benchmark::State& state, Pass pass) {
    using clock = std::chrono::steady_clock;
    double total_s = 0;
    for (auto _ : state) {
        const auto start = clock::now();
        pass();
        total_s += std::chrono::duration<double>(clock::now() - start).count();
    }
    if (state.iterations() == 0) return 0;
    return total_s * 1000 / static_cast<double>(state.iterations());
}

inline int run_gui_benchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
