// A measure table laid out as the Map 2D tab lays out both of its tables, with the mapping
// settings at their defaults for the test and restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "maps/measure_table.h"

// As the Map 2D tab's initialisation leaves a table.
inline void lay_out(measure_table_t& table) {
    table.set_range(1, 25, 0.5);
    table.window.length = 6;
    table.set_averages_per_bin(200);
}

class MappingTable : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = MappingSettings;
        MappingSettings.set_defaults();
        lay_out(table);
    }
    void TearDown() override { MappingSettings = saved_; }

    // Files exactly one mean at (pressure, time): a sample far from time breaks the window,
    // then a full window of identical samples completes it.
    void file_mean(long double pressure, long double time) {
        table.add_sample(pressure, time < 13 ? 24 : 2);
        for (unsigned i = 0; i < table.window.length; ++i) table.add_sample(pressure, time);
    }

    std::size_t kept_means() const {
        std::size_t n = 0;
        for (const av_measure_buffer_t& b : table.bins()) n += b.means.size();
        return n;
    }

    std::vector<measure_t> all_means() const {
        std::vector<measure_t> out;
        for (const av_measure_buffer_t& b : table.bins())
            out.insert(out.end(), b.means.begin(), b.means.end());
        return out;
    }

    measure_table_t table;

  private:
    mapping_settings_t saved_;
};
