// The controller simulator reached as a COM port for the life of one benchmark, paced at the
// line's speed.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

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

}  // namespace bench_support
