// Times the numeric core of the maps against the time each piece must fit in:
// - the mapping fit, which the Map 2D tab runs for both tables inside one 100 ms tick every 40
//   ticks: at the default settings (goal 0.5 ms) and at the mapping settings' extremes (step
//   0.1 ms, 1000 means per bin, degree 20: goal 5 ms), with every bin full;
// - what the extremes cost elsewhere: filing one sample into a full bin (every tick while the
//   mapping runs) and re-filing the whole table after a step change, each against the tick;
//   one step of the mapping settings' time interval re-files both tables at once, goal 30 ms,
//   timed both where whole bins carry over (every bin full) and where no bin can, so that every
//   kept mean is filed again and its sums are stale; the step adds up part of those, and a fit
//   tick right after it the rest that the fit reads, which must stay within the same goal; each
//   step is the first on tables just filled, with memory it has never used;
// - turning the 3D view's finest mesh (200 x 200 cells): projection and painting order, goal
//   4 ms, a quarter of a 60 Hz frame.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <cstdint>
#include <memory>
#include <numbers>

#include "maps/map2d_plot.h"
#include "maps/measure_table.h"
#include "maps/surf_3d_render.h"
#include "pass_timing.h"
#include "platform/aprox_funct.h"

namespace {

constexpr double tick_ms = 100;
constexpr double frame_ms = 1000.0 / 60.0;

struct table_settings_t {
    long double step;
    unsigned per_bin;
    int degree;
};
constexpr table_settings_t defaults{0.5L, 200, 6};
constexpr table_settings_t extremes{0.1L, 1000, 20};

// A table with every bin full of distinct means along a plausible pressure curve. A window of
// two samples files a mean at every sample once the drive is steady.
void fill(measure_table_t& table, const table_settings_t& s) {
    table.set_range(1, 25, s.step);
    table.set_averages_per_bin(s.per_bin);
    table.window.length = 2;
    std::uint32_t seed = 1;
    for (std::size_t b = 0; b < table.bins().size(); ++b) {
        for (unsigned k = 0; k <= s.per_bin; ++k) {
            seed = seed * 1664525u + 1013904223u;
            const long double t = 1 + (b + 0.05L + 0.9L * k / (s.per_bin + 1)) * s.step;
            const long double jitter = static_cast<long double>(seed >> 8) / (1u << 24) * 0.005L;
            table.add_sample(0.25L + 0.035L * t + jitter, t);
        }
    }
}

void fit_bench(benchmark::State& state, const table_settings_t& s, double goal_ms) {
    measure_table_t table;
    fill(table, s);
    std::size_t means = 0;
    for (const av_measure_buffer_t& b : table.bins()) means += b.means.size();
    state.counters["means"] = double(means);
    std::array<long double, max_fit_coefficients> c{};
    bool ok = true;
    // Two tables are fitted in the same tick: half of it is the budget of one fit.
    bench_support::time_passes(state, {{"of_goal", goal_ms}, {"of_budget", tick_ms / 2}},
                               [&] { ok = table.fit(c, s.degree) && ok; });
    if (!ok) state.SkipWithError("the fit failed");
}

void FitAtDefaults(benchmark::State& state) {
    fit_bench(state, defaults, 0.5);
}
BENCHMARK(FitAtDefaults)->Unit(benchmark::kMicrosecond);

void FitAtExtremes(benchmark::State& state) {
    fit_bench(state, extremes, 5);
}
BENCHMARK(FitAtExtremes)->Unit(benchmark::kMicrosecond);

void FileSampleIntoAFullBinAtExtremes(benchmark::State& state) {
    measure_table_t table;
    fill(table, extremes);
    long double t = 12.01L;
    bench_support::time_passes(state, {{"of_budget", tick_ms}}, [&] {
        t = t < 12.08L ? t + 0.0001L : 12.01L;  // steady, inside one full bin
        table.add_sample(0.67L, t);
    });
}
BENCHMARK(FileSampleIntoAFullBinAtExtremes)->Unit(benchmark::kMicrosecond);

// The mapping settings move the petrol and the gas table together (mapping_data_t::set_step).
constexpr double step_goal_ms = 30;

// Filling takes far longer than a step: a fixed number of passes keeps the run short.
constexpr int fresh_passes = 8;

// Fresh tables for every pass, filled before it and outside the time taken: a step is timed as
// the first one on tables just filled, as when the installer first moves the slider after a
// drive, and never over memory that an earlier step took and gave back. Memory freed by earlier
// passes goes back to the system before each pass, as in a program whose tables grew for minutes.
class fresh_tables_t {
  public:
    using fill_t = void (*)(measure_table_t&);
    explicit fresh_tables_t(fill_t fill) : fill_(fill) {}

    mapping_data_t* operator->() { return tables_.get(); }
    void make() {
        tables_.reset();
        tables_ = std::make_unique<mapping_data_t>();
        fill_(tables_->petrol);
        fill_(tables_->gas);
        means_per_table_ = 0;
        for (const av_measure_buffer_t& b : tables_->petrol.bins())
            means_per_table_ += b.means.size();
        malloc_trim(0);
    }
    // As filled, before the step.
    std::size_t means_per_table() const { return means_per_table_; }

  private:
    fill_t fill_;
    std::unique_ptr<mapping_data_t> tables_;
    std::size_t means_per_table_ = 0;
};

// Every bin full at the finest step.
void fill_at_extremes(measure_table_t& table) {
    fill(table, extremes);
}

void RefileAfterAStepChangeAtExtremes(benchmark::State& state) {
    fresh_tables_t tables(fill_at_extremes);
    bench_support::time_passes(
        state, {{"of_budget", tick_ms}}, [&] { tables.make(); },
        [&] { tables->petrol.set_step(extremes.step); });
}
BENCHMARK(RefileAfterAStepChangeAtExtremes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(fresh_passes);

void refile_both_bench(benchmark::State& state, fresh_tables_t::fill_t fill, long double step) {
    MappingSettings.curve_degree = extremes.degree;
    fresh_tables_t tables(fill);
    bench_support::time_passes(
        state, {{"of_goal", step_goal_ms}, {"of_budget", tick_ms}}, [&] { tables.make(); },
        [&] { tables->set_step(step); });
    state.counters["means_per_table"] = double(tables.means_per_table());
}

// The tick that fits both tables right after the step, before any other tick added up what the
// step left stale: the most a step leaves for a tick.
void fit_tick_after_refile_bench(benchmark::State& state, fresh_tables_t::fill_t fill,
                                 long double step) {
    MappingSettings.curve_degree = extremes.degree;
    fresh_tables_t tables(fill);
    std::array<long double, max_fit_coefficients> c{};
    bool ok = true;
    bench_support::time_passes(
        state, {{"of_goal", step_goal_ms}, {"of_budget", tick_ms}},
        [&] {
            tables.make();
            tables->set_step(step);
        },
        [&] {
            ok = tables->petrol.fit(c, extremes.degree) && ok;
            ok = tables->gas.fit(c, extremes.degree) && ok;
        });
    state.counters["means_per_table"] = double(tables.means_per_table());
    if (!ok) state.SkipWithError("the fit failed");
}

// A tick without a fit right after the step: it adds up stale sums for tick_sum_budget.
void tick_after_refile_bench(benchmark::State& state, fresh_tables_t::fill_t fill,
                             long double step) {
    MappingSettings.curve_degree = extremes.degree;
    fresh_tables_t tables(fill);
    bench_support::time_passes(
        state, {{"of_goal", step_goal_ms}, {"of_budget", tick_ms}},
        [&] {
            tables.make();
            tables->set_step(step);
        },
        [&] { tables->sum_stale_for(tick_sum_budget); });
}

// From the finest step, every bin full, to the next.
void RefileBothTablesOneStepAtExtremes(benchmark::State& state) {
    refile_both_bench(state, fill_at_extremes, 2 * extremes.step);
}
BENCHMARK(RefileBothTablesOneStepAtExtremes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(fresh_passes);

// Every bin of the step twice the finest full, its means alternating between the bin's halves:
// the finest step splits each into two bins that no old bin makes up alone.
void fill_halves_alternating(measure_table_t& table) {
    const long double step = 2 * extremes.step;
    table.set_range(1, 25, step);
    table.set_averages_per_bin(extremes.per_bin);
    table.window.length = 1;
    for (std::size_t b = 0; b < table.bins().size(); ++b)
        for (unsigned k = 0; k < extremes.per_bin; ++k) {
            const long double in_bin = (k % 2 ? 0.55L : 0.05L) + 0.4L * k / extremes.per_bin;
            table.add_sample(0.25L + 0.035L * (1 + b * step) + 0.001L * (k % 5),
                             1 + (b + in_bin) * step);
        }
}

void RefileBothTablesOneStepAtExtremesNoBinCarriedOver(benchmark::State& state) {
    refile_both_bench(state, fill_halves_alternating, extremes.step);
}
BENCHMARK(RefileBothTablesOneStepAtExtremesNoBinCarriedOver)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(fresh_passes);

void FitTickRightAfterARefileAtExtremes(benchmark::State& state) {
    fit_tick_after_refile_bench(state, fill_at_extremes, 2 * extremes.step);
}
BENCHMARK(FitTickRightAfterARefileAtExtremes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(fresh_passes);

void FitTickRightAfterARefileAtExtremesNoBinCarriedOver(benchmark::State& state) {
    fit_tick_after_refile_bench(state, fill_halves_alternating, extremes.step);
}
BENCHMARK(FitTickRightAfterARefileAtExtremesNoBinCarriedOver)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(fresh_passes);

void TickRightAfterARefileAtExtremesNoBinCarriedOver(benchmark::State& state) {
    tick_after_refile_bench(state, fill_halves_alternating, extremes.step);
}
BENCHMARK(TickRightAfterARefileAtExtremesNoBinCarriedOver)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(fresh_passes);

// The 3D view's finest mesh over a map-like grid, turned by one degree per pass.
void TurnTheFinestMesh(benchmark::State& state) {
    constexpr long double degree = std::numbers::pi_v<long double> / 180;
    aprox_funct_t grid;
    for (int i = 0; i < 14; ++i) grid.x_points.push_back(i * 1.5L);
    for (int j = 0; j < 9; ++j) grid.y_points.push_back(j * 800.0L);
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 14; ++i) grid.values.push_back((i * 7 + j * 5) % 23 - 8);
    grid.update_size();
    surf_3d_render_t r;
    r.set_up_initial_view({3780, 3780});
    r.mesh = {200, 200};
    r.screen_size = {800, 600};
    r.box_max = {19.5L, 6400, 50};
    r.polar = 45 * degree;
    r.update_view();
    r.build_mesh();
    r.sample_grid(grid);
    state.counters["cells"] = double(r.quads().size());
    bench_support::time_passes(state, {{"of_goal", 4}, {"of_budget", frame_ms}}, [&] {
        r.azimuth += degree;
        r.update_view();
        r.rotate_points();
    });
}
BENCHMARK(TurnTheFinestMesh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
