// A scripted car and clock for the autoadaptation run: what its engine computer commands on
// each fuel, and every command the run gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maps/autoadaptation.h"

// A car at idle whose engine computer commands `petrol_ms` on petrol and `gas_ms` on gas, on
// every cylinder up to `cylinders`; commands are noted.
struct scripted_car_t : autoadapt_io_t {
    int rpm_now = 800;
    double petrol_ms = 2.0, gas_ms = 2.1;
    int cylinders = 4;
    bool gas = false;
    int reducer = 60;
    long double pressure = 1.35L;
    bool pikar = false;
    int switch_time = 0;
    double idle_corr = 0.0, type_idle_corr = 0.3;
    double stored_autoadapt = 0, switch_to_petrol_pressure = 0;
    std::uint64_t clock = 1'000'000;
    std::vector<int> shifts;
    std::vector<std::string> commands;

    int rpm() const override { return rpm_now; }
    double petrol_time(int c) const override {
        if (c > cylinders) return 0;
        return gas ? gas_ms : petrol_ms;
    }
    bool on_gas() const override { return gas; }
    bool on_petrol() const override { return !gas; }
    int reducer_temperature() const override { return reducer; }
    long double gas_pressure() const override { return pressure; }
    bool is_pikar() const override { return pikar; }
    int cylinder_switch_time() const override { return switch_time; }
    void set_cylinder_switch_time(int i) override {
        switch_time = i;
        commands.push_back("switch time " + std::to_string(i));
    }
    void switch_to_petrol() override {
        gas = false;
        commands.push_back("petrol");
    }
    void switch_to_lpg() override {
        gas = true;
        commands.push_back("gas");
    }
    double idle_inj_time_corr() const override { return idle_corr; }
    void set_idle_inj_time_corr(double ms) override { idle_corr = ms; }
    double injector_type_idle_corr() const override { return type_idle_corr; }
    void shift_correction(int s) override { shifts.push_back(s); }
    double autoadapt_pressure() const override { return stored_autoadapt; }
    void set_autoadapt_pressure(double bar) override { stored_autoadapt = bar; }
    void set_switch_to_petrol_pressure(double bar) override { switch_to_petrol_pressure = bar; }
    std::uint64_t now() const override { return clock; }
    void pause(unsigned ms) override { commands.push_back("pause " + std::to_string(ms)); }
    void start_mapping() override { commands.push_back("start mapping"); }
};
