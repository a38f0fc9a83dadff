// What the side panels show, worked out from the controller's values without any widget: the
// fuel-mode code of the down panel, the staggered switch-over display of the injection times,
// the OBD protocol's text, the oxygen-sensor PIDs worth polling and the texts of the readouts.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "localization/text_id.h"

// The fuel mode the down panel shows: 1 gas, 2 automatic switching asked for while the engine
// still runs on petrol, 3 petrol (also on gas while the automatic request is still set).
int fuel_mode_code(bool on_gas, bool auto_requested);

// The moments of the staggered display, in 100-nanosecond ticks of a monotonic clock.
using panel_ticks_t = std::int64_t;
constexpr panel_ticks_t panel_ticks_per_second = 10'000'000;

// After a switch to gas, a Pikar controller moves its cylinders to gas one after another; the
// down panel follows: cylinders 2, 3 and 4 show their gas time one interval after another.
class staggered_display_t {
  public:
    // The interval for the cylinder switch-time setting (1 = 0.2 s ... 7 = 5 s); 0 for index 0
    // or any other value, which means no staggered display.
    static panel_ticks_t interval(int switch_time_index);

    // Starts at `now`: cylinder 2 from now + d, 3 from now + 2d, 4 from now + 3d.
    void start(panel_ticks_t now, panel_ticks_t d);
    void stop() { running_ = false; }
    bool running() const { return running_; }

    // One display at `now`: whether the gas time of cylinder n (1 to 8) shows. Once cylinder
    // 4's moment has passed the display ends and every cylinder shows its gas time.
    bool shows_gas(int cylinder, panel_ticks_t now) const;
    // Ends the display when cylinder 4's moment lies before `now`.
    void advance(panel_ticks_t now);

  private:
    bool running_ = false;
    std::array<panel_ticks_t, 3> deadlines_{};  // cylinders 2, 3, 4
};

// The text id of the OBD protocol's name: 20122 to 20129 for protocols 1 to 8, else 20130.
TextId obd_protocol_text_id(int protocol);

// An oxygen-sensor PID as the car reports it; numbers above 31 mean "none" and must not select
// anything.
bool is_obd_o2_pid(unsigned pid);

// Readout texts.
QString lambda_text(long double volts);  // "0.45V"
QString temperature_text(int celsius);   // "21°C"
QString pressure_text(long double bar);  // "1.23"
QString injection_time_text(double ms);  // "3.45"
QString port_status_text(bool connected, const QString& connected_text,
                         const QString& not_connected_text, int port);
