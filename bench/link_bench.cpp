// Times controller exchanges against the simulator paced at the line's speed and reports each as
// a ratio to what the protocol costs: the bytes on the wire at 57600 baud (10 bits a byte with
// start and stop bit) plus the pauses the protocol states (protocol_limits.h). A ratio near 1
// means the link code adds nothing that a real line would notice.
#include <benchmark/benchmark.h>

#include "link/frames.h"
#include "link/items.h"
#include "link/live_data.h"
#include "link/parameter_image.h"
#include "sim_line.h"

namespace {

namespace protocol = bench_support::protocol;
using bench_support::no_unanswered_writes;
using bench_support::sim_line_t;
using bench_support::time_against_limit;

void ReadEveryParameterWord(benchmark::State& state) {
    sim_line_t line(state);
    constexpr int words = ParameterImage::param_word_count;
    // Each read is a request and an item reply; reads make no pauses of their own.
    const double limit_s = words * protocol::wire_s(protocol::frame + item_reply_size);
    time_against_limit(
        state, limit_s,
        [] {
            for (int i = 0; i < words; ++i) {
                if (!read_param(i)) return false;
            }
            return true;
        },
        no_unanswered_writes);
}
BENCHMARK(ReadEveryParameterWord)->Unit(benchmark::kMillisecond);

void ReadLiveRecord(benchmark::State& state) {
    sim_line_t line(state);
    const double limit_s = protocol::wire_s(protocol::frame + LiveData::reply_size);
    time_against_limit(
        state, limit_s, [] { return read_live_data(); }, no_unanswered_writes);
}
BENCHMARK(ReadLiveRecord)->Unit(benchmark::kMillisecond);

void WriteParameterWord(benchmark::State& state) {
    sim_line_t line(state);
    // A parameter word's three requests are never answered.
    time_against_limit(
        state, protocol::param_write_s(),
        [] {
            write_param(5);
            return true;
        },
        [] { return protocol::wire_s(3 * protocol::frame); });
}
BENCHMARK(WriteParameterWord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
