/*
 * Works out, without touching widgets, what the side panels show. It computes the fuel-mode code
 * and times the staggered gas display, picks the OBD protocol's text id and checks an
 * oxygen-sensor PID's range. It also formats the readouts.
 */
#include "shell/side_panel_logic.h"

#include "platform/format_float.h"

int fuel_mode_code(bool on_gas, bool auto_requested) {
    const bool on_petrol = !on_gas && !auto_requested;
    // Exactly one term counts, except when both flags are set: 1 + 2 = 3, the same code as petrol.
    // So gas alone gives 1, auto alone 2, and neither gives 3.
    return (on_gas ? 1 : 0) + (auto_requested ? 2 : 0) + (on_petrol ? 3 : 0);
}

panel_ticks_t staggered_display_t::interval(int switch_time_index) {
    // Tenths of a second per setting.
    static constexpr int tenths[] = {0, 2, 5, 10, 20, 30, 40, 50};
    if (switch_time_index < 1 || switch_time_index > 7) return 0;
    // Setting 3 gives 10 tenths x 1,000,000 ticks = 10,000,000 ticks, one second.
    return panel_ticks_t(tenths[switch_time_index]) * (panel_ticks_per_second / 10);
}

void staggered_display_t::start(panel_ticks_t now, panel_ticks_t d) {
    // deadlines_ holds cylinders 2, 3 and 4 at d, 2d and 3d after now.
    for (int i = 0; i < 3; ++i) deadlines_[i] = now + d * (i + 1);
    running_ = true;
}

bool staggered_display_t::shows_gas(int cylinder, panel_ticks_t now) const {
    if (!running_ || cylinder < 2 || cylinder > 4) return true;
    // The comparison is strict, so at exactly now + d cylinder 2 still shows no gas. Cylinders 1
    // and 5 to 8 always show it.
    return deadlines_[cylinder - 2] < now;
}

void staggered_display_t::advance(panel_ticks_t now) {
    // Once this clears running_, shows_gas returns true for every cylinder whatever now is.
    if (running_ && deadlines_[2] < now) running_ = false;
}

TextId obd_protocol_text_id(int protocol) {
    if (protocol >= 1 && protocol <= 8) return TextId(20122u + unsigned(protocol - 1));
    return TextId(20130u);
}

bool is_obd_o2_pid(unsigned pid) {
    return pid <= 31;
}

QString lambda_text(long double volts) {
    return format_float(QStringLiteral("0.00V"), volts);
}

QString temperature_text(int celsius) {
    return format_float(QStringLiteral("#0°C"), celsius);
}

QString pressure_text(long double bar) {
    return format_float(QStringLiteral("0.00"), bar);
}

QString injection_time_text(double ms) {
    return format_float(QStringLiteral("#0.00"), ms);
}

QString port_status_text(bool connected, const QString& connected_text,
                         const QString& not_connected_text, int port) {
    return connected ? connected_text + QString::number(port) : not_connected_text;
}
