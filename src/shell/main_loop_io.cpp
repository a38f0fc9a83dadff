/*
 * Connects each hook of the main loop to the program's own link and OBD functions, and counts the
 * ticks that decide the OBD turns.
 */
#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_pid_table.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/live_data.h"
#include "shell/main_loop.h"

main_loop_io_t main_loop_io_t::real() {
    main_loop_io_t io;
    io.is_connected = [] { return ::is_connected(); };
    io.read_live_data = [] { return ::read_live_data(); };
    io.read_mapping_pressures = [] { return ::read_mapping_pressures(); };
    io.obd_active = [] { return ::obd_active(); };
    io.obd_poll = [] { ::obd_poll(); };
    io.obd_state = [] { return ::obd_state(); };
    io.set_obd_active = [](bool on) { return ::set_obd_active(on); };
    io.link_lost = [] { return ::controller_link_lost(); };
    return io;
}

bool next_tick_is_obd_turn(std::uint8_t& counter) {
    // The counter wraps at 128, so 127 becomes 0; the turns at 126 and 0 therefore come two ticks
    // apart instead of three.
    counter = static_cast<std::uint8_t>((counter + 1) & 0x7F);
    return counter % 3 == 0;
}
