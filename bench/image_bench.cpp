// Times the whole-image read and write against the simulator paced at the line's speed and
// reports each as a ratio to what the protocol itself costs (protocol_limits.h). A ratio near 1
// means the link code adds next to nothing beyond what the controller needs.
#include <benchmark/benchmark.h>

#include <chrono>

#include "link/controller_link.h"
#include "link/image_transfer.h"
#include "link/parameter_image.h"
#include "sim_line.h"

namespace {

namespace protocol = bench_support::protocol;

// One pass per iteration; reports the mean time against limit_s. extra_of adds the time a real
// line would have taken that the pseudo-terminal does not (the program's writes).
template <class Pass, class Extra>
void measure(benchmark::State& state, double limit_s, Pass pass, Extra extra_of) {
    using clock = std::chrono::steady_clock;
    double total_s = 0;
    for (auto _ : state) {
        const auto start = clock::now();
        if (!pass()) {
            state.SkipWithError("the transfer failed");
            break;
        }
        total_s += std::chrono::duration<double>(clock::now() - start).count() + extra_of();
    }
    if (state.iterations() == 0) return;
    const double mean_s = total_s / static_cast<double>(state.iterations());
    state.counters["limit_ms"] = limit_s * 1000;
    state.counters["pass_ms"] = mean_s * 1000;
    state.counters["ratio"] = mean_s / limit_s;
}

void ReadWholeImage(benchmark::State& state) {
    bench_support::sim_line_t line(state);
    // The paced simulator already gives requests and replies their wire time.
    measure(
        state, protocol::image_read_s(),
        [] { return read_controller_parameters({}).status == image_read_status_t::complete; },
        [] { return 0.0; });
}
BENCHMARK(ReadWholeImage)->Unit(benchmark::kMillisecond)->Iterations(3);

void WriteWholeImage(benchmark::State& state) {
    bench_support::sim_line_t line(state);
    reset_controller_model();
    measure(
        state, protocol::image_write_s(),
        [&line] {
            line.sim().clear_frames();
            write_image();
            return true;
        },
        // A pseudo-terminal takes a write at once where a real port's flush waits until the bytes
        // left: every request the program sent adds its wire time.
        [&line] {
            return static_cast<double>(line.sim().frames().size()) *
                   protocol::wire_s(protocol::frame);
        });
}
BENCHMARK(WriteWholeImage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
