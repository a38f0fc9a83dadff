// Times the whole-image read and write against the simulator and reports each as a ratio to the
// line's limit: the bytes on the wire at 57600 baud plus every pause the protocol demands (as
// the program asks for it, rounded to the timer period where the protocol rounds). A
// pseudo-terminal has no baud rate, so a ratio near 1 means the link code itself costs next to
// nothing beyond what the controller needs.
#include <benchmark/benchmark.h>

#include <chrono>

#include "link/controller_link.h"
#include "link/image_transfer.h"
#include "link/live_data.h"
#include "link/parameter_image.h"
#include "link/pause.h"
#include "sim_line.h"

namespace {

using bench_support::seconds_per_byte;

// The pauses asked for while it is alive, in seconds.
class pause_meter_t {
  public:
    pause_meter_t() {
        set_pause_listener([this](unsigned ms, bool rounded) {
            seconds_ += (rounded ? driver::mmtimer().round_up(ms) : ms) / 1000.0;
        });
    }
    ~pause_meter_t() { set_pause_listener(nullptr); }
    double seconds() const { return seconds_; }

  private:
    double seconds_ = 0;
};

// One pass per iteration; reports the mean time, the mean limit and their ratio. limit_of gets
// the pass's pauses in seconds and returns its whole limit.
template <class Pass, class Limit>
void measure(benchmark::State& state, Pass pass, Limit limit_of) {
    using clock = std::chrono::steady_clock;
    double total_s = 0;
    double limit_s = 0;
    for (auto _ : state) {
        pause_meter_t pauses;
        const auto start = clock::now();
        if (!pass()) {
            state.SkipWithError("the transfer failed");
            break;
        }
        total_s += std::chrono::duration<double>(clock::now() - start).count();
        limit_s += limit_of(pauses.seconds());
    }
    if (state.iterations() == 0 || limit_s == 0) return;
    const double n = static_cast<double>(state.iterations());
    state.counters["limit_ms"] = limit_s / n * 1000;
    state.counters["pass_ms"] = total_s / n * 1000;
    state.counters["ratio"] = total_s / limit_s;
}

void ReadWholeImage(benchmark::State& state) {
    bench_support::sim_line_t line(state);
    line.sim().clear_frames();
    measure(
        state,
        [&line] {
            line.sim().clear_frames();
            return read_controller_parameters({}).status == image_read_status_t::complete;
        },
        [&line](double pauses_s) {
            // Every request answered: item replies of 6 bytes, the live record's of 67.
            const double requests = static_cast<double>(line.sim().frames().size());
            const double bytes = requests * (6 + 6) + (LiveData::reply_size - 6);
            return bytes * seconds_per_byte + pauses_s;
        });
}
BENCHMARK(ReadWholeImage)->Unit(benchmark::kMillisecond)->Iterations(3);

void WriteWholeImage(benchmark::State& state) {
    bench_support::sim_line_t line(state);
    reset_controller_model();
    measure(
        state,
        [&line] {
            line.sim().clear_frames();
            write_image();
            return true;
        },
        [&line](double pauses_s) {
            // Writes are never answered.
            const double requests = static_cast<double>(line.sim().frames().size());
            return requests * 6 * seconds_per_byte + pauses_s;
        });
}
BENCHMARK(WriteWholeImage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
