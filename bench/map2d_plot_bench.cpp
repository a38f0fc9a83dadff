// Times one repaint of the Map 2D plot at 1920 x 1080 while the mapping runs with both measure
// tables full at the mapping settings' extremes (step 0.1 ms, 1000 means per bin, degree 20):
// goal 2 ms, well inside the 100 ms tick that repaints it.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>

#include "maps/map2d_plot.h"
#include "pass_timing.h"
#include "platform/canvas.h"

namespace {

constexpr double frame_ms = 1000.0 / 60.0;

void fill(measure_table_t& table, long double lean) {
    table.set_range(1, 25, 0.1L);
    table.set_averages_per_bin(1000);
    table.window.length = 2;
    std::uint32_t seed = 1;
    for (std::size_t b = 0; b < table.bins().size(); ++b)
        for (unsigned k = 0; k <= 1000; ++k) {
            seed = seed * 1664525u + 1013904223u;
            const long double t = 1 + (b + 0.05L + 0.9L * k / 1001) * 0.1L;
            const long double jitter = static_cast<long double>(seed >> 8) / (1u << 24) * 0.005L;
            table.add_sample(0.25L + 0.035L * t / lean + jitter, t);
        }
}

void RepaintWithFullTables(benchmark::State& state) {
    MappingSettings.curve_degree = 20;
    mapping_data_t data;
    fill(data.petrol, 1);
    fill(data.gas, 1.1L);
    data.petrol_valid = data.petrol.fit(data.petrol_coefficients);
    data.gas_valid = data.gas.fit(data.gas_coefficients);
    data.proposal_ready = true;
    map2d_plot_input_t in;
    for (int i = 0; i <= 11; ++i) in.axis[std::size_t(i)] = 1.5L * i;
    in.axis[12] = in.axis[13] = 1.1L * in.axis[11];
    in.mapping_shown = in.mapping_running = true;
    in.live_time = 5;
    in.live_pressure = 0.5L;
    const QSize size(1920, 1080);
    place_map2d_plot(in, size);
    QImage image(size, QImage::Format_RGB32);
    TCanvas canvas(&image);
    plot2d_t map, measure;
    bench_support::time_passes(state, {{"of_goal", 2}, {"of_budget", frame_ms}},
                               [&] { paint_map2d_plot(canvas, size, in, data, map, measure); });
    canvas.release();
    MappingSettings.set_defaults();
}
BENCHMARK(RepaintWithFullTables)->Unit(benchmark::kMillisecond);

}  // namespace
