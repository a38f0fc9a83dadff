// Times controller exchanges against the simulator paced at the line's speed and reports each as
// a ratio to what the protocol costs: the bytes on the wire at 57600 baud (10 bits a byte with
// start and stop bit) plus the pauses the protocol states (protocol_limits.h). A ratio near 1
// means the link code adds nothing that a real line would notice.
#include <benchmark/benchmark.h>

#include <chrono>

#include "link/frames.h"
#include "link/items.h"
#include "link/live_data.h"
#include "link/parameter_image.h"
#include "sim_line.h"

namespace {

namespace protocol = bench_support::protocol;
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
    const double limit_s = words * protocol::wire_s(protocol::frame + item_reply_size);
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
    const double limit_s = protocol::wire_s(protocol::frame + LiveData::reply_size);
    measure(state, limit_s, [] { return read_live_data(); });
}
BENCHMARK(ReadLiveRecord)->Unit(benchmark::kMillisecond);

void WriteParameterWord(benchmark::State& state) {
    sim_line_t line(state);
    // A pseudo-terminal takes the writes at once; a real port's flush waits for the wire, which
    // the limit includes: this ratio can come out a little below 1.
    measure(state, protocol::param_write_s(), [] {
        write_param(5);
        return true;
    });
}
BENCHMARK(WriteParameterWord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
