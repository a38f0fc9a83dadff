// Times one full layout pass (evaluate every parent's rows, then move, size and set the font of
// every placed control, then the derived sizes) and reports it against a 16.7 ms frame and the
// 2 ms goal. Two layouts: the main window as it stands (frame and side panels), and a window of
// the full program's size (58 parents, some 400 placed controls) built for the purpose, so the
// figure holds once every tab has registered its rows.
#include <benchmark/benchmark.h>

#include <QLabel>
#include <QWidget>
#include <memory>
#include <vector>

#include "layout/window_layout.h"
#include "pass_timing.h"
#include "shell/main_form.h"

namespace {

constexpr double frame_ms = 1000.0 / 60.0;
constexpr double goal_ms = 2.0;

template <class Pass>
void measure(benchmark::State& state, Pass pass) {
    bench_support::time_passes(state, {{"of_frame", frame_ms}, {"of_goal", goal_ms}}, pass);
}

// The two sizes a pass alternates between, so every pass really moves the controls.
constexpr QSize sizes[2] = {QSize(1100, 830), QSize(1280, 960)};

void MainWindowPass(benchmark::State& state) {
    TMainForm form;
    form.TimerVisualization->stop();
    form.show();
    state.counters["controls"] = double(form.PanelsState.Layout.Resizer.assoc_list().size());
    int i = 0;
    measure(state, [&] {
        form.ClientArea->resize(sizes[i++ & 1]);
        form.PanelsState.Layout.run_pass();
    });
}
BENCHMARK(MainWindowPass)->Unit(benchmark::kMillisecond);

// A window of the full program's size: 58 parents in three levels, 7 controls each.
struct full_window_t {
    QWidget top;
    window_layout_t layout;
    full_window_t() {
        std::vector<QWidget*> parents{&top};
        layout.Resizer.parent(&top).set_use_client_size(true);
        const int per_parent = 7;
        for (std::size_t p = 0; p < parents.size() && parents.size() < 58; ++p) {
            for (int c = 0; c < per_parent && parents.size() < 58; ++c) {
                auto* box = new QWidget(parents[p]);
                size_stream_pair_t& s = layout.Resizer.parent(parents[p]).control(box).streams();
                s.horizontal().add(540, {10 + 70 * c, 60, 0}).add(900, {16 + 120 * c, 100, 0});
                s.vertical().add(520, {20, 480, 0});
                parents.push_back(box);
            }
        }
        for (std::size_t p = 1; p < parents.size(); ++p) {
            for (int c = 0; c < per_parent; ++c) {
                auto* label = new QLabel(QStringLiteral("12.34"), parents[p]);
                size_stream_pair_t& s = layout.Resizer.parent(parents[p]).control(label).streams();
                s.horizontal().add(60, {2, 56, 13});
                s.vertical().add(480, {4 + 60 * c, 50, 13});
            }
        }
        layout.finish(540, 520);
        layout.Resizer.set_client_size_source([this](const QObject*) {
            return std::pair<long double, long double>(top.width(), top.height());
        });
    }
};

void FullSizeWindowPass(benchmark::State& state) {
    full_window_t w;
    w.top.show();
    state.counters["controls"] = double(w.layout.Resizer.assoc_list().size());
    state.counters["parents"] = double(w.layout.Resizer.parents().size());
    int i = 0;
    measure(state, [&] {
        w.top.resize(sizes[i++ & 1]);
        w.layout.run_pass();
    });
}
BENCHMARK(FullSizeWindowPass)->Unit(benchmark::kMillisecond);

void FullSizeWindowEvaluation(benchmark::State& state) {
    full_window_t w;
    int i = 0;
    measure(state, [&] {
        w.top.resize(sizes[i++ & 1]);
        w.layout.Resizer.evaluate();
    });
}
BENCHMARK(FullSizeWindowEvaluation)->Unit(benchmark::kMicrosecond);

}  // namespace
