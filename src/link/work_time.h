// The controller's work-time counters: how long the engine has run on each fuel.
#pragma once

#include <cstdint>

struct WorkTimeCounters {
    std::uint32_t total = 0;  // seconds
    std::uint32_t days = 0;
    std::uint32_t hours = 0;
    std::uint32_t minutes = 0;
    std::uint32_t seconds = 0;
};

// Splits a count of seconds into days, hours, minutes and seconds.
WorkTimeCounters split_work_time(std::uint32_t total);

// Reads the two counters (first: on gas, second: on petrol) into image words 35-38 and splits
// them. Any failed reply ends the read with false.
bool read_work_time(WorkTimeCounters& first, WorkTimeCounters& second);

// The share of `total` in the sum of both counters, in percent; 50 when both are 0. Computed in
// floating point, since total x 100 does not fit 32 bits for long-running engines.
double work_time_share(std::uint32_t total, std::uint32_t other);
