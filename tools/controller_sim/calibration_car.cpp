/*
 * Computes one live record of the simulated car from its settings, the record number and whether
 * it runs on gas.
 */
#include "controller_sim/calibration_car.h"

#include <algorithm>

namespace sim {

calibration_values_t calibration_record(const calibration_car_t& car, long record, bool gas) {
    calibration_values_t v;
    v.rpm = car.rpm;
    // The reducer warms by a fixed step per record and stops at the warm value: by default, record
    // 5 gives 40 °C and record 20 gives 70.
    v.reducer = std::min(car.reducer_warm, car.reducer_start + car.reducer_step * double(record));
    v.pressure_bar = gas ? car.gas_pressure_bar : car.petrol_pressure_bar;
    const double base = gas ? car.petrol_on_gas_ms : car.petrol_ms;
    for (std::size_t n = 0; n < v.petrol_ms.size(); ++n)
        v.petrol_ms[n] = base * car.cylinder_factor[n];
    return v;
}

}  // namespace sim
