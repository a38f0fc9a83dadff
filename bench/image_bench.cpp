// Times the whole-image read and write against the simulator paced at the line's speed and
// reports each as a ratio to what the protocol itself costs (protocol_limits.h). A ratio near 1
// means the link code adds next to nothing beyond what the controller needs.
// ReadWholeImageMinimal replays the same requests with the least code that can: the difference
// between the two is the program's own share. On a virtual machine, where waking a thread on
// another processor is slow, both carry that cost on every frame; pinned to one processor
// (taskset -c 0) they show the link code's share alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "link/controller_link.h"
#include "link/frames.h"
#include "link/image_transfer.h"
#include "link/live_data.h"
#include "link/parameter_image.h"
#include "sim_line.h"

namespace {

namespace protocol = bench_support::protocol;
using bench_support::time_against_limit;

void ReadWholeImage(benchmark::State& state) {
    bench_support::sim_line_t line(state);
    time_against_limit(
        state, protocol::image_read_s(),
        [] { return read_controller_parameters({}).status == image_read_status_t::complete; },
        bench_support::no_unanswered_writes);
}
BENCHMARK(ReadWholeImage)->Unit(benchmark::kMillisecond)->Iterations(3);

void sleep_ms(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &t, &t) != 0) {
    }
}

// Reads n bytes, woken by each as it arrives: the quickest a reader can notice a reply.
bool read_reply(int fd, std::size_t n) {
    std::uint8_t buffer[128];
    std::size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) return false;
        const ssize_t k = ::read(fd, buffer, sizeof buffer);
        if (k > 0) got += static_cast<std::size_t>(k);
    }
    return true;
}

// The yardstick of ReadWholeImage: the program's own request sequence replayed by the least code
// that can do it (the same pauses, no checks, a wake-up for every reply byte). What it adds
// beyond the limit is what this machine's scheduling and the pseudo-terminal cost any reader.
void ReadWholeImageMinimal(benchmark::State& state) {
    bench_support::sim_line_t line(state);
    line.sim().clear_frames();
    if (read_controller_parameters({}).status != image_read_status_t::complete) {
        state.SkipWithError("the transfer failed");
        return;
    }
    std::vector<std::vector<std::uint8_t>> requests;
    for (const auto& frame : line.sim().frames()) requests.push_back(frame.bytes);
    com_port().close();

    const int fd = ::open(line.sim().device_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    if (fd < 0 || ::tcgetattr(fd, &tio) != 0) {
        state.SkipWithError("the line does not open");
        return;
    }
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    time_against_limit(
        state, protocol::image_read_s(),
        [&] {
            sleep_ms(20);
            for (std::size_t i = 0; i < requests.size(); ++i) {
                if (i > 0) sleep_ms(6);
                const auto& request = requests[i];
                if (::write(fd, request.data(), request.size()) !=
                    static_cast<ssize_t>(request.size())) {
                    return false;
                }
                ::tcdrain(fd);
                if (!read_reply(fd, request[0] == 'V' ? LiveData::reply_size : item_reply_size)) {
                    return false;
                }
            }
            return true;
        },
        bench_support::no_unanswered_writes);
    ::close(fd);
}
BENCHMARK(ReadWholeImageMinimal)->Unit(benchmark::kMillisecond)->Iterations(3);

void WriteWholeImage(benchmark::State& state) {
    bench_support::sim_line_t line(state);
    reset_controller_model();
    time_against_limit(
        state, protocol::image_write_s(),
        [&line] {
            line.sim().clear_frames();
            write_image();
            return true;
        },
        // None of a write's requests is answered.
        [&line] {
            return static_cast<double>(line.sim().frames().size()) *
                   protocol::wire_s(protocol::frame);
        });
}
BENCHMARK(WriteWholeImage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
