// Times one frame of the 3D map view at 1920 x 1080 on the mesh of the stored defaults
// (100 x 100 cells): the picture alone (a repaint, a pan) and a turn of the view followed by the
// picture (what one gathered mouse move costs). Goal 4 ms, a quarter of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <QImage>
#include <numbers>

#include "maps/plot3d_paint.h"
#include "pass_timing.h"

namespace {

constexpr double frame_ms = 1000.0 / 60.0;
constexpr double goal_ms = 4;
constexpr long double degree = std::numbers::pi_v<long double> / 180;

struct scene_t {
    plot3d_paint_input_t in;
    aprox_funct_t grid;
    surf_3d_render_t r;
    std::vector<surf_3d_render_t::user_quad_t> list;

    explicit scene_t(int distance) {
        for (int i = 0; i <= 11; ++i) in.axes.inj_time[std::size_t(i)] = 1.5L * i;
        in.axes.inj_time[12] = in.axes.inj_time[13] = 1.1L * in.axes.inj_time[11];
        for (int i = 0; i <= 6; ++i) in.axes.rpm[std::size_t(i)] = 1000 * i;
        in.axes.rpm[7] = in.axes.rpm[8] = 6600;
        // A saddle with ridges across the whole correction range.
        build_plot3d_grid(grid, in.axes, [](int c, int r) {
            return std::clamp((c - 4) * (r - 6) - 10 + 5 * (c % 3), -25, 50);
        });
        long double lo, hi;
        grid.min_max(lo, hi);
        in.zmin = lo - 1;
        in.zmax = hi + 1;
        in.distance_position = distance;
        r.set_up_initial_view({3780, 3780});
        r.screen_size = {1920, 1080};
        r.mesh = {100, 100};
        r.polar = 45 * degree;
        r.viewer_distance = distance * 0.01L;
        r.box_max = {grid.x_points.back(), grid.y_points.back(), 50};
        r.update_view();
        r.build_mesh();
        r.sample_grid(grid);
    }
};

void run(benchmark::State& state, int distance, bool turn) {
    scene_t scene(distance);
    const QSize size(1920, 1080);
    QImage image(size, QImage::Format_RGB32);
    bench_support::time_passes(state, {{"of_goal", goal_ms}, {"of_frame", frame_ms}}, [&] {
        if (turn) {
            scene.r.azimuth = wrap_angle(scene.r.azimuth + degree);
            scene.r.update_view();
            scene.r.rotate_points();
        }
        paint_plot3d(image, scene.in, scene.r, scene.list);
    });
}

// The default zoom, and the nearest, where the surface fills most of the frame.
void PaintDefaultZoom(benchmark::State& state) {
    run(state, 18000, false);
}
void TurnAndPaintDefaultZoom(benchmark::State& state) {
    run(state, 18000, true);
}
void TurnAndPaintNearestZoom(benchmark::State& state) {
    run(state, 4000, true);
}
BENCHMARK(PaintDefaultZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(TurnAndPaintDefaultZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(TurnAndPaintNearestZoom)->Unit(benchmark::kMillisecond);

}  // namespace
