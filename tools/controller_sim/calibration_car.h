// A car driven through an autoadaptation, played one live record at a time so that a test sees
// the same engine on every machine: the reducer warms up by a fixed step per record, the engine
// computer commands one petrol injection time on petrol and a longer one on a lean gas mixture,
// each cylinder answers with its own factor, and a controller error can be raised after a given
// number of records.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

struct calibration_car_t {
    double rpm = 800;
    double reducer_start = 20;      // °C at the first record
    double reducer_step = 4;        // °C more with each record
    double reducer_warm = 70;       // where it settles
    double petrol_ms = 2.0;         // commanded on petrol
    double petrol_on_gas_ms = 2.1;  // commanded while the car runs on gas
    std::array<double, 8> cylinder_factor{1, 1, 1, 1, 1, 1, 1, 1};
    double gas_pressure_bar = 1.4;
    double petrol_pressure_bar = 0.98;
    int fault_after = -1;  // records; -1: never
    std::uint16_t fault_bits = 0x0001;
};

// The values of the record `record` (0 first) the car changes; everything else stays as the
// simulated engine made it.
struct calibration_values_t {
    double rpm = 0;
    double reducer = 0;
    double pressure_bar = 0;
    std::array<double, 8> petrol_ms{};  // by cylinder 1-8
};
calibration_values_t calibration_record(const calibration_car_t& car, long record, bool gas);

}  // namespace sim
