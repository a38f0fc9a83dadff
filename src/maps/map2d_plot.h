// The Map 2D plot without a window: the map curve's world points, the click that sets an entry,
// and the whole picture painted onto a canvas from a snapshot of the tab's state.
#pragma once

#include <QSize>
#include <array>
#include <chrono>
#include <optional>

#include "maps/measure_table.h"
#include "platform/colour.h"
#include "plots/plot2d.h"

class TCanvas;

constexpr int map2d_plot_points = 39;    // map curve 0-24, proposal curve 25-38
constexpr int measure_plot_points = 50;  // petrol curve 0-24, gas curve 25-49
constexpr int measure_plot_ms = 25;

// The automatic mapping's data that the plot shows: both fuels' tables and fits, and the
// proposed entries (index i for entry i; 0 and 13 are the curve's ends).
struct mapping_data_t {
    measure_table_t petrol, gas;
    std::array<long double, 40> petrol_coefficients{}, gas_coefficients{};
    bool petrol_valid = false, gas_valid = false;
    bool proposal_ready = false;
    std::array<long double, 14> proposals{};
    // What the plot keeps of the tables' squares between paints.
    sample_marks_t petrol_marks, gas_marks;

    mapping_data_t();

    // Both tables re-filed into bins `step` wide. Of the sums that a fit right after would have
    // to add up again, the step adds up about half, so that neither takes the whole work.
    void set_step(long double step);
    // Adds up the tables' stale sums (measure_table_t::sum_stale), those the next fit reads
    // first, for about `budget`; true when none is left.
    bool sum_stale_for(std::chrono::steady_clock::duration budget);
};

// What every tick may spend adding up the sums a step change left stale.
constexpr std::chrono::milliseconds tick_sum_budget{6};

// Everything one paint reads, taken from the controller's image and the tab.
struct map2d_plot_input_t {
    std::array<int, 12> entries{};
    std::array<long double, 14> axis{};  // inj_time_point(0..13)
    int correction_min = -25, correction_max = 50;
    bool turbo = false;
    int current_column = 1;
    bool mapping_shown = false;  // running or stopped
    bool mapping_running = false;
    bool on_gas = false;
    bool obd_marks = false;          // kind 3 with the OBD link found
    std::array<bool, 12> settled{};  // OBD point settled, per entry
    long double live_time = 0, live_pressure = 0;
    TColor frame_colour = clBtnFace;
    // Plot area: left, top, width, height; measurement square half size; live circle radius and
    // pen width.
    long double left = 40, top = 10, width = 100, height = 100, square = 2, radius = 6, pen = 2;
};

// The plot's area inside a paint box of this size.
void place_map2d_plot(map2d_plot_input_t& in, QSize size);

// Sets the world corners and scale of both plots; false when the axis has no width (a blank
// controller), in which case nothing but the frame may be drawn.
bool scale_map2d_plots(const map2d_plot_input_t& in, plot2d_t& map, plot2d_t& measure);

// The 39 world points of the map and proposal curves.
void set_map2d_points(const map2d_plot_input_t& in, const std::array<long double, 14>& proposals,
                      plot2d_t& map);

// The entry and value a click at (x, y) sets, or nothing outside the map or on a scale-less
// plot.
struct map2d_click_t {
    int entry;
    int value;
};
std::optional<map2d_click_t> map2d_click(const map2d_plot_input_t& in, const plot2d_t& map, int x,
                                         int y);

// Paints the whole picture onto the canvas (the canvas's device is `size` large).
void paint_map2d_plot(TCanvas& canvas, QSize size, const map2d_plot_input_t& in,
                      mapping_data_t& data, plot2d_t& map, plot2d_t& measure);

// Every this many ticks the running mapping fits both tables, and every proposal_ticks it
// proposes new entries when both fits hold.
constexpr unsigned mapping_fit_ticks = 40;
constexpr unsigned mapping_proposal_ticks = 160;

// Proposes new 2D entries from the two fits: at each entry's interval middle R, the petrol
// curve's pressure is looked up on the gas curve; the relative change of time, smoothed, becomes
// the correction added to the entry when it is 3 % or more. `axis` is inj_time_point(0..13),
// `entries` the current 2D entries. Sets proposal_ready unless every entry lay outside the
// measured range or had no match.
void propose_map2d(mapping_data_t& data, const std::array<long double, 14>& axis,
                   const std::array<int, 12>& entries);
