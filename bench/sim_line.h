// The controller simulator reached as a COM port for the life of one benchmark, paced at the
// line's speed.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "controller_sim/controller_sim.h"
#include "link/com_port.h"
#include "protocol_limits.h"

namespace bench_support {

class sim_line_t {
  public:
    explicit sim_line_t(benchmark::State& state, int port = 9) {
        std::string error;
        // A pseudo-terminal has no wire time of its own: the simulator gives it the line's.
        sim_.set_paced(true);
        if (!sim_.start({}, &error)) {
            state.SkipWithError(("simulator: " + error).c_str());
            return;
        }
        ::setenv(("LANTERA_COM" + std::to_string(port)).c_str(), sim_.device_path().c_str(), 1);
        if (!com_port().open(port)) state.SkipWithError("the port does not open");
    }
    ~sim_line_t() {
        com_port().close();
        sim_.stop();
    }

    sim::controller_sim_t& sim() { return sim_; }

  private:
    sim::controller_sim_t sim_;
};

// One pass per iteration, its mean time reported against limit_s. wire_s_of() adds, per pass,
// the wire time of the program's own writes where nothing waits for them: a real port's flush
// returns when the bytes are on the wire, a pseudo-terminal's at once.
template <class Pass, class WireOf>
void time_against_limit(benchmark::State& state, double limit_s, Pass pass, WireOf wire_s_of) {
    using clock = std::chrono::steady_clock;
    double total_s = 0;
    for (auto _ : state) {
        const auto start = clock::now();
        if (!pass()) {
            state.SkipWithError("an exchange failed");
            break;
        }
        total_s += std::chrono::duration<double>(clock::now() - start).count() + wire_s_of();
    }
    if (state.iterations() == 0) return;
    const double mean_s = total_s / static_cast<double>(state.iterations());
    state.counters["limit_ms"] = limit_s * 1000;
    state.counters["pass_ms"] = mean_s * 1000;
    state.counters["ratio"] = mean_s / limit_s;
}

// For passes whose every write is answered: the reply waits for the request's wire time.
inline double no_unanswered_writes() {
    return 0.0;
}

}  // namespace bench_support
