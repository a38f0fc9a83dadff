// Times controller exchanges against the simulator on a pseudo-terminal and reports each as a
// ratio to the line's limit: the bytes on the wire at 57600 baud (10 bits a byte with start and
// stop bit) plus the pauses the protocol demands. A pseudo-terminal has no baud rate, so a ratio
// near or below 1 means the link code adds nothing that a real line would notice.
#include <benchmark/benchmark.h>

#include <chrono>

#include "link/frames.h"
#include "link/items.h"
#include "link/live_data.h"
#include "link/parameter_image.h"
#include "sim_line.h"

namespace {

using bench_support::seconds_per_byte;
using bench_support::sim_line_t;

// Runs one pass per iteration and reports its mean time against limit_s.
template <class Pass>
void measure(benchmark::State& state, double limit_s, Pass pass) {
    using clock = std::chrono::steady_clock;
    double total_s = 0;
    for (auto _ : state) {
        const auto start = clock::now();
        if (!pass()) {
            state.SkipWithError("an exchange failed");
            break;
        }
        total_s += std::chrono::duration<double>(clock::now() - start).count();
    }
    if (state.iterations() == 0) return;
    const double mean_s = total_s / static_cast<double>(state.iterations());
    state.counters["limit_ms"] = limit_s * 1000;
    state.counters["pass_ms"] = mean_s * 1000;
    state.counters["ratio"] = mean_s / limit_s;
}

void ReadEveryParameterWord(benchmark::State& state) {
    sim_line_t line(state);
    constexpr int words = ParameterImage::param_word_count;
    // Each read is a request and an item reply; reads make no pauses of their own.
    const double limit_s = words * (6 + item_reply_size) * seconds_per_byte;
    measure(state, limit_s, [] {
        for (int i = 0; i < words; ++i) {
            if (!read_param(i)) return false;
        }
        return true;
    });
}
BENCHMARK(ReadEveryParameterWord)->Unit(benchmark::kMillisecond);

void ReadLiveRecord(benchmark::State& state) {
    sim_line_t line(state);
    const double limit_s = (6 + LiveData::reply_size) * seconds_per_byte;
    measure(state, limit_s, [] { return read_live_data(); });
}
BENCHMARK(ReadLiveRecord)->Unit(benchmark::kMillisecond);

void WriteParameterWord(benchmark::State& state) {
    sim_line_t line(state);
    // Three requests and the pauses of 10, 30 and 20 ms before them.
    const double limit_s = 3 * 6 * seconds_per_byte + 0.060;
    measure(state, limit_s, [] {
        write_param(5);
        return true;
    });
}
BENCHMARK(WriteParameterWord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
