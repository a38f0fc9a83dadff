// Times what every live tick of the Oscilloscopes tab costs at full-HD width: one new sample on
// each of four traces, then the plot's repaint as the tab's painter does it (white fill, mesh,
// traces with or without their extremes, the copy onto the paint box's picture). Reports the
// mean against the 2 ms goal and a 100 ms tick.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>

#include "bench_support.h"
#include "platform/canvas.h"
#include "scopes/multiscope.h"
#include "scopes/plot_background.h"

namespace {

constexpr double goal_ms = 2.0;
constexpr double tick_ms = 100.0;

template <class Pass>
void measure(benchmark::State& state, Pass pass) {
    const double ms = mean_ms(state, pass);
    state.counters["tick_ms"] = ms;
    state.counters["of_goal"] = ms / goal_ms;
    state.counters["of_tick"] = ms / tick_ms;
}

// A plot as the tab leaves it in a 1920 x 1080 window: four traces in three axes, every
// window full.
struct full_hd_plot_t {
    static constexpr int width = 1920;
    static constexpr int height = 720;
    static constexpr int legend = 20;
    multiscope_t plot;
    TBitmap bitmap;
    plot_background_t background;
    QImage screen{width, height, QImage::Format_RGB32};
    TCanvas screen_canvas{&screen};
    scope_data_t* traces[4];
    long double t = 0;

    full_hd_plot_t() {
        plot.set_size({width, height - 2 * legend - 2});
        plot.set_samples(width);
        plot.set_origin({0, legend}, true);
        plot.update_x();
        bitmap.SetSize(width, height);
        bitmap.Canvas.Font = TFont{"Arial", 13, true};
        const char* groups[4] = {"InjectorTime", "InjectorTime", "RPM", "Presure"};
        const rpoint2d_t ranges[4] = {{0, 36}, {0, 36}, {0, 8000}, {0, 3}};
        static int keys[4];
        for (int i = 0; i < 4; ++i) {
            multiscope_group_t& g = plot.group(groups[i]);
            g.set_range(ranges[i]);
            g.set_format(multiscope_group_t::value_format_index, "#0.00 ms");
            traces[i] = &g.channel(&keys[i]);
            traces[i]->set_visible(true);
            traces[i]->set_name("Petrol, cylinder 1");
        }
        plot.set_colors({clGreen, clRed, clFuchsia, clBlue});
        for (int i = 0; i < 3 * width; ++i) add();
    }

    void add() {
        t += 0.1L;
        traces[0]->add(3 + std::sin(t));
        traces[1]->add(3.5L + std::cos(t));
        traces[2]->add(820 + 50 * std::sin(t / 3));
        traces[3]->add(1.05L + 0.03L * std::sin(t / 7));
    }

    void paint(bool mesh, bool extremes) {
        background.paint(bitmap, mesh);
        plot.draw(bitmap, extremes);
        screen_canvas.Draw(0, 0, bitmap.image());
        screen_canvas.release();
    }
};

void PlotTick(benchmark::State& state) {
    full_hd_plot_t p;
    const bool extremes = state.range(0) != 0;
    state.SetLabel(extremes ? "mesh, extremes" : "names");
    measure(state, [&] {
        p.add();
        p.paint(extremes, extremes);
    });
}
BENCHMARK(PlotTick)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return run_gui_benchmarks(argc, argv);
}
