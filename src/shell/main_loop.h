// What one tick of the main loop needs of the controller link and the OBD side. The program
// uses the real link; tests put their own functions in to drive the loop without a line.
#pragma once

#include <cstdint>
#include <functional>

#include "diagnostics/obd_channel.h"

struct main_loop_io_t {
    std::function<bool()> is_connected;
    std::function<bool()> read_live_data;
    std::function<bool()> read_mapping_pressures;
    std::function<bool()> obd_active;
    std::function<void()> obd_poll;
    std::function<ObdState()> obd_state;
    std::function<bool(bool)> set_obd_active;
    // Whether the controller's link is lost (the link's one decision).
    std::function<bool()> link_lost;

    // The program's own link and OBD channel.
    static main_loop_io_t real();
};

// Advances the 7-bit tick counter of an active OBD session; true when the tick is an OBD turn
// (the new counter is a multiple of 3, so counters 126 and 0 are both OBD turns).
bool next_tick_is_obd_turn(std::uint8_t& counter);
