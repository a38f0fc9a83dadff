// What the Oscilloscopes tab costs while it plots four channels:
// - PlotTick: one new sample on each of four traces and a repaint of a 1920-pixel-wide plot as
//   the tab's painter does it (background with or without the mesh, traces with their extremes
//   or their names, the copy onto the paint box's picture), against the 2 ms goal;
// - TabTick: the same through the tab itself in a window wide enough for a 1920-pixel plot: its
//   live tick, then a synchronous repaint of the plot paint box;
// - ProgramCpu: the main window connected to the simulator, its 100 ms timer running and the
//   tab shown with four channels for a while; the user-interface thread's CPU time against 3 %
//   of one core (the simulator's own thread is not counted).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "controller_sim/controller_sim.h"
#include "link/com_port.h"
#include "link/controller_link.h"
#include "link/live_data.h"
#include "pass_timing.h"
#include "platform/canvas.h"
#include "platform/paint_box.h"
#include "plots/multiscope.h"
#include "scopes/oscilloscopes_tab.h"
#include "scopes/plot_background.h"
#include "scopes/scopes.h"
#include "settings_tabs/settings_tabs.h"
#include "shell/change_flags.h"

namespace {

constexpr double goal_ms = 2.0;
constexpr double tick_ms = 100.0;

template <class Pass>
void measure(benchmark::State& state, Pass pass) {
    bench_support::time_passes(state, {{"of_goal", goal_ms}, {"of_tick", tick_ms}}, pass);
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

// The program's main window with its Parameters and Oscilloscopes tabs and four channels
// checked (two injection times, the engine speed, the pressure).
struct window_t {
    std::unique_ptr<TMainForm> form;
    oscilloscopes_tab_t* tab = nullptr;

    explicit window_t(bool real_line) {
        main_form_options_t options;
        options.modules[static_cast<int>(module_id::Parameters)] = make_parameters_tab;
        options.modules[static_cast<int>(module_id::Oscilloscopes)] = make_oscilloscopes_tab;
        options.arguments = {"lantera", "duro"};
        if (!real_line)
            options.io = [] {
                main_loop_io_t io = main_loop_io_t::real();
                io.is_connected = [] { return true; };
                io.read_live_data = [] { return true; };
                return io;
            };
        controller_link().controller_type = 0x83;
        form = std::make_unique<TMainForm>(std::move(options));
        form->TimerVisualization->stop();
        tab = &dynamic_cast<oscilloscopes_tab_t&>(form->Module(module_id::Oscilloscopes));
    }
    void show(int width, int height) {
        form->show();
        QCoreApplication::processEvents();
        form->ShowTab("TabOscilloscopes");
        form->resize(width, height + form->height() - form->ClientArea->height());
        QCoreApplication::processEvents();
        form->FormResize();
        for (QCheckBox* b :
             {tab->CheckBoxTabOscilloscopesPIT[0], tab->CheckBoxTabOscilloscopesGIT[0],
              tab->CheckBoxTabOscilloscopesRPM, tab->CheckBoxTabOscilloscopesPress})
            b->setChecked(true);
        tab->CheckBoxTabOscilloscopesPlotSetMesh->setChecked(true);
        tab->CheckBoxTabOscilloscopesPlotSetMinMax->setChecked(true);
        tab->PaintBoxTabOscilloscopesPlot->repaint();
    }
};

void TabTick(benchmark::State& state) {
    window_t w(false);
    // The plot paint box takes 330 of the window's 800 design pixels.
    w.show(3536, 1080);
    TPaintBox* plot = w.tab->PaintBoxTabOscilloscopesPlot;
    state.counters["plot_width"] = plot->width();
    int t = 0;
    auto tick = [&] {
        ++t;
        live_data().words[live_word::ignition_period] = 2000 + t % 300;
        live_data().words[live_word::gas_pressure] = 800 + t % 50;
        live_data().words[live_word::petrol_time_cylinder1] = 700 + (t * 7) % 200;
        w.form->PanelsState.LiveFlags = LiveDataRead;
        w.tab->UpdateLive();
        w.form->PanelsState.LiveFlags = 0;
        plot->repaint();
    };
    for (int i = 0; i < plot->width(); ++i) tick();
    measure(state, tick);
}
BENCHMARK(TabTick)->Unit(benchmark::kMillisecond);

double thread_cpu_s() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void ProgramCpu(benchmark::State& state) {
    constexpr int port = 9;
    sim::controller_sim_t sim;
    std::string error;
    if (!sim.start({}, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    sim.set_identity(sim::type_duro, 18);
    // Without an OBD interface every tick polls the live record: 10 samples a second.
    sim.set_obd_interface(false);
    ::setenv("LANTERA_COM9", sim.device_path().c_str(), 1);
    window_t w(true);
    w.form->PanelsState.Activated = true;
    w.form->PanelsState.StartupActions = with_startup_port(StartupConnect, port);
    w.form->TimerVisualizationTimer();
    if (!is_connected()) {
        state.SkipWithError("no controller on the simulator");
        return;
    }
    w.show(1920, 1080);
    // The baseline: the same window showing the Parameters tab, the traces still fed.
    const bool scope_shown = state.range(1) != 0;
    if (!scope_shown) w.form->ShowTab("TabParameters");
    state.SetLabel(scope_shown ? "Oscilloscopes tab" : "Parameters tab");
    const int seconds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double cpu_before = thread_cpu_s();
        const auto wall_before = std::chrono::steady_clock::now();
        w.form->TimerVisualization->start();
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        w.form->TimerVisualization->stop();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        const double cpu = thread_cpu_s() - cpu_before;
        state.counters["cpu_percent"] = 100 * cpu / wall;
        state.counters["of_goal"] = 100 * cpu / wall / 3.0;
        state.counters["samples"] = w.tab->Channel(w.tab->CheckBoxTabOscilloscopesRPM).count();
    }
    w.form.reset();
    com_port().close();
    sim.stop();
    ::unsetenv("LANTERA_COM9");
}
BENCHMARK(ProgramCpu)->Args({20, 1})->Args({20, 0})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
